#include "OrderQuotes.h"
#include "TestMetaTypes.h"
#include "trading/BookWalk.h"

#include <QTest>

using namespace yanlan;
using namespace yanlan::test;

namespace {

// Fills as a book of (shares, price), the form the tables write them in.
Book asBook(const QVector<LevelFill> &fills)
{
    Book book;
    for (const LevelFill &fill : fills)
        book.append({double(fill.quantity), fill.price});
    return book;
}

QString text(const Book &book)
{
    QStringList parts;
    for (const Level &level : book)
        parts << QStringLiteral("%1@%2").arg(level.volume).arg(level.price, 0, 'f', 2);
    return parts.join(QLatin1Char(' '));
}

// 卖一 10.00 (300) up to 卖五 10.04; 买一 9.99 (300) down to 买五 9.95.
const Book DeepAsks{{300, 10.00}, {500, 10.01}, {1000, 10.02}, {2000, 10.03}, {4000, 10.04}};
const Book DeepBids{{300, 9.99}, {500, 9.98}, {1000, 9.97}, {2000, 9.96}, {4000, 9.95}};
const Book ShallowAsks{{300, 10.00}, {500, 10.01}};
const Book ShallowBids{{300, 9.99}, {500, 9.98}};

} // namespace

class TestTradingBookWalk : public QObject
{
    Q_OBJECT

private slots:
    void marketOrder_data();
    void marketOrder();
    void limitOrderOnArrival_data();
    void limitOrderOnArrival();
    void restingOrder_data();
    void restingOrder();
    void laterOrdersMeetWhatIsLeft();
    void queueAtASealedLimit();
    void kindsPerExchange();
};

