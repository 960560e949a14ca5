#include "RecordingPrompter.h"
#include "RowsText.h"
#include "TestLedger.h"
#include "TestQuoteServer.h"

#include "common/Messages.h"
#include "common/NumberFormat.h"
#include "common/Text.h"
#include "market/QuoteReading.h"
#include "market/StockQuote.h"
#include "reports/AccountSummary.h"
#include "reports/HoldingsModel.h"
#include "reports/HoldingsValuation.h"

#include <QTest>

using namespace yanlan;
using namespace yanlan::test;

namespace {

const QDate Today(2026, 12, 11);
const QString EarlierDay = QStringLiteral("2026-12-01 10:00:00");

// A ledger, a quote server and what the valuation needs around them.
struct Fixture
{
    TestLedger ledger;
    TestQuoteServer server;
    RecordingPrompter prompter;
    FixedClock clock{Today};

    QuoteSettings settings() const
    {
        QuoteSettings s;
        s.host = server.host();
        s.timeoutSeconds = 5;
        return s;
    }

    // The stock record the trading screens keep beside the journal.
    void store(int account, const QString &gp, int quantity, double cost)
    {
        ledger.exec(QStringLiteral("INSERT INTO tStore (CODE,GP,SL,CBJ) VALUES (%1,'%2',%3,%4)")
                        .arg(account)
                        .arg(gp)
                        .arg(quantity)
                        .arg(cost));
    }

    void buy(const QString &gp, const QString &name, int quantity, double price,
             const QString &when = EarlierDay, int account = 1)
    {
        ledger.addTrade(account, gp, name, 1, quantity, price, 0, when);
    }

    void sell(const QString &gp, const QString &name, int quantity, double price, double cost,
              const QString &when = QStringLiteral("2026-12-02 10:00:00"), int account = 1)
    {
        ledger.addTrade(account, gp, name, 2, quantity, price, cost, when);
    }

    // A quote reply with the given price and previous close.
    void quote(const QString &gp, const QString &name, const QString &price,
               const QString &previousClose = QStringLiteral("11.00"))
    {
        server.setQuote(gp, quoteReply(gp, {name, QStringLiteral("11.00"), previousClose, price}));
    }

    HoldingsRefresh refresh(int account = 1)
    {
        ledger.takeStatements();
        return refreshHoldings(AccountCode(account), ledger.ledger(), settings(), clock, prompter);
    }
};

QStringList gpCodes(const HoldingsRefresh &r)
{
    QStringList out;
    for (const HoldingRow &row : r.rows)
        out << row.gpCode;
    return out;
}

QString statement(const QString &pattern, const QString &gp)
{
    return QString(pattern).replace(QStringLiteral("$G"), QStringLiteral("'%1'").arg(gp));
}

const QString BoughtSql = QStringLiteral(
    "SELECT SUM(IIF(SL IS NULL,0,SL)),SUM(IIF(JE IS NULL,0,JE)) FROM tJXC WHERE code=1 AND "
    "flag=1 AND GP=$G");
// the bonus and transfer shares credited to the position
const QString CreditedSql =
    QStringLiteral("SELECT SUM(Quantity) FROM tDividend WHERE Code=1 AND Kind IN (2,3) AND GP=$G");
const QString BoughtTodaySql = QStringLiteral(
    "SELECT SUM(IIF(SL IS NULL,0,SL)) FROM tJXC WHERE code=1 AND flag=1 AND GP=$G AND "
    "format(dtDate,\"yyyymmdd\")='20261211'");
const QString SoldSql = QStringLiteral(
    "SELECT SUM(IIF(SL IS NULL,0,SL)),SUM((IIF(DJ IS NULL,0,DJ)-IIF(CBJ IS NULL,0,CBJ))*"
    "IIF(SL IS NULL,0,SL)) FROM tJXC WHERE code=1 AND flag=2 AND GP=$G");
const QString CostSql = QStringLiteral("SELECT cbj FROM tStore WHERE code=1 AND GP=$G");

// Makes the tStore statement of one code fail inside the engine: tStore becomes a view
// whose cost column overflows for that code only.
void failCostReadOf(TestLedger &ledger, const QString &gp)
{
    ledger.exec(QStringLiteral("ALTER TABLE tStore RENAME TO tStoreData"));
    ledger.exec(QStringLiteral("CREATE VIEW tStore AS SELECT CODE, GP, SL, CASE WHEN GP='%1' "
                               "THEN abs(-9223372036854775808) ELSE CBJ END AS CBJ FROM tStoreData")
                    .arg(gp));
}

} // namespace

