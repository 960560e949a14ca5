#include "OrderQuotes.h"
#include "TestMetaTypes.h"
#include "market/KLineSeries.h"
#include "trading/OrderMatcher.h"

#include <QTest>

using namespace yanlan;
using namespace yanlan::test;

namespace {

WaitingOrder order(TradeSide side, double limit, int quantity)
{
    WaitingOrder o;
    o.id = 1;
    o.code = QStringLiteral("sz000001");
    o.side = side;
    o.limit = limit;
    o.quantity = quantity;
    return o;
}

} // namespace

class TestTradingMatcher : public QObject
{
    Q_OBJECT

private slots:
    void match_data();
    void match();
    void laterOrderMeetsWhatIsLeft();
    void quoteDateIsTheTradingDay();
};

void TestTradingMatcher::match_data()
{
    QTest::addColumn<TradeSide>("side");
    QTest::addColumn<double>("limit");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<double>("latest");
    QTest::addColumn<Book>("bids");
    QTest::addColumn<Book>("asks");
    QTest::addColumn<bool>("fills");
    QTest::addColumn<double>("price");

    const Book bids{{300, 9.99}, {500, 9.98}, {1000, 9.97}};
    const Book asks{{300, 10.00}, {500, 10.01}, {1000, 10.02}};
    const auto buy = TradeSide::Buy;
    const auto sell = TradeSide::Sell;

    QTest::newRow("buy within 卖一")
        << buy << 10.00 << 200 << 10.0 << bids << asks << true << 10.00;
    // 300 at 10.00 and 200 of the 500 at 10.01
    QTest::newRow("buy walks up the asks")
        << buy << 10.01 << 500 << 10.0 << bids << asks << true << (300 * 10.00 + 200 * 10.01) / 500;
    QTest::newRow("buy takes three levels whole")
        << buy << 10.05 << 1800 << 10.0 << bids << asks << true
        << (300 * 10.00 + 500 * 10.01 + 1000 * 10.02) / 1800;
    QTest::newRow("buy: levels within the limit hold too few")
        << buy << 10.01 << 900 << 10.0 << bids << asks << false << 0.0;
    QTest::newRow("buy: whole book too small")
        << buy << 11.00 << 1900 << 10.0 << bids << asks << false << 0.0;
    QTest::newRow("buy below 卖一 waits")
        << buy << 9.99 << 100 << 10.0 << bids << asks << false << 0.0;
    QTest::newRow("sell within 买一")
        << sell << 9.99 << 300 << 10.0 << bids << asks << true << 9.99;
    QTest::newRow("sell walks down the bids")
        << sell << 9.98 << 400 << 10.0 << bids << asks << true << (300 * 9.99 + 100 * 9.98) / 400;
    QTest::newRow("sell above 买一 waits")
        << sell << 10.00 << 100 << 10.0 << bids << asks << false << 0.0;
    QTest::newRow("no book: buy at the latest price")
        << buy << 10.20 << 100000 << 10.10 << Book{} << Book{} << true << 10.10;
    QTest::newRow("no book: latest above the buy's limit")
        << buy << 10.00 << 100 << 10.10 << Book{} << Book{} << false << 0.0;
    QTest::newRow("no book: sell at the latest price")
        << sell << 10.00 << 100 << 10.10 << Book{} << Book{} << true << 10.10;
    QTest::newRow("no book, no price")
        << buy << 10.00 << 100 << 0.0 << Book{} << Book{} << false << 0.0;
    // sealed at limit-up: bids but nobody selling; the latest price is no seller
    QTest::newRow("only bids: a buy finds no seller")
        << buy << 11.00 << 100 << 11.00 << bids << Book{} << false << 0.0;
}

void TestTradingMatcher::match()
{
    QFETCH(TradeSide, side);
    QFETCH(double, limit);
    QFETCH(int, quantity);
    QFETCH(double, latest);
    QFETCH(Book, bids);
    QFETCH(Book, asks);
    QFETCH(bool, fills);
    QFETCH(double, price);

    const OrderMatch match =
        matchOrder(order(side, limit, quantity), bookQuote(10.0, latest, bids, asks));
    QCOMPARE(match.fills, fills);
    if (fills)
        QVERIFY2(qAbs(match.price - price) < 1e-9, qPrintable(QStringLiteral("%1 instead of %2")
                                                                  .arg(match.price, 0, 'f', 6)
                                                                  .arg(price, 0, 'f', 6)));
}

// Earlier orders take their shares first; the next order on the code meets only the rest.
void TestTradingMatcher::laterOrderMeetsWhatIsLeft()
{
    StockQuote book = bookQuote(10.0, 10.0, {{300, 9.99}}, {{300, 10.00}, {500, 10.01}});
    const WaitingOrder first = order(TradeSide::Buy, 10.01, 600);
    QVERIFY(matchOrder(first, book).fills);
    takeFromBook(book, first);
    QCOMPARE(book.askVolume(1), 0.0);
    QCOMPARE(book.askVolume(2), 200.0);

    QVERIFY(!matchOrder(order(TradeSide::Buy, 10.01, 300), book).fills);
    const OrderMatch second = matchOrder(order(TradeSide::Buy, 10.01, 200), book);
    QVERIFY(second.fills);
    QCOMPARE(second.price, 10.01);
    // the bids were not touched by the buys
    QVERIFY(matchOrder(order(TradeSide::Sell, 9.99, 300), book).fills);
}

void TestTradingMatcher::quoteDateIsTheTradingDay()
{
    QCOMPARE(quoteDate(bookQuote(10, 10, {}, {}, QDate(2026, 12, 14))), QDate(2026, 12, 14));
    QVERIFY(
        !quoteDate(parseQuote(QStringLiteral("var hq_str_sz000001=\"示例股份,1,2\";"))).isValid());
}

QTEST_APPLESS_MAIN(TestTradingMatcher)
#include "tst_trading_matcher.moc"
