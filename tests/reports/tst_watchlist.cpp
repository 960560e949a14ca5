#include "RecordingPrompter.h"
#include "TestLedger.h"
#include "TestQuoteServer.h"

#include "reports/GridExport.h"
#include "reports/WatchlistModel.h"
#include "storage/WatchlistStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace yanlan;
using namespace yanlan::test;

namespace {

// A quote with the name, open, previous close and price given; the rest plausible.
StockQuote quoteOf(const QString &code, const QString &name, const QString &open,
                   const QString &prevClose, const QString &price, const QString &volume = "123456")
{
    QStringList fields{name, open, prevClose, price, price, price, price, price, volume};
    return parseQuote(quoteReply(code, fields));
}

QStringList columnTexts(const WatchlistModel &model, int column)
{
    QStringList texts;
    for (int row = 0; row < model.dataRowCount(); ++row)
        texts << model.displayText(row, column);
    return texts;
}

class ScriptedChooser : public SaveFileChooser
{
public:
    QString chooseSaveFile(const QString &, const QString &) override { return answer; }
    QString answer;
};

} // namespace

class TestWatchlist : public QObject
{
    Q_OBJECT
private slots:
    void listKeepsTheUsersOrderAndEachSecurityOnce();
    void figuresAndColours_data();
    void figuresAndColours();
    void sortsNumbersAsNumbersAndGivesTheOrderBack_data();
    void sortsNumbersAsNumbersAndGivesTheOrderBack();
    void exportWritesTheGridAsShown();
    void namesAsPeopleReadThemAndCodesOfBothExchangesApart();
};

void TestWatchlist::listKeepsTheUsersOrderAndEachSecurityOnce()
{
    TestLedger ledger;
    bool added = false;
    QString error;
    const QStringList adds{"sz300750", "sh600000", "SZ000001", "SH600000"};
    const QList<bool> expected{true, true, true, false}; // case does not make a second entry
    for (int i = 0; i < adds.size(); ++i) {
        QVERIFY2(addToWatchlist(ledger.ledger(), {adds.at(i), adds.at(i)}, &added, &error),
                 qPrintable(error));
        QCOMPARE(added, expected.at(i));
    }
    QCOMPARE(ledger.scalar("SELECT COUNT(*) FROM tWatch"), QStringLiteral("3"));
    QVERIFY2(removeFromWatchlist(ledger.ledger(), QStringLiteral("SH600000"), &error),
             qPrintable(error));
    QVERIFY2(addToWatchlist(ledger.ledger(),
                            {QStringLiteral("sh600000"), QStringLiteral("浦发银行")}, &added,
                            &error),
             qPrintable(error));
    QVERIFY(added);

    // read back through another connection: the list is the file's, in the order given
    Ledger reopened;
    QVERIFY2(reopened.open(ledger.path()), qPrintable(reopened.openError()));
    QVector<WatchItem> items;
    QVERIFY2(loadWatchlist(reopened, items, &error), qPrintable(error));
    QStringList codes;
    for (const WatchItem &item : items)
        codes << item.code;
    QCOMPARE(codes, (QStringList{"sz300750", "sz000001", "sh600000"}));
    QCOMPARE(items.last().name, QStringLiteral("浦发银行"));

    // a failing write is reported with the engine's text and changes nothing
    ledger.exec(
        "CREATE TRIGGER no_watch BEFORE INSERT ON tWatch BEGIN SELECT RAISE(ABORT,'boom'); END");
    QVERIFY(
        !addToWatchlist(ledger.ledger(), {QStringLiteral("sz000002"), QString()}, &added, &error));
    QVERIFY2(error.contains(QStringLiteral("boom")), qPrintable(error));
    QCOMPARE(ledger.scalar("SELECT COUNT(*) FROM tWatch"), QStringLiteral("3"));
}