class TestHoldings : public QObject
{
    Q_OBJECT

private slots:
    void workedExample();
    void sharesHeldBackByAWaitingSellAreNotSellable();
    void floatingProfitNetOfCosts();
    void todaysBuysAreNotSellable();
    void zeroPriceIsValuedAtPreviousClose_data();
    void zeroPriceIsValuedAtPreviousClose();
    void soldOutStockHasNoRow();
    void renamedStockIsOneRow();
    void rowsInCodeOrder();
    void nothingPaidHasNoRate();
    void quoteFailureKeepsEarlierRows_data();
    void quoteFailureKeepsEarlierRows();
    void firstFailureOfTheWalkIsShown_data();
    void firstFailureOfTheWalkIsShown();
    void unreadableStoreEndsValuation();
    void unreadableListIsNotOpened();
    void summaryTexts_data();
    void summaryTexts();
    void unreadableAccountUpdatesMarketValueOnly();
    void modelTexts();
    void batchedQuotesGiveTheOneByOneOutcome_data();
    void batchedQuotesGiveTheOneByOneOutcome();
    void aCodeLeftOutOfABatchIsAFailedRead();
};

// 可卖数量 is what a sale may take now: a waiting sell of 300 holds them back, as the sell tab's
// panel says; another account's waiting sell, or a sell that was cancelled, does not.
void TestHoldings::sharesHeldBackByAWaitingSellAreNotSellable()
{
    Fixture f;
    f.buy(QStringLiteral("sz000001"), QStringLiteral("平安银行"), 1000, 10);
    f.store(1, QStringLiteral("sz000001"), 1000, 10);
    f.quote(QStringLiteral("sz000001"), QStringLiteral("平安银行"), QStringLiteral("12.00"));
    const QString order = QStringLiteral(
        "INSERT INTO tOrder (Code,GP,GPName,Side,Price,Quantity,Frozen,Placed,Day,State) VALUES "
        "(%1,'sz000001','平安银行',2,12.50,%2,0,'2026-12-03 10:00:00','2026-12-03',%3)");
    f.ledger.exec(order.arg(1).arg(300).arg(0));
    f.ledger.exec(order.arg(1).arg(200).arg(2)); // cancelled
    f.ledger.exec(order.arg(2).arg(400).arg(0)); // another account's

    const HoldingsRefresh r = f.refresh();
    QCOMPARE(f.prompter.informed, QStringList());
    QCOMPARE(r.rows.size(), 1);
    QCOMPARE(r.rows.at(0).zqsl, 1000);
    QCOMPARE(r.rows.at(0).kmsl, 700);
}

void TestHoldings::workedExample()
{
    Fixture f;
    f.buy(QStringLiteral("sz000001"), QStringLiteral("平安银行"), 1000, 10);
    f.sell(QStringLiteral("sz000001"), QStringLiteral("平安银行"), 400, 11, 10);
    f.store(1, QStringLiteral("sz000001"), 600, 10);
    f.ledger.exec(QStringLiteral("UPDATE tAccount SET YE=94400 WHERE Code=1"));
    // another account's trades in the same stock stay out of account 1
    f.buy(QStringLiteral("sz000001"), QStringLiteral("平安银行"), 5000, 9, EarlierDay, 2);
    f.store(2, QStringLiteral("sz000001"), 5000, 9);
    f.quote(QStringLiteral("sz000001"), QStringLiteral("平安银行"), QStringLiteral("12.00"));

    const HoldingsRefresh r = f.refresh();

    QCOMPARE(f.prompter.informed, QStringList());
    QVERIFY(r.listOpened);
    QCOMPARE(r.listRowCount, 1);
    QVERIFY(r.completed);
    QCOMPARE(r.rows.size(), 1);
    const HoldingRow &row = r.rows.at(0);
    QCOMPARE(row.gp, QStringLiteral("sz000001"));
    QCOMPARE(row.gpCode, QStringLiteral("000001"));
    QCOMPARE(row.gpName, QStringLiteral("平安银行"));
    QCOMPARE(row.zqsl, 600);
    QCOMPARE(row.kmsl, 600);
    QCOMPARE(row.cbj, 10.0);
    QCOMPARE(row.curDj, 12.0);
    QCOMPARE(row.cgje, 7200.0);
    QCOMPARE(row.fdyk, 1600.0);
    QVERIFY(row.ykl.has_value());
    QCOMPARE(*row.ykl, 16.0);

    QVERIFY(r.summary.has_value());
    QVERIFY(r.summary->accountRead);
    QCOMPARE(r.summary->marketValue, QStringLiteral("7200.00"));
    QCOMPARE(r.summary->cash, QStringLiteral("94400.00"));
    QCOMPARE(r.summary->total, QStringLiteral("101600.00"));
    QCOMPARE(r.summary->initial, QStringLiteral("100000.00"));
    QCOMPARE(r.summary->profit, QStringLiteral("1600.00"));
    QCOMPARE(r.summary->rate, QStringLiteral("1.6"));

    const QString gp = QStringLiteral("sz000001");
    // the worked example's statements, and one read of what the waiting orders hold back
    QStringList statements = f.ledger.takeStatements();
    QCOMPARE(statements.removeIf([](const QString &sql) { return sql.contains("FROM tOrder"); }),
             1);
    QCOMPARE(
        statements,
        QStringList({QStringLiteral("SELECT distinct GP,GPNAME FROM tJXC WHERE code=1 and flag=1"),
                     statement(BoughtSql, gp), statement(CreditedSql, gp),
                     statement(BoughtTodaySql, gp), statement(SoldSql, gp), statement(CostSql, gp),
                     QStringLiteral("SELECT YE,Init From tAccount WHERE CODE=1")}));
    QCOMPARE(f.server.requestedTargets(), QStringList{QStringLiteral("/list=sz000001")});
}