void TestTradingBookWalk::marketOrder_data()
{
    QTest::addColumn<OrderKind>("kind");
    QTest::addColumn<TradeSide>("side");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<Book>("bids");
    QTest::addColumn<Book>("asks");
    QTest::addColumn<Book>("fills");
    QTest::addColumn<MarketWalk::Rest>("restIs");
    QTest::addColumn<int>("rest");
    QTest::addColumn<double>("restPrice");

    using K = OrderKind;
    using R = MarketWalk::Rest;
    const auto buy = TradeSide::Buy;
    const auto sell = TradeSide::Sell;
    const Book none;

    // every type × a deep book, a shallow book, an empty opposite side
    for (OrderKind kind : {K::FiveLevelsCancel, K::FiveLevelsToLimit, K::OppositeBest,
                           K::ImmediateCancel, K::FillOrKill}) {
        const QByteArray name = orderKindName(kind).toUtf8();
        QTest::newRow(name + ": whole at 卖一") << kind << buy << 200 << DeepBids << DeepAsks
                                                << Book{{200, 10.00}} << R::None << 0 << 0.0;
        QTest::newRow(name + ": nothing to buy")
            << kind << buy << 200 << DeepBids << none << Book{} << R::NothingToTrade << 200 << 0.0;
        QTest::newRow(name + ": nothing to sell")
            << kind << sell << 200 << none << DeepAsks << Book{} << R::NothingToTrade << 200 << 0.0;
    }
    // more than 卖一: the walk goes on up at each level's own price, up to its size
    QTest::newRow("五档撤销: 卖一 and 卖二 and part of 卖三")
        << K::FiveLevelsCancel << buy << 1000 << DeepBids << DeepAsks
        << Book{{300, 10.00}, {500, 10.01}, {200, 10.02}} << R::None << 0 << 0.0;
    QTest::newRow("五档撤销: a shallow book, the rest cancelled")
        << K::FiveLevelsCancel << buy << 1000 << DeepBids << ShallowAsks
        << Book{{300, 10.00}, {500, 10.01}} << R::Cancelled << 200 << 0.0;
    QTest::newRow("五档撤销: never past 卖五")
        << K::FiveLevelsCancel << buy << 9000 << DeepBids << DeepAsks << DeepAsks << R::Cancelled
        << 1200 << 0.0;
    QTest::newRow("五档撤销: a sell walks down the bids")
        << K::FiveLevelsCancel << sell << 1000 << ShallowBids << DeepAsks
        << Book{{300, 9.99}, {500, 9.98}} << R::Cancelled << 200 << 0.0;
    QTest::newRow("转限价: the rest waits at the last fill's price")
        << K::FiveLevelsToLimit << buy << 1000 << DeepBids << ShallowAsks
        << Book{{300, 10.00}, {500, 10.01}} << R::Rests << 200 << 10.01;
    QTest::newRow("转限价: a sell's rest at the last bid taken")
        << K::FiveLevelsToLimit << sell << 1000 << ShallowBids << DeepAsks
        << Book{{300, 9.99}, {500, 9.98}} << R::Rests << 200 << 9.98;
    QTest::newRow("对手方最优: one level, the rest waits at its price")
        << K::OppositeBest << buy << 1000 << DeepBids << DeepAsks << Book{{300, 10.00}} << R::Rests
        << 700 << 10.00;
    QTest::newRow("即时成交剩余撤销: every level, the rest cancelled")
        << K::ImmediateCancel << sell << 9000 << DeepBids << DeepAsks << DeepBids << R::Cancelled
        << 1200 << 0.0;
    QTest::newRow("全额成交或撤销: the book holds it all")
        << K::FillOrKill << buy << 800 << DeepBids << ShallowAsks
        << Book{{300, 10.00}, {500, 10.01}} << R::None << 0 << 0.0;
    QTest::newRow("全额成交或撤销: one share short, nothing fills")
        << K::FillOrKill << buy << 801 << DeepBids << ShallowAsks << Book{} << R::WholeCancelled
        << 801 << 0.0;
    QTest::newRow("本方最优价格: a buy waits whole at 买一")
        << K::OwnBest << buy << 1000 << DeepBids << DeepAsks << Book{} << R::Rests << 1000 << 9.99;
    QTest::newRow("本方最优价格: a sell waits whole at 卖一")
        << K::OwnBest << sell << 1000 << DeepBids << DeepAsks << Book{} << R::Rests << 1000
        << 10.00;
    QTest::newRow("本方最优价格: no bids to join") << K::OwnBest << buy << 1000 << none << DeepAsks
                                                   << Book{} << R::NothingToTrade << 1000 << 0.0;
    // an emptied level in the middle of the book is stepped over
    QTest::newRow("五档撤销: an empty level between two")
        << K::FiveLevelsCancel << buy << 600 << DeepBids
        << Book{{300, 10.00}, {0, 10.01}, {1000, 10.02}} << Book{{300, 10.00}, {300, 10.02}}
        << R::None << 0 << 0.0;
}

void TestTradingBookWalk::marketOrder()
{
    QFETCH(OrderKind, kind);
    QFETCH(TradeSide, side);
    QFETCH(int, quantity);
    QFETCH(Book, bids);
    QFETCH(Book, asks);
    QFETCH(Book, fills);
    QFETCH(MarketWalk::Rest, restIs);
    QFETCH(int, rest);
    QFETCH(double, restPrice);

    const MarketWalk walk = walkMarketOrder(kind, side, quantity, bookQuote(10, 10, bids, asks));
    QCOMPARE(text(asBook(walk.fills)), text(fills));
    QCOMPARE(walk.restIs, restIs);
    QCOMPARE(walk.rest, rest);
    QCOMPARE(walk.restPrice, restPrice);
    QCOMPARE(filledQuantity(walk.fills) + walk.rest, quantity);
}