void TestWatchlist::figuresAndColours_data()
{
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("prevClose");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QStringList>("texts"); // 最新, 涨跌, 涨幅%, 昨收, 今开
    QTest::addColumn<int>("priceTrend");
    QTest::addColumn<int>("openTrend");

    QTest::newRow("rise") << "10.00"
                          << "10.00"
                          << "10.50" << QStringList{"10.50", "0.50", "5.00", "10.00", "10.00"} << 1
                          << 0;
    QTest::newRow("fall") << "10.10"
                          << "10.00"
                          << "9.90" << QStringList{"9.90", "-0.10", "-1.00", "10.00", "10.10"} << -1
                          << 1;
    QTest::newRow("level") << "9.80"
                           << "10.00"
                           << "10.00" << QStringList{"10.00", "0.00", "0.00", "10.00", "9.80"} << 0
                           << -1;
    QTest::newRow("fund, three decimals")
        << "1.001"
        << "1.000"
        << "0.998" << QStringList{"0.998", "-0.002", "-0.20", "1.00", "1.001"} << -1 << 1;
    QTest::newRow("suspended") << "0.000"
                               << "10.00"
                               << "0.000" << QStringList{"停牌", "", "", "10.00", ""} << 0 << 0;
}

void TestWatchlist::figuresAndColours()
{
    QFETCH(QString, open);
    QFETCH(QString, prevClose);
    QFETCH(QString, price);
    QFETCH(QStringList, texts);
    QFETCH(int, priceTrend);
    QFETCH(int, openTrend);

    WatchlistModel model;
    model.setItems({{QStringLiteral("sz000001"), QStringLiteral("平安银行")}});
    QCOMPARE(model.displayText(0, WatchlistModel::Price), QString()); // no quote yet
    QCOMPARE(model.displayText(0, WatchlistModel::Name), QStringLiteral("平安银行"));
    model.setQuote(QStringLiteral("SZ000001"),
                   quoteOf("sz000001", "平安银行", open, prevClose, price));
    using M = WatchlistModel;
    QCOMPARE((QStringList{model.displayText(0, M::Price), model.displayText(0, M::Change),
                          model.displayText(0, M::ChangePercent),
                          model.displayText(0, M::PrevClose), model.displayText(0, M::Open)}),
             texts);
    QCOMPARE(model.displayText(0, M::Code), QStringLiteral("000001"));
    QCOMPARE(model.displayText(0, M::VolumeLots), QStringLiteral("1234"));
    QCOMPARE(model.data(model.index(0, M::Price), gridrole::Trend).toInt(), priceTrend);
    QCOMPARE(model.data(model.index(0, M::ChangePercent), gridrole::Trend).toInt(), priceTrend);
    QCOMPARE(model.data(model.index(0, M::Open), gridrole::Trend).toInt(), openTrend);
    QCOMPARE(model.data(model.index(0, M::PrevClose), gridrole::Trend).toInt(), 0);
}

void TestWatchlist::sortsNumbersAsNumbersAndGivesTheOrderBack_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("codes");

    using M = WatchlistModel;
    // prices 9.5, 10.2, 100.1 and a suspended one: as text "100.1" would come first
    QTest::newRow("price up") << int(M::Price) << int(Qt::AscendingOrder)
                              << QStringList{"000001", "600000", "300750", "000004"};
    QTest::newRow("price down, suspended still last")
        << int(M::Price) << int(Qt::DescendingOrder)
        << QStringList{"300750", "600000", "000001", "000004"};
    QTest::newRow("change % down") << int(M::ChangePercent) << int(Qt::DescendingOrder)
                                   << QStringList{"300750", "600000", "000001", "000004"};
    QTest::newRow("code up") << int(M::Code) << int(Qt::AscendingOrder)
                             << QStringList{"000001", "000004", "300750", "600000"};
    QTest::newRow("no sort: the user's order")
        << -1 << int(Qt::AscendingOrder) << QStringList{"600000", "300750", "000004", "000001"};
}