// Traded by the rules: bought 1000 at 10.00 for 5.10 in costs (cost price 10.0051), sold
// 400 at 11.00 for 7.24. The floating profit is net of both costs, so with one stock it
// equals the summary's profit to the cent.
void TestHoldings::floatingProfitNetOfCosts()
{
    Fixture f;
    const QString gp = QStringLiteral("sh600000");
    f.ledger.exec("INSERT INTO tJXC (Code,GP,GPName,sl,dj,je,flag,dtDate) VALUES "
                  "(1,'sh600000','浦发银行',1000,10,10000,1,'2026-12-01 10:00:00')");
    f.ledger.exec("INSERT INTO tFee (JXCID,Commission,StampDuty,TransferFee) VALUES "
                  "(last_insert_rowid(),5,0,0.1)");
    f.ledger.exec("INSERT INTO tJXC (Code,GP,GPName,sl,dj,je,cbj,flag,dtDate) VALUES "
                  "(1,'sh600000','浦发银行',400,11,4400,10.0051,2,'2026-12-02 10:00:00')");
    f.ledger.exec("INSERT INTO tFee (JXCID,Commission,StampDuty,TransferFee) VALUES "
                  "(last_insert_rowid(),5,2.2,0.04)");
    f.store(1, gp, 600, 10.0051);
    f.ledger.exec("UPDATE tAccount SET YE=94387.66 WHERE Code=1");
    f.quote(gp, QStringLiteral("浦发银行"), QStringLiteral("12.00"));

    f.ledger.takeStatements();
    const HoldingsRefresh r =
        refreshHoldings(AccountCode(1), f.ledger.ledger(), f.settings(), f.clock, f.prompter, true);
    QVERIFY(r.completed);
    QCOMPARE(r.rows.size(), 1);
    QCOMPARE(r.rows.at(0).cbj, 10.01); // shown with two decimals
    // 12 × 600 + (4400 − 7.24) − (10000 + 5.10)
    QCOMPARE(formatFixed2(r.rows.at(0).fdyk), QStringLiteral("1587.66"));
    QCOMPARE(r.summary->profit, QStringLiteral("1587.66"));
    QCOMPARE(*r.rows.at(0).ykl, 15.87); // of the 10005.10 spent
    QVERIFY(f.ledger.takeStatements().contains(
        "SELECT "
        "SUM(IIF(tJXC.flag=2,tJXC.je-IFNULL(tFee.Commission+tFee.StampDuty+tFee.TransferFee,0),0)),"
        "SUM(IIF(tJXC.flag=1,tJXC.je+IFNULL(tFee.Commission+tFee.StampDuty+tFee.TransferFee,0),0)) "
        "FROM tJXC LEFT JOIN tFee ON tFee.JXCID=tJXC.AutoID WHERE tJXC.code=1 AND "
        "tJXC.GP='sh600000'"));

    // a cost price that does not come out even: 1000 more at 35.24 for 9.16 (35.24916),
    // held at 35.24, is 9.16 down, not the 9.20 that the four-decimal cost price gives
    f.ledger.exec("INSERT INTO tJXC (Code,GP,GPName,sl,dj,je,flag,dtDate) VALUES "
                  "(1,'sz000001','平安银行',1000,35.24,35240,1,'2026-12-03 10:00:00')");
    f.ledger.exec("INSERT INTO tFee (JXCID,Commission,StampDuty,TransferFee) VALUES "
                  "(last_insert_rowid(),8.81,0,0.35)");
    f.store(1, "sz000001", 1000, 35.2492);
    f.quote("sz000001", QStringLiteral("平安银行"), QStringLiteral("35.24"));
    const HoldingsRefresh uneven =
        refreshHoldings(AccountCode(1), f.ledger.ledger(), f.settings(), f.clock, f.prompter, true);
    QCOMPARE(uneven.rows.size(), 2);
    QCOMPARE(formatFixed2(uneven.rows.at(0).fdyk), QStringLiteral("-9.16"));

    // reckoned plainly, the two-decimal cost price and the gross sale miss by 4.30 (000001 sorts
    // first)
    const HoldingsRefresh plain = f.refresh();
    QCOMPARE(formatFixed2(plain.rows.at(1).fdyk), QStringLiteral("1591.96"));
}

void TestHoldings::todaysBuysAreNotSellable()
{
    Fixture f;
    f.buy(QStringLiteral("sz000002"), QStringLiteral("万科A"), 1000, 10,
          QStringLiteral("2026-12-10 14:59:59"));
    f.buy(QStringLiteral("sz000002"), QStringLiteral("万科A"), 500, 10,
          QStringLiteral("2026-12-11 09:30:00"));
    f.store(1, QStringLiteral("sz000002"), 1500, 10);
    f.quote(QStringLiteral("sz000002"), QStringLiteral("万科A"), QStringLiteral("10.00"));

    const HoldingsRefresh r = f.refresh();
    QCOMPARE(r.rows.size(), 1);
    QCOMPARE(r.rows.at(0).zqsl, 1500);
    QCOMPARE(r.rows.at(0).kmsl, 1000);
}