void TestTradingBookWalk::limitOrderOnArrival_data()
{
    QTest::addColumn<TradeSide>("side");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<double>("limit");
    QTest::addColumn<Book>("fills");

    QTest::newRow("buy at 卖二 takes 卖一 and 卖二 at their prices")
        << TradeSide::Buy << 1000 << 10.01 << Book{{300, 10.00}, {500, 10.01}};
    QTest::newRow("buy at 卖一 takes only 卖一")
        << TradeSide::Buy << 1000 << 10.00 << Book{{300, 10.00}};
    QTest::newRow("buy below 卖一 takes nothing") << TradeSide::Buy << 1000 << 9.99 << Book{};
    QTest::newRow("buy between levels stops at its limit")
        << TradeSide::Buy << 5000 << 10.025 << Book{{300, 10.00}, {500, 10.01}, {1000, 10.02}};
    QTest::newRow("sell at 买二") << TradeSide::Sell << 600 << 9.98
                                  << Book{{300, 9.99}, {300, 9.98}};
    QTest::newRow("sell above 买一 takes nothing") << TradeSide::Sell << 600 << 10.00 << Book{};
}

void TestTradingBookWalk::limitOrderOnArrival()
{
    QFETCH(TradeSide, side);
    QFETCH(int, quantity);
    QFETCH(double, limit);
    QFETCH(Book, fills);
    const QVector<LevelFill> taken =
        walkWithinLimit(side, quantity, limit, bookQuote(10, 10, DeepBids, DeepAsks));
    QCOMPARE(text(asBook(taken)), text(fills));
}

void TestTradingBookWalk::restingOrder_data()
{
    QTest::addColumn<TradeSide>("side");
    QTest::addColumn<double>("limit");
    QTest::addColumn<int>("remaining");
    QTest::addColumn<int>("ahead");
    QTest::addColumn<double>("latest");
    QTest::addColumn<Book>("bids");
    QTest::addColumn<Book>("asks");
    QTest::addColumn<double>("traded");
    QTest::addColumn<int>("filled");
    QTest::addColumn<int>("aheadAfter");

    const auto buy = TradeSide::Buy;
    const auto sell = TradeSide::Sell;
    const Book bidsAt995{{2000, 9.95}, {500, 9.94}};
    const Book asksAt996{{300, 9.96}, {500, 9.97}};
    const Book asksAbove{{300, 9.97}, {500, 9.98}};

    QTest::newRow("buy: trades at its price eat the queue first")
        << buy << 9.95 << 1000 << 2000 << 9.95 << bidsAt995 << asksAt996 << 1500.0 << 0 << 500;
    QTest::newRow("buy: the queue used up, the rest of the trades fill it in part")
        << buy << 9.95 << 1000 << 2000 << 9.95 << bidsAt995 << asksAt996 << 2600.0 << 600 << 0;
    QTest::newRow("buy: first in its queue, filled whole by enough trades")
        << buy << 9.95 << 1000 << 0 << 9.95 << bidsAt995 << asksAt996 << 5000.0 << 1000 << 0;
    QTest::newRow("buy: trades at another price do not count")
        << buy << 9.95 << 1000 << 2000 << 9.96 << bidsAt995 << asksAt996 << 5000.0 << 0 << 2000;
    QTest::newRow("buy: a trade through its price fills it whole")
        << buy << 9.95 << 1000 << 2000 << 9.94 << Book{{500, 9.94}} << asksAt996 << 10.0 << 1000
        << 0;
    QTest::newRow("buy: sellers come down to its price, behind its queue")
        << buy << 9.95 << 1000 << 200 << 9.96 << Book{} << Book{{700, 9.95}} << 0.0 << 500 << 0;
    QTest::newRow("buy: sellers below its price empty its queue")
        << buy << 9.95 << 1000 << 5000 << 9.96 << Book{} << Book{{400, 9.94}, {700, 9.95}} << 0.0
        << 1000 << 0;
    QTest::newRow("buy: the market stays above")
        << buy << 9.95 << 1000 << 2000 << 9.97 << bidsAt995 << asksAbove << 9000.0 << 0 << 2000;
    QTest::newRow("sell: trades at its price after the queue")
        << sell << 10.05 << 800 << 100 << 10.05 << Book{{500, 10.04}} << Book{{900, 10.05}} << 400.0
        << 300 << 0;
    QTest::newRow("sell: a trade through its price")
        << sell << 10.05 << 800 << 900 << 10.06 << Book{{500, 10.06}} << Book{{900, 10.07}} << 0.0
        << 800 << 0;
    QTest::newRow("sell: buyers up at its price")
        << sell << 10.05 << 800 << 0 << 10.04 << Book{{300, 10.05}, {500, 10.04}} << Book{} << 0.0
        << 300 << 0;
}