void TestWatchlist::sortsNumbersAsNumbersAndGivesTheOrderBack()
{
    QFETCH(int, column);
    QFETCH(int, order);
    QFETCH(QStringList, codes);

    WatchlistModel model;
    model.setItems({{"sh600000", "浦发银行"},
                    {"sz300750", "宁德时代"},
                    {"sz000004", "国华"},
                    {"sz000001", "平安银行"}});
    model.setQuote("sh600000", quoteOf("sh600000", "浦发银行", "10", "10", "10.20"));
    model.setQuote("sz300750", quoteOf("sz300750", "宁德时代", "90", "90", "100.10"));
    model.setQuote("sz000004", quoteOf("sz000004", "国华", "0", "12", "0"));
    model.setQuote("sz000001", quoteOf("sz000001", "平安银行", "10", "10", "9.50"));

    // the selection follows its security through the sort
    QPersistentModelIndex selected(model.index(model.rowOf("sz300750"), 0));
    model.sort(WatchlistModel::Price, Qt::DescendingOrder);
    model.sort(column, static_cast<Qt::SortOrder>(order));
    QCOMPARE(columnTexts(model, WatchlistModel::Code), codes);
    QCOMPARE(model.codeAt(selected.row()), QStringLiteral("sz300750"));

    // a new quote does not move rows until the sort is applied again
    model.setQuote("sz000001", quoteOf("sz000001", "平安银行", "10", "10", "200"));
    QCOMPARE(columnTexts(model, WatchlistModel::Code), codes);
    model.resort();
    if (column == WatchlistModel::Price && order == Qt::DescendingOrder)
        QCOMPARE(columnTexts(model, WatchlistModel::Code).first(), QStringLiteral("000001"));
}

// The feed pads names ("万 科Ａ"); the grid shows them as the trade tab does. 上证指数 and 平安银行
// share the digits 000001: the index shows its exchange, as a code field takes it.
void TestWatchlist::namesAsPeopleReadThemAndCodesOfBothExchangesApart()
{
    WatchlistModel model;
    model.setItems({{"sh000001", "上证指数"}, {"sz000001", "平 安银行"}, {"sz000002", "万 科Ａ"}});
    model.setQuote("sz000002", quoteOf("sz000002", "万 科Ａ", "8", "8", "8.10"));
    QCOMPARE((QStringList{model.displayText(0, WatchlistModel::Code),
                          model.displayText(1, WatchlistModel::Code),
                          model.displayText(2, WatchlistModel::Code)}),
             (QStringList{"sh000001", "000001", "000002"}));
    QCOMPARE((QStringList{model.displayText(0, WatchlistModel::Name),
                          model.displayText(1, WatchlistModel::Name),
                          model.displayText(2, WatchlistModel::Name)}),
             (QStringList{"上证指数", "平安银行", "万科A"}));
}

void TestWatchlist::exportWritesTheGridAsShown()
{
    WatchlistModel model;
    model.setItems({{"sz000001", "平安银行"}, {"sh600000", "浦发银行"}});
    model.setQuote("sz000001", quoteOf("sz000001", "平安银行", "10", "10", "9.50"));
    model.setQuote("sh600000", quoteOf("sh600000", "浦发银行", "10", "10", "10.20"));
    model.sort(WatchlistModel::ChangePercent, Qt::DescendingOrder);

    QTemporaryDir dir;
    ScriptedChooser chooser;
    chooser.answer = dir.filePath(QStringLiteral("自选"));
    RecordingPrompter prompter;
    FixedClock clock(QDate(2026, 12, 11));
    const ExportOutcome outcome = exportGrid(ExportKind::Watchlist, true, model.dataRowCount(),
                                             model, QString(), chooser, prompter, clock);
    QCOMPARE(outcome.status, ExportOutcome::Status::Written);
    QCOMPARE(outcome.path, dir.filePath(QStringLiteral("自选.xls")));

    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"), {QFINDTESTDATA("xls_dump.py"), outcome.path});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    const QJsonObject book = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    const QJsonObject sheet = book.value("sheets").toArray().at(0).toObject();
    QCOMPARE(sheet.value("name").toString(), QStringLiteral("自选股"));
    const QJsonArray rows = sheet.value("rows").toArray();
    QCOMPARE(rows.size(), 4); // captions, two securities, the footer
    auto cell = [&](int row, int col) { return rows.at(row).toArray().at(col).toArray(); };
    QCOMPARE(cell(0, 4).at(1).toString(), QStringLiteral("涨幅%"));
    QCOMPARE(cell(1, 0).at(1).toString(), QStringLiteral("600000")); // sorted as shown
    QCOMPARE(cell(1, 2).at(1).toDouble(), 10.2);                     // a number, not a text
    QCOMPARE(cell(2, 4).at(1).toDouble(), -5.0);
    QCOMPARE(cell(3, 0).at(1).toString(), QStringLiteral("记录数：2"));
}

QTEST_GUILESS_MAIN(TestWatchlist)
#include "tst_watchlist.moc"