void TestHoldings::zeroPriceIsValuedAtPreviousClose_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("status");

    QTest::newRow("quoted at 0") << "0.00"
                                 << "00";
    QTest::newRow("marked suspended, quoted at a stale price") << "13.00"
                                                               << "03";
}

// A suspended security is valued at its previous close and says so; its name reads as
// people read it, while the journal keeps the service's padded name.
void TestHoldings::zeroPriceIsValuedAtPreviousClose()
{
    QFETCH(QString, price);
    QFETCH(QString, status);

    Fixture f;
    const QString padded = QStringLiteral("万 科Ａ");
    f.buy(QStringLiteral("sz000002"), padded, 200, 10);
    f.store(1, QStringLiteral("sz000002"), 200, 10);
    QStringList fields =
        parseQuote(quoteReply(QStringLiteral("sz000002"),
                              {padded, QStringLiteral("0"), QStringLiteral("11.55"), price}))
            .fields;
    fields[StockQuote::StatusField] = status;
    f.server.setQuote(QStringLiteral("sz000002"),
                      QStringLiteral("var hq_str_sz000002=\"%1\";\n").arg(fields.join(',')));

    const HoldingsRefresh r = f.refresh();
    QCOMPARE(r.rows.size(), 1);
    QVERIFY(r.rows.at(0).suspended);
    QCOMPARE(r.rows.at(0).curDj, 11.55);
    QCOMPARE(r.rows.at(0).cgje, 200 * 11.55);
    QCOMPARE(r.rows.at(0).fdyk, 310.0);
    QCOMPARE(r.summary->marketValue, QStringLiteral("2310.00"));

    HoldingsModel model;
    model.setRows(r.rows);
    QCOMPARE(model.displayText(0, HoldingsModel::GpName), QStringLiteral("万科A(停牌)"));
    QCOMPARE(f.ledger.scalar(QStringLiteral("SELECT GPName FROM tJXC")), padded);
}

void TestHoldings::soldOutStockHasNoRow()
{
    Fixture f;
    f.buy(QStringLiteral("sz000001"), QStringLiteral("平安银行"), 300, 10);
    f.sell(QStringLiteral("sz000001"), QStringLiteral("平安银行"), 300, 12, 10);
    f.buy(QStringLiteral("sz000002"), QStringLiteral("万科A"), 100, 10);
    f.store(1, QStringLiteral("sz000002"), 100, 10);
    f.quote(QStringLiteral("sz000001"), QStringLiteral("平安银行"), QStringLiteral("12.00"));
    f.quote(QStringLiteral("sz000002"), QStringLiteral("万科A"), QStringLiteral("12.00"));

    const HoldingsRefresh r = f.refresh();
    QVERIFY(r.completed);
    QCOMPARE(r.listRowCount, 2);
    QCOMPARE(gpCodes(r), QStringList{QStringLiteral("000002")});
    // the realised profit of the sold-out stock is not in the market value
    QCOMPARE(r.summary->marketValue, QStringLiteral("1200.00"));

    const QStringList statements = f.ledger.takeStatements();
    const QString soldOut = QStringLiteral("sz000001");
    QVERIFY(statements.contains(statement(BoughtSql, soldOut)));
    QVERIFY(statements.contains(statement(BoughtTodaySql, soldOut)));
    QVERIFY(statements.contains(statement(SoldSql, soldOut)));
    QVERIFY(!statements.contains(statement(CostSql, soldOut)));
    QVERIFY(statements.contains(statement(CostSql, QStringLiteral("sz000002"))));
    QCOMPARE(f.server.requestedTargets(), QStringList{QStringLiteral("/list=sz000002")});
}

void TestHoldings::renamedStockIsOneRow()
{
    Fixture f;
    // the later buy goes into the journal first: the name follows the trade time
    f.buy(QStringLiteral("sh600000"), QStringLiteral("浦发新名"), 100, 10,
          QStringLiteral("2026-12-05 10:00:00"));
    f.buy(QStringLiteral("sh600000"), QStringLiteral("浦发银行"), 100, 10,
          QStringLiteral("2026-12-01 10:00:00"));
    f.buy(QStringLiteral("sh600000"), QStringLiteral("浦发银行"), 100, 10,
          QStringLiteral("2026-12-03 10:00:00"));
    f.store(1, QStringLiteral("sh600000"), 300, 10);
    f.quote(QStringLiteral("sh600000"), QStringLiteral("浦发新名"), QStringLiteral("11.00"));

    const HoldingsRefresh r = f.refresh();
    QCOMPARE(f.prompter.informed, QStringList());
    QCOMPARE(r.rows.size(), 1);
    QCOMPARE(r.rows.at(0).gpName, QStringLiteral("浦发新名"));
    QCOMPARE(r.rows.at(0).zqsl, 300);
    QCOMPARE(r.summary->marketValue, QStringLiteral("3300.00"));
    QCOMPARE(f.server.requestCount(), 1);
}