void TestTradingBookWalk::restingOrder()
{
    QFETCH(TradeSide, side);
    QFETCH(double, limit);
    QFETCH(int, remaining);
    QFETCH(int, ahead);
    QFETCH(double, latest);
    QFETCH(Book, bids);
    QFETCH(Book, asks);
    QFETCH(double, traded);
    QFETCH(int, filled);
    QFETCH(int, aheadAfter);
    Liquidity liquidity{bookQuote(10, latest, bids, asks), traded};
    const RestingMatch match = matchResting(side, limit, remaining, ahead, liquidity);
    QCOMPARE(match.quantity, filled);
    QCOMPARE(match.ahead, aheadAfter);
}

// Two waiting buys at one price share what the quote offers: the earlier fills first, the later
// meets only what is left.
void TestTradingBookWalk::laterOrdersMeetWhatIsLeft()
{
    Liquidity liquidity{bookQuote(10, 9.96, {}, {{700, 9.95}, {500, 9.96}}), 0};
    const RestingMatch first = matchResting(TradeSide::Buy, 9.95, 500, 0, liquidity);
    const RestingMatch second = matchResting(TradeSide::Buy, 9.95, 500, 0, liquidity);
    QCOMPARE(first.quantity, 500);
    QCOMPARE(second.quantity, 200);
    QCOMPARE(liquidity.book.askVolume(1), 0.0);
    QCOMPARE(liquidity.book.askVolume(2), 500.0); // above their price: untouched
}

// At a sealed limit-up nothing is offered: a buy at the limit joins the queue behind the bids
// there, moves up as trades at the limit eat it, and fills once the seal breaks.
void TestTradingBookWalk::queueAtASealedLimit()
{
    const Book sealed{{80000, 11.00}, {500, 10.99}};
    const StockQuote arrival = bookQuote(10, 11.00, sealed, {});
    QVERIFY(walkWithinLimit(TradeSide::Buy, 1000, 11.00, arrival).isEmpty());
    int ahead = ownSideVolumeAt(TradeSide::Buy, 11.00, arrival);
    QCOMPARE(ahead, 80000);

    Liquidity sealedStill{bookQuote(10, 11.00, sealed, {}), 50000};
    RestingMatch match = matchResting(TradeSide::Buy, 11.00, 1000, ahead, sealedStill);
    QCOMPARE(match.quantity, 0);
    QCOMPARE(match.ahead, 30000);

    // the seal breaks: the price trades below the limit
    Liquidity opened{bookQuote(10, 10.95, {{500, 10.94}}, {{800, 10.96}}), 90000};
    match = matchResting(TradeSide::Buy, 11.00, 1000, match.ahead, opened);
    QCOMPARE(match.quantity, 1000);
}

void TestTradingBookWalk::kindsPerExchange()
{
    using K = OrderKind;
    QCOMPARE(marketKindsOf(QStringLiteral("sh600000")),
             (QVector<K>{K::FiveLevelsCancel, K::FiveLevelsToLimit}));
    QCOMPARE(marketKindsOf(QStringLiteral("sz000001")),
             (QVector<K>{K::OppositeBest, K::FiveLevelsCancel, K::ImmediateCancel, K::FillOrKill,
                         K::OwnBest}));
    QCOMPARE(orderKindName(K::FiveLevelsToLimit), QStringLiteral("最优五档即时成交剩余转限价"));
    QCOMPARE(orderKindName(K::OppositeBest), QStringLiteral("对手方最优价格"));
}

QTEST_GUILESS_MAIN(TestTradingBookWalk)
#include "tst_trading_book_walk.moc"
