// The opening call auction's price on small books: the largest volume, the least left over,
// then each exchange's own choice among what is left; and on random books, the rules a
// call auction's fills keep.
#include "Auction.h"
#include "Hash.h"

#include <QTest>

using namespace market;

namespace {

// "1005x500 1000x300": orders of 500 at 10.05 and 300 at 10.00, prices in cents
std::vector<AuctionOrder> orders(const QString &text)
{
    std::vector<AuctionOrder> out;
    for (const QString &o : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out.push_back({o.section(QLatin1Char('x'), 0, 0).toLongLong(),
                       o.section(QLatin1Char('x'), 1, 1).toLongLong()});
    return out;
}

} // namespace

class TestMarketAuction : public QObject
{
    Q_OBJECT

private slots:
    void smallBooks_data();
    void smallBooks();
    void fillRulesOnRandomBooks();
};

void TestMarketAuction::smallBooks_data()
{
    // prices in cents; previous close 10.00, limits 9.00 and 11.00
    QTest::addColumn<QString>("bids");
    QTest::addColumn<QString>("asks");
    QTest::addColumn<int>("rule");
    QTest::addColumn<qint64>("prevClose");
    QTest::addColumn<qint64>("price"); // 0: nothing trades
    QTest::addColumn<qint64>("volume");
    QTest::addColumn<qint64>("bidSurplus");
    QTest::addColumn<qint64>("askSurplus");
    const int sh = int(AuctionRule::Shanghai), sz = int(AuctionRule::Shenzhen);

    QTest::newRow("no cross") << QStringLiteral("998x100") << QStringLiteral("1000x100") << sh
                              << qint64(1000) << qint64(0) << qint64(0) << qint64(0) << qint64(0);
    QTest::newRow("no asks") << QStringLiteral("1000x100") << QStringLiteral("") << sh
                             << qint64(1000) << qint64(0) << qint64(0) << qint64(0) << qint64(0);
    // at 10.00: 800 bid against 600 offered, more than at any other price
    const QString bids = QStringLiteral("1005x500 1000x300"),
                  asks = QStringLiteral("995x200 1000x400");
    QTest::newRow("one best price, Shanghai") << bids << asks << sh << qint64(1000) << qint64(1000)
                                              << qint64(600) << qint64(200) << qint64(0);
    QTest::newRow("one best price, Shenzhen") << bids << asks << sz << qint64(1030) << qint64(1000)
                                              << qint64(600) << qint64(200) << qint64(0);
    // 100 trades anywhere from 10.00 to 10.05 with nothing left over
    const QString one = QStringLiteral("1005x100"), other = QStringLiteral("1000x100");
    QTest::newRow("a range, Shanghai takes its middle")
        << one << other << sh << qint64(1000) << qint64(1003) << qint64(100) << qint64(0)
        << qint64(0);
    QTest::newRow("a range, Shenzhen the previous close within it")
        << one << other << sz << qint64(1001) << qint64(1001) << qint64(100) << qint64(0)
        << qint64(0);
    QTest::newRow("a range above the previous close, Shenzhen")
        << one << other << sz << qint64(990) << qint64(1000) << qint64(100) << qint64(0)
        << qint64(0);
    QTest::newRow("a range below the previous close, Shenzhen")
        << one << other << sz << qint64(1020) << qint64(1005) << qint64(100) << qint64(0)
        << qint64(0);
    // 300 trades at 10.00, 10.01 and 10.02; 10.02 leaves 200 offered, the others 100 bid
    const QString bids2 = QStringLiteral("1002x300 1001x100"),
                  asks2 = QStringLiteral("1000x300 1002x200");
    QTest::newRow("the least left over, Shanghai")
        << bids2 << asks2 << sh << qint64(1000) << qint64(1001) << qint64(300) << qint64(100)
        << qint64(0);
    QTest::newRow("the least left over, Shenzhen")
        << bids2 << asks2 << sz << qint64(1002) << qint64(1001) << qint64(300) << qint64(100)
        << qint64(0);
    QTest::newRow("orders outside the limits and empty ones take no part")
        << QStringLiteral("1150x5000 1000x100 1010x0") << QStringLiteral("850x5000 1000x100") << sh
        << qint64(1000) << qint64(1000) << qint64(100) << qint64(0) << qint64(0);
    QTest::newRow("buyers at limit-up outnumber the sellers")
        << QStringLiteral("1100x9000") << QStringLiteral("1050x1000 1090x2000") << sh
        << qint64(1000) << qint64(1100) << qint64(3000) << qint64(6000) << qint64(0);
}

void TestMarketAuction::smallBooks()
{
    QFETCH(QString, bids);
    QFETCH(QString, asks);
    QFETCH(int, rule);
    QFETCH(qint64, prevClose);
    QFETCH(qint64, price);
    QFETCH(qint64, volume);
    QFETCH(qint64, bidSurplus);
    QFETCH(qint64, askSurplus);
    const AuctionResult r =
        callAuction({orders(bids), orders(asks), prevClose, 1100, 900}, AuctionRule(rule));
    QCOMPARE(r.crossed, price != 0);
    QCOMPARE(r.price, price);
    QCOMPARE(r.volume, volume);
    QCOMPARE(r.bidSurplus, bidSurplus);
    QCOMPARE(r.askSurplus, askSurplus);
}

void TestMarketAuction::fillRulesOnRandomBooks()
{
    // on a thousand books of a few orders each around 10.00: every bid above the price and
    // every ask below it fills; at the price one side fills completely; no price of the range
    // trades more
    int crossed = 0;
    for (std::uint64_t k = 0; k < 1000; ++k) {
        AuctionBook book{{}, {}, 1000, 1100, 900};
        const int orders = 1 + int(hashOf(k, Auction, 0) % 6);
        for (int i = 0; i < orders; ++i) {
            const std::uint64_t h = hashOf(k, Auction, std::uint64_t(i) + 1);
            const AuctionOrder o{985 + std::int64_t(h % 31),
                                 100 * (1 + std::int64_t((h >> 8) % 20))};
            ((h >> 16) & 1 ? book.bids : book.asks).push_back(o);
        }
        const auto tradeable = [&book](std::int64_t p) {
            std::int64_t b = 0, a = 0;
            for (const AuctionOrder &o : book.bids)
                b += o.price >= p ? o.quantity : 0;
            for (const AuctionOrder &o : book.asks)
                a += o.price <= p ? o.quantity : 0;
            return std::min(a, b);
        };
        for (const AuctionRule rule : {AuctionRule::Shanghai, AuctionRule::Shenzhen}) {
            const AuctionResult r = callAuction(book, rule);
            if (!r.crossed) {
                for (std::int64_t p = 900; p <= 1100; ++p)
                    QCOMPARE(tradeable(p), 0);
                continue;
            }
            ++crossed;
            std::int64_t better = 0, betterAsks = 0;
            for (const AuctionOrder &o : book.bids)
                better += o.price > r.price ? o.quantity : 0;
            for (const AuctionOrder &o : book.asks)
                betterAsks += o.price < r.price ? o.quantity : 0;
            QVERIFY(better <= r.volume && betterAsks <= r.volume);
            QVERIFY(r.bidSurplus == 0 || r.askSurplus == 0);
            QCOMPARE(r.volume, tradeable(r.price));
            for (std::int64_t p = 900; p <= 1100; ++p)
                QVERIFY(tradeable(p) <= r.volume);
        }
    }
    QVERIFY(crossed > 200);
}

QTEST_GUILESS_MAIN(TestMarketAuction)
#include "tst_market_auction.moc"