void TestHoldings::rowsInCodeOrder()
{
    Fixture f;
    const QStringList codes{QStringLiteral("sh600000"), QStringLiteral("sz300750"),
                            QStringLiteral("sz000002"), QStringLiteral("sh000001")};
    for (const QString &gp : codes) {
        f.buy(gp, QStringLiteral("名称") + gp, 100, 10);
        f.store(1, gp, 100, 10);
        f.quote(gp, QStringLiteral("名称") + gp, QStringLiteral("10.00"));
    }
    const HoldingsRefresh r = f.refresh();
    QCOMPARE(gpCodes(r), QStringList({QStringLiteral("000001"), QStringLiteral("000002"),
                                      QStringLiteral("300750"), QStringLiteral("600000")}));
}

void TestHoldings::nothingPaidHasNoRate()
{
    Fixture f;
    f.buy(QStringLiteral("sz000002"), QStringLiteral("万科A"), 100, 0);
    f.store(1, QStringLiteral("sz000002"), 100, 0);
    f.quote(QStringLiteral("sz000002"), QStringLiteral("万科A"), QStringLiteral("10.00"));

    const HoldingsRefresh r = f.refresh();
    QCOMPARE(r.rows.size(), 1);
    QCOMPARE(r.rows.at(0).fdyk, 1000.0);
    QVERIFY(!r.rows.at(0).ykl.has_value());

    HoldingsModel model;
    model.setRows(r.rows);
    QCOMPARE(model.displayText(0, HoldingsModel::Ykl), QString());
}

void TestHoldings::quoteFailureKeepsEarlierRows_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");

    QTest::newRow("not found") << 200 << QByteArray("var hq_str_sz000004=\"\";\n")
                               << msg::QuoteNotFound;
    QTest::newRow("server error") << 500 << QByteArray("oops")
                                  << msg::ReadQuoteFailed +
                                         QStringLiteral(
                                             "\r行情服务器回复了错误状态 HTTP 500\rHTTP 500");
    // a garbled reply is a failed quote, not a failed statement
    QTest::newRow("three fields")
        << 200 << QByteArray("var hq_str_sz000004=\"a,1.00,2.00\";\n")
        << msg::ReadQuoteFailed +
               QStringLiteral("\r行情数据格式不正确\rmalformed quote reply: 3 fields");
    // a price and a previous close, but cut off before the order book: no full quote
    QTest::newRow("ten fields")
        << 200
        << QByteArray("var hq_str_sz000004=\"a,10.00,10.00,10.50,10.80,9.90,"
                      "10.49,10.50,100,1000\";\n")
        << msg::ReadQuoteFailed +
               QStringLiteral("\r行情数据格式不正确\rmalformed quote reply: 10 fields");
    QTest::newRow("no double quote")
        << 200 << QByteArray("var hq_str_sz000004=a,1,2,3,4,5;\n")
        << msg::ReadQuoteFailed + QStringLiteral("\r行情数据格式不正确\rmalformed quote reply");
    // a full reply whose first figures are these, the rest of its 33 fields zero
    const auto fullReply = [](const char *first) {
        QByteArray fields(first);
        for (int i = fields.count(',') + 1; i < 33; ++i)
            fields += ",0";
        return QByteArray("var hq_str_sz000004=\"") + fields + "\";\n";
    };
    // a figure that cannot be true is never valued (it overflowed the market value)
    const QString absurd = msg::ReadQuoteFailed +
                           QStringLiteral("\r行情数据超出合理范围\rabsurd quote figure: field ");
    QTest::newRow("price 1e308") << 200 << fullReply("a,1.00,2.00,1e308")
                                 << absurd + QStringLiteral("3 is 1e308");
    QTest::newRow("price nan") << 200 << fullReply("a,1.00,2.00,nan")
                               << absurd + QStringLiteral("3 is nan");
    QTest::newRow("previous close beyond a million")
        << 200 << fullReply("a,1.00,1000000.01,0.00") << absurd + QStringLiteral("2 is 1000000.01");
}

void TestHoldings::quoteFailureKeepsEarlierRows()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);

    Fixture f;
    for (const QString &gp :
         {QStringLiteral("sz000001"), QStringLiteral("sz000004"), QStringLiteral("sz000006")}) {
        f.buy(gp, QStringLiteral("股票") + gp, 100, 10);
        f.store(1, gp, 100, 10);
        f.quote(gp, QStringLiteral("股票") + gp, QStringLiteral("10.00"));
    }
    f.server.setReply(QStringLiteral("/list=sz000004"), status, body);

    const HoldingsRefresh r = f.refresh();
    QCOMPARE(f.prompter.informed.size(), 1);
    QVERIFY2(f.prompter.informed.at(0).startsWith(message), qPrintable(f.prompter.informed.at(0)));
    QVERIFY(r.listOpened);
    QVERIFY(!r.completed);
    QVERIFY(!r.summary.has_value());
    QCOMPARE(gpCodes(r), QStringList{QStringLiteral("000001")});
    QVERIFY(!f.ledger.takeStatements().contains(
        QStringLiteral("SELECT YE,Init From tAccount WHERE CODE=1")));
}

void TestHoldings::firstFailureOfTheWalkIsShown_data()
{
    QTest::addColumn<QString>("badQuote");
    QTest::addColumn<QString>("badStatement");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("rows");

    const QString storeFailure =
        msg::ReadTableFailed + QStringLiteral("\r账本语句执行出错\rinteger overflow");
    QTest::newRow("quote before statement")
        << QStringLiteral("sz000004") << QStringLiteral("sz000006") << msg::QuoteNotFound
        << QStringList{QStringLiteral("000001")};
    QTest::newRow("statement before quote")
        << QStringLiteral("sz000006") << QStringLiteral("sz000004") << storeFailure
        << QStringList{QStringLiteral("000001")};
    QTest::newRow("statement of the first stock")
        << QStringLiteral("sz000004") << QStringLiteral("sz000001") << storeFailure
        << QStringList();
}

void TestHoldings::firstFailureOfTheWalkIsShown()
{
    QFETCH(QString, badQuote);
    QFETCH(QString, badStatement);
    QFETCH(QString, message);
    QFETCH(QStringList, rows);

    Fixture f;
    for (const QString &gp :
         {QStringLiteral("sz000001"), QStringLiteral("sz000004"), QStringLiteral("sz000006")}) {
        f.buy(gp, QStringLiteral("股票") + gp, 100, 10);
        f.store(1, gp, 100, 10);
        f.quote(gp, QStringLiteral("股票") + gp, QStringLiteral("10.00"));
    }
    f.server.setQuote(badQuote, notFoundReply(badQuote));
    failCostReadOf(f.ledger, badStatement);

    const HoldingsRefresh r = f.refresh();
    QCOMPARE(f.prompter.informed, QStringList{message});
    QCOMPARE(gpCodes(r), rows);
    QVERIFY(!r.completed);
    QVERIFY(!r.summary.has_value());
}

void TestHoldings::unreadableStoreEndsValuation()
{
    Fixture f;
    f.buy(QStringLiteral("sz000001"), QStringLiteral("平安银行"), 100, 10);
    f.store(1, QStringLiteral("sz000001"), 100, 10);
    f.quote(QStringLiteral("sz000001"), QStringLiteral("平安银行"), QStringLiteral("10.00"));
    f.ledger.exec(QStringLiteral("ALTER TABLE tStore RENAME TO tStoreX"));

    const HoldingsRefresh r = f.refresh();
    QCOMPARE(f.prompter.informed,
             QStringList{msg::ReadTableFailed +
                         QStringLiteral("\r账本语句执行出错\rno such table: tStore")});
    QVERIFY(r.listOpened);
    QCOMPARE(r.listRowCount, 1);
    QVERIFY(r.rows.isEmpty());
    QVERIFY(!r.completed);
    QVERIFY(!r.summary.has_value());
}

void TestHoldings::unreadableListIsNotOpened()
{
    Fixture f;
    f.buy(QStringLiteral("sz000001"), QStringLiteral("平安银行"), 100, 10);
    f.ledger.exec(QStringLiteral("ALTER TABLE tJXC RENAME TO tJXCX"));

    const HoldingsRefresh r = f.refresh();
    QCOMPARE(f.prompter.informed,
             QStringList{msg::ReadTableFailed +
                         QStringLiteral("\r账本语句执行出错\rno such table: tJXC")});
    QVERIFY(!r.listOpened);
    QCOMPARE(r.listRowCount, 0);
    QVERIFY(!r.summary.has_value());
    QCOMPARE(f.ledger.takeStatements().size(), 1);
}

void TestHoldings::summaryTexts_data()
{
    QTest::addColumn<QString>("accountSql");
    QTest::addColumn<double>("marketValue");
    QTest::addColumn<QStringList>("texts"); // market value, cash, total, initial, profit, rate

    QTest::newRow("worked example")
        << QStringLiteral("UPDATE tAccount SET YE=94400 WHERE Code=1") << 7200.0
        << QStringList{"7200.00", "94400.00", "101600.00", "100000.00", "1600.00", "1.6"};
    QTest::newRow("loss, rounded rate")
        << QStringLiteral("UPDATE tAccount SET YE=90000, Init=300000 WHERE Code=1") << 1234.5
        << QStringList{"1234.50", "90000.00", "91234.50", "300000.00", "-208765.50", "-69.59"};
    QTest::newRow("no initial capital")
        << QStringLiteral("UPDATE tAccount SET Init=0 WHERE Code=1") << 500.0
        << QStringList{"500.00", "100000.00", "100500.00", "0.00", "100500.00", ""};
    QTest::newRow("no account row")
        << QStringLiteral("DELETE FROM tAccount WHERE Code=1") << 500.0
        << QStringList{"500.00", "0.00", "500.00", "0.00", "500.00", ""};
}

void TestHoldings::summaryTexts()
{
    QFETCH(QString, accountSql);
    QFETCH(double, marketValue);
    QFETCH(QStringList, texts);

    TestLedger ledger;
    ledger.exec(accountSql);
    RecordingPrompter prompter;
    const AccountSummaryTexts s =
        computeSummary(AccountCode(1), marketValue, ledger.ledger(), prompter);
    QCOMPARE(prompter.informed, QStringList());
    QVERIFY(s.accountRead);
    QCOMPARE(QStringList({s.marketValue, s.cash, s.total, s.initial, s.profit, s.rate}), texts);
}

void TestHoldings::unreadableAccountUpdatesMarketValueOnly()
{
    TestLedger ledger;
    ledger.exec(QStringLiteral("ALTER TABLE tAccount RENAME TO tAccountX"));
    RecordingPrompter prompter;
    const AccountSummaryTexts s = computeSummary(AccountCode(1), 7200, ledger.ledger(), prompter);
    QCOMPARE(prompter.informed,
             QStringList{msg::ReadTableFailed +
                         QStringLiteral("\r账本语句执行出错\rno such table: tAccount")});
    QVERIFY(!s.accountRead);
    QCOMPARE(s.marketValue, QStringLiteral("7200.00"));
    QVERIFY(s.cash.isEmpty() && s.total.isEmpty() && s.rate.isEmpty());
}

void TestHoldings::modelTexts()
{
    Fixture f;
    f.buy(QStringLiteral("sz000001"), QStringLiteral("平安银行"), 1000, 10);
    f.sell(QStringLiteral("sz000001"), QStringLiteral("平安银行"), 400, 11, 10);
    f.store(1, QStringLiteral("sz000001"), 600, 10);
    f.quote(QStringLiteral("sz000001"), QStringLiteral("平安银行"), QStringLiteral("12.00"));
    f.buy(QStringLiteral("sh600000"), QStringLiteral("浦发银行"), 300, 8.456);
    f.buy(QStringLiteral("sh600000"), QStringLiteral("浦发银行"), 200, 8.5,
          QStringLiteral("2026-12-11 10:00:00"));
    f.store(1, QStringLiteral("sh600000"), 500, 8.4736);
    f.quote(QStringLiteral("sh600000"), QStringLiteral("浦发银行"), QStringLiteral("8.125"));

    HoldingsModel model;
    model.setRows(f.refresh().rows);

    QCOMPARE(model.columnCount(), 9);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.captions(), QStringList({"证券代码", "证券名称", "成本价", "当前价", "证券数量",
                                            "可卖数量", "持股市值", "浮动盈亏", "盈亏率(%)"}));
    QCOMPARE(model.headerData(6, Qt::Horizontal).toString(), QStringLiteral("持股市值"));

    QCOMPARE(rowCells(model, 0), QStringList({"000001", "平安银行", "10", "12", "600", "600",
                                              "7200.00", "1600.00", "16"}));
    // cost 8.47, (8.125 - 8.47) × 500 = -172.5 of 4236.8 paid
    QCOMPARE(rowCells(model, 1), QStringList({"600000", "浦发银行", "8.47", "8.125", "500", "300",
                                              "4062.50", "-172.50", "-4.07"}));
    QCOMPARE(rowCells(model, 2),
             QStringList({"记录数：2", "", "", "", "1100", "900", "11262.50", "1427.50", ""}));

    QVERIFY(!model.isFooterRow(1));
    QVERIFY(model.isFooterRow(2));
    QCOMPARE(model.flags(model.index(2, 0)), Qt::ItemFlags(Qt::ItemIsEnabled));
    QVERIFY(model.flags(model.index(0, 0)) & Qt::ItemIsSelectable);
    QCOMPARE(model.data(model.index(0, HoldingsModel::Cgje), Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignRight | Qt::AlignVCenter));
    QCOMPARE(model.data(model.index(0, HoldingsModel::GpName), Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignLeft | Qt::AlignVCenter));
}

using CodeReplies = QMap<QString, QPair<int, QByteArray>>; // target → status, body

// Each held code has a price of its own, so a reply matched to the wrong code shows.
double priceOf(const QString &gp)
{
    static const QMap<QString, double> prices{
        {"sh600000", 13}, {"sz000001", 14}, {"sz000002", 15}, {"sz000004", 16}};
    return prices.value(gp);
}

void TestHoldings::batchedQuotesGiveTheOneByOneOutcome_data()
{
    QTest::addColumn<int>("perRequest");
    QTest::addColumn<CodeReplies>("replies"); // over the held codes' own good quotes
    QTest::addColumn<int>("batchedRequests");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("message"); // "fixed text|detail" or the whole message

    // held, in the order the walk meets them: sh600000, sz000001, sz000002, sz000004
    auto line = [](const char *gp) {
        const QString code = QString::fromLatin1(gp);
        return toGbk(quoteReply(code, {QStringLiteral("股票"), QStringLiteral("11.00"),
                                       QStringLiteral("11.00"), QString::number(priceOf(code))}));
    };
    const QByteArray notFound("var hq_str_sz000002=\"\";\n");
    const QString all = QStringLiteral("/list=sh600000,sz000001,sz000002,sz000004");

    QTest::newRow("one not found") << 100 << CodeReplies{{"/list=sz000002", {200, notFound}}} << 1
                                   << QStringList{"000001", "600000"} << msg::QuoteNotFound;
    QTest::newRow("lines out of order")
        << 100
        << CodeReplies{{all,
                        {200, line("sz000004") + line("sz000002") + line("sz000001") +
                                  line("sh600000")}}}
        << 1 << QStringList{"000001", "000002", "000004", "600000"} << QString();
    QTest::newRow("a failing request of two codes")
        << 2 << CodeReplies{{"/list=sz000004", {500, "oops"}}}
        << 2 + 2 // both requests, then the failed one's codes alone
        << QStringList{"000001", "000002", "600000"}
        << msg::ReadQuoteFailed + QStringLiteral("|HTTP 500");
    QTest::newRow("the first code refused")
        << 100 << CodeReplies{{"/list=sh600000", {503, "busy"}}} << 1 + 4 << QStringList{}
        << msg::ReadQuoteFailed + QStringLiteral("|HTTP 503");
    const QByteArray page("<html>maintenance</html>\n");
    QTest::newRow("a reply without the service's line form")
        << 100
        << CodeReplies{{all, {200, page}},
                       {"/list=sh600000", {200, page}},
                       {"/list=sz000001", {200, page}},
                       {"/list=sz000002", {200, page}},
                       {"/list=sz000004", {200, page}}}
        << 1 << QStringList{} << msg::ReadQuoteFailed + QStringLiteral("|no double quote");
}

void TestHoldings::batchedQuotesGiveTheOneByOneOutcome()
{
    QFETCH(int, perRequest);
    QFETCH(CodeReplies, replies);
    QFETCH(int, batchedRequests);
    QFETCH(QStringList, rows);
    QFETCH(QString, message);

    Fixture f;
    for (const QString gp : {"sz000004", "sz000001", "sh600000", "sz000002"}) {
        f.buy(gp, QStringLiteral("股票"), 100, 10);
        f.store(1, gp, 100, 10);
        f.quote(gp, QStringLiteral("股票"), QString::number(priceOf(gp)));
    }
    for (auto it = replies.cbegin(); it != replies.cend(); ++it)
        f.server.setReply(it.key(), it.value().first, it.value().second);

    auto run = [&f](int codesPerRequest) {
        QuoteSettings settings = f.settings();
        settings.codesPerRequest = codesPerRequest;
        f.prompter.clear();
        f.server.clearLog();
        return refreshHoldings(AccountCode(1), f.ledger.ledger(), settings, f.clock, f.prompter);
    };
    const HoldingsRefresh oneByOne = run(1);
    const QStringList oneByOneMessages = f.prompter.informed;
    const HoldingsRefresh batched = run(perRequest);

    QCOMPARE(f.server.requestCount(), batchedRequests);
    QCOMPARE(gpCodes(batched), rows);
    QCOMPARE(gpCodes(oneByOne), rows);
    QCOMPARE(f.prompter.informed, oneByOneMessages);
    QCOMPARE(batched.completed, message.isEmpty());
    if (message.isEmpty()) {
        QVERIFY(f.prompter.informed.isEmpty());
        for (const HoldingRow &row : batched.rows)
            QCOMPARE(row.curDj, priceOf(row.gp));
    } else {
        QCOMPARE(f.prompter.informed.size(), 1);
        const QString shown = f.prompter.informed.at(0);
        QVERIFY2(shown.startsWith(message.section(QLatin1Char('|'), 0, 0)), qPrintable(shown));
        QVERIFY2(shown.contains(message.section(QLatin1Char('|'), 1)), qPrintable(shown));
    }
}

// A batch reply without the line of a code asked is not the service saying it does not know the
// code (that has a line of its own): the code's quote was not read.
void TestHoldings::aCodeLeftOutOfABatchIsAFailedRead()
{
    Fixture f;
    QByteArray lines;
    for (const QString gp : {"sh600000", "sz000001", "sz000002"}) {
        f.buy(gp, QStringLiteral("股票"), 100, 10);
        f.store(1, gp, 100, 10);
        if (gp != QStringLiteral("sz000002"))
            lines += toGbk(quoteReply(gp, {QStringLiteral("股票"), QStringLiteral("11.00"),
                                           QStringLiteral("11.00"), QStringLiteral("12.00")}));
    }
    f.server.setReply(QStringLiteral("/list=sh600000,sz000001,sz000002"), 200, lines);

    const HoldingsRefresh r = f.refresh();
    QCOMPARE(gpCodes(r), (QStringList{"000001", "600000"}));
    QVERIFY(!r.completed);
    QCOMPARE(f.prompter.informed.size(), 1);
    QVERIFY2(f.prompter.informed.at(0).startsWith(msg::ReadQuoteFailed) &&
                 f.prompter.informed.at(0).contains(missingFromReplyCause()),
             qPrintable(f.prompter.informed.at(0)));
}

QTEST_GUILESS_MAIN(TestHoldings)
#include "tst_holdings.moc"
