// The lookup by code, part of a name or pinyin initials: over the shipped list (whose initials
// the build writes from the reading table) and over small hand-made lists for the ranking.
#include "market/StockDirectory.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace yanlan;

namespace {

// Reduces lookup results to their codes so that rows can state the expected order as plain
// strings; every pointer is dereferenced, so the vector must hold no nulls.
QStringList codesOf(const QVector<const StockEntry *> &entries)
{
    QStringList codes;
    for (const StockEntry *entry : entries)
        codes << entry->code;
    return codes;
}

// A few securities whose initials make the ranking rules visible.
StockDirectory smallDirectory()
{
    using K = StockEntry::Kind;
    // Entries are not added in code order, so the ranking rows show order set by lookup and not by
    // insertion. A bracket lists the letters of a character with several readings, the usual one
    // first, and ? stands for a character whose reading is unknown; the last entry's initials are
    // the case the ranking rows call unreadable.
    StockDirectory d;
    d.add(K::Stock, QStringLiteral("sz000001"), QStringLiteral("平安银行"),
          QStringLiteral("PAY[HX]"));
    d.add(K::Stock, QStringLiteral("sz000002"), QStringLiteral("万科A"), QStringLiteral("WKA"));
    d.add(K::Index, QStringLiteral("sh000001"), QStringLiteral("上证指数"), QStringLiteral("SZZS"));
    d.add(K::Stock, QStringLiteral("sh600000"), QStringLiteral("浦发银行"),
          QStringLiteral("PFY[HX]"));
    d.add(K::Stock, QStringLiteral("sh600106"), QStringLiteral("重庆路桥"),
          QStringLiteral("[CZ]QLQ"));
    d.add(K::Stock, QStringLiteral("sz300001"), QStringLiteral("中青宝"), QStringLiteral("ZQB"));
    d.add(K::Fund, QStringLiteral("sh512800"), QStringLiteral("银行ETF"),
          QStringLiteral("Y[HX]ETF"));
    d.add(K::Stock, QStringLiteral("sh601398"), QStringLiteral("工商银行"),
          QStringLiteral("GSY[HX]"));
    d.add(K::Stock, QStringLiteral("sh688279"), QStringLiteral("峰岹科技"), QStringLiteral("F?KJ"));
    d.add(K::Stock, QStringLiteral("sz000004"), QStringLiteral("*ST国华"), QStringLiteral("[AB"));
    return d;
}

} // namespace

class StockDirectoryTest : public QObject
{
    Q_OBJECT
private slots:
    void findsInTheShippedList_data();
    void findsInTheShippedList();
    void initialsFromPhrasesAndReadings_data();
    void initialsFromPhrasesAndReadings();
    void ranking_data();
    void ranking();
    void fieldCodeLeadsBackToTheEntry_data();
    void fieldCodeLeadsBackToTheEntry();
    void shippedListHasNoBeijingCodes();
    void generatorRules();
};

// Rows run against the bundled list; first holds only the codes the result must begin with,
// because other entries may match too.
void StockDirectoryTest::findsInTheShippedList_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("first"); // the codes the list begins with

    QTest::newRow("initials") << "PFYH" << QStringList{"sh600000"};
    QTest::newRow("initials in lower case") << "payh" << QStringList{"sz000001"};
    QTest::newRow("initials by another reading of 行") << "payx" << QStringList{"sz000001"};
    QTest::newRow("the first initials") << "PFY" << QStringList{"sh600000"};
    QTest::newRow("initials in full-width letters") << "ＰＦＹＨ" << QStringList{"sh600000"};
    QTest::newRow("part of a name") << "浦发" << QStringList{"sh600000"};
    QTest::newRow("six digits") << "600000" << QStringList{"sh600000"};
    QTest::newRow("a code with its market") << "sh600000" << QStringList{"sh600000"};
    QTest::newRow("a market in capitals") << "SH600000" << QStringList{"sh600000"};
    // Stock and index share the digits 000001; the sz stock is expected ahead of the sh index.
    QTest::newRow("digits shared by a stock and an index: the stock first")
        << "000001" << QStringList{"sz000001", "sh000001"};
    QTest::newRow("the index by its code") << "sh000001" << QStringList{"sh000001"};
    QTest::newRow("an index by name") << "沪深300" << QStringList{"sh000300"};
    QTest::newRow("an index by digits") << "399006" << QStringList{"sz399006"};
    QTest::newRow("a fund by digits") << "510300" << QStringList{"sh510300"};
    QTest::newRow("a fund by initials") << "HS300ETF" << QStringList{"sh510300"};
    QTest::newRow("a name with ST, by initials") << "STGH" << QStringList{"sz000004"};
    QTest::newRow("a name with ST, by name") << "*ST国华" << QStringList{"sz000004"};
    QTest::newRow("a name with digits and letters") << "5GETF" << QStringList{"sh515050"};
    // Blanks around the typed text are expected to be ignored.
    QTest::newRow("padded") << "  浦发银行 " << QStringList{"sh600000"};
    QTest::newRow("nothing found: letters") << "QQQQQQ" << QStringList{};
    QTest::newRow("nothing found: a code") << "999999" << QStringList{};
    QTest::newRow("nothing found: a name") << "没有这家公司" << QStringList{};
    // A lone blank counts as nothing typed and gives no results.
    QTest::newRow("nothing typed") << " " << QStringList{};
}

void StockDirectoryTest::findsInTheShippedList()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, first);
    const QStringList found = codesOf(StockDirectory::bundled().lookup(typed));
    // Whatever is typed, the result stays within MaxMatches.
    QVERIFY(found.size() <= StockDirectory::MaxMatches);
    // Only the head is compared; if fewer codes were found, mid returns a shorter list and the
    // comparison fails.
    QCOMPARE(found.mid(0, first.size()), first);
    // An empty expectation demands no results at all, which the head comparison alone would not
    // check.
    if (first.isEmpty())
        QCOMPARE(found, QStringList{});
}

void StockDirectoryTest::initialsFromPhrasesAndReadings_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("initials");

    // phrase readings over the more frequent single ones: 行 hang (not xing), 长 chang
    // (not zhang), 重 chong (not zhong), 厦 xia
    QTest::newRow("银行") << "sz000001"
                          << "平安银行"
                          << "PAYH";
    QTest::newRow("长江") << "sz000783"
                          << "长江证券"
                          << "CJZQ";
    QTest::newRow("重庆") << "sh600132"
                          << "重庆啤酒"
                          << "CQPJ";
    QTest::newRow("厦门") << "sz000905"
                          << "厦门港务"
                          << "XMGW";
    // single readings by weight
    QTest::newRow("浦发银行") << "sh600000"
                              << "浦发银行"
                              << "PFYH";
    // letters and digits stand for themselves; other signs are left out
    QTest::newRow("ST") << "sz000004"
                        << "*ST国华"
                        << "STGH";
    QTest::newRow("A share") << "sz000002"
                             << "万科A"
                             << "WKA";
    QTest::newRow("5G") << "sh515050"
                        << "5GETF"
                        << "5GETF";
    QTest::newRow("suffix") << "sh688280"
                            << "精进电动-UW"
                            << "JJDDUW";
    QTest::newRow("index") << "sh000300"
                           << "沪深300"
                           << "HS300";
}

void StockDirectoryTest::initialsFromPhrasesAndReadings()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, initials);
    // The entry is looked up by code, then its stored name and its plain initials, one letter per
    // character with no brackets, must match exactly.
    const StockEntry *entry = StockDirectory::bundled().find(code);
    QVERIFY(entry);
    QCOMPARE(entry->name, name);
    QCOMPARE(entry->initials, initials);
}

void StockDirectoryTest::ranking_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("codes");

    // Exact digits rank first, and sz000001 comes ahead of sh000001 with the same digits.
    QTest::newRow("exact code, then the same digits in Shanghai")
        << "000001" << 10 << QStringList{"sz000001", "sh000001"};
    // Prefix matches follow the digits: 000001 twice, then 000002, then 000004.
    QTest::newRow("code prefixes in code order")
        << "00000" << 10 << QStringList{"sz000001", "sh000001", "sz000002", "sz000004"};
    // A market with digits keeps only that market's codes, here in digit order.
    QTest::newRow("market and digits")
        << "sh6" << 10 << QStringList{"sh600000", "sh600106", "sh601398", "sh688279"};
    // ZQB matches through its usual letters, while [CZ]QLQ matches only through its second letter
    // Z, so it ranks after.
    QTest::newRow("the usual reading before another one")
        << "ZQ" << 10 << QStringList{"sz300001", "sh600106"};
    QTest::newRow("another reading alone") << "CQLQ" << 10 << QStringList{"sh600106"};
    // The ETF name starts with the text and comes first; the three names that contain it follow in
    // digit order.
    QTest::newRow("a name beginning with the text, then names containing it")
        << "银行" << 10 << QStringList{"sh512800", "sz000001", "sh600000", "sh601398"};
    // Y[HX]ETF starts with YH; the others hold Y[HX] after other letters and follow by code.
    QTest::newRow("initials inside the name come last, by code")
        << "YH" << 10 << QStringList{"sh512800", "sz000001", "sh600000", "sh601398"};
    // The ? in F?KJ accepts the typed T.
    QTest::newRow("a character of unknown reading takes any letter")
        << "FTKJ" << 10 << QStringList{"sh688279"};
    QTest::newRow("unreadable initials: still found by name")
        << "ST国华" << 10 << QStringList{"sz000004"};
    // The [AB initials match no typed letters, though the entry is still found by its name.
    QTest::newRow("unreadable initials match no letters") << "AB" << 10 << QStringList{};
    // A limit of 2 keeps the two best-ranked of the many matches for 0; a limit of 0 returns
    // nothing.
    QTest::newRow("the limit keeps the best") << "0" << 2 << QStringList{"sz000001", "sh000001"};
    QTest::newRow("no limit, nothing") << "0" << 0 << QStringList{};
    // Without digits, sh is read as initials, and no entry's initials begin S then H.
    QTest::newRow("sh alone is letters") << "SH" << 10 << QStringList{};
}

void StockDirectoryTest::ranking()
{
    QFETCH(QString, typed);
    QFETCH(int, limit);
    QFETCH(QStringList, codes);
    QCOMPARE(codesOf(smallDirectory().lookup(typed, limit)), codes);
}

// fieldCode gives the text that finds the entry again. Typing 000001 ranks sz000001 first, so
// sh000001, which shares those digits, keeps its market, while codes whose digits are unique
// reduce to the digits alone.
void StockDirectoryTest::fieldCodeLeadsBackToTheEntry_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("fieldCode");
    QTest::newRow("Shenzhen: the digits") << "sz000001"
                                          << "000001";
    QTest::newRow("Shanghai alone: the digits") << "sh600000"
                                                << "600000";
    QTest::newRow("Shanghai beside the same digits in Shenzhen") << "sh000001"
                                                                 << "sh000001";
}

void StockDirectoryTest::fieldCodeLeadsBackToTheEntry()
{
    QFETCH(QString, code);
    QFETCH(QString, fieldCode);
    const StockDirectory d = smallDirectory();
    // find is dereferenced directly; every row names a code added in smallDirectory.
    QCOMPARE(d.fieldCode(*d.find(code)), fieldCode);
}

void StockDirectoryTest::shippedListHasNoBeijingCodes()
{
    const StockDirectory &d = StockDirectory::bundled();
    // The size floor stops an empty or cut-short list from passing a loop that checks nothing.
    QVERIFY(d.size() > 5000);
    for (int i = 0; i < d.size(); ++i) {
        const QString code = d.at(i).code;
        // qPrintable puts the offending code into the failure message.
        QVERIFY2(code.size() == 8 && (code.startsWith(u"sh") || code.startsWith(u"sz")),
                 qPrintable(code));
    }
    // A Beijing code must not be found by lookup either.
    QVERIFY(!d.find(QStringLiteral("bj830799")));
}

// The generator over a small reading table of its own.
void StockDirectoryTest::generatorRules()
{
    // The inputs and the output live in a temporary directory that is removed when dir goes out of
    // scope.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A QVERIFY failure inside the lambda returns only from the lambda, so the failure is recorded
    // and the test goes on.
    const auto write = [&dir](const QString &name, const QString &text) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    };
    // The BJ row must not reach the output; the other rows cover a plain name, an *ST name, and a
    // name with a character of no reading followed by a digit and a letter.
    write(QStringLiteral("stocks.csv"),
          QStringLiteral("ts_code,symbol,name,area,industry,list_date\n"
                         "000001.SZ,000001,甲乙丙丁,,,\n"
                         "600001.SH,600001,*ST乙丙,,,\n"
                         "830001.BJ,830001,甲乙,,,\n"
                         "600002.SH,600002,丁戊5G,,,\n"));
    write(QStringLiteral("funds.csv"),
          QStringLiteral("code,name,kind,reference\nsh510001,甲乙丙ETF,fund,1.000\n"));
    // 乙: yi (heavy), ya (light but over a twentieth), yo (under a twentieth)
    // 丙 alone reads bing; inside the phrase 乙丙 it reads as the phrase says
    write(QStringLiteral("table.yaml"),
          QStringLiteral("# comment\n---\nname: t\n...\n\n"
                         "甲\tjia\t100\n乙\tyi\t1000\n乙\tzha\t60\n乙\tyo\t40\n丙\tbing\t50\n"
                         "丁\tding\t10\n乙丙\tzha mi\t5\n甲乙丙\tjia yi quan\t1\n"));
    QProcess generator;
    // The arguments are the stock list, the fund list, the reading table and the output file, in
    // that order.
    generator.start(QStringLiteral(YANLAN_PYTHON), {QStringLiteral(YANLAN_DIRECTORY_GENERATOR),
                                                    dir.filePath(QStringLiteral("stocks.csv")),
                                                    dir.filePath(QStringLiteral("funds.csv")),
                                                    dir.filePath(QStringLiteral("table.yaml")),
                                                    dir.filePath(QStringLiteral("out.cpp"))});
    // Waits up to 30 seconds, so a hung generator fails the test instead of blocking the run.
    QVERIFY(generator.waitForFinished(30000));
    QCOMPARE(generator.exitCode(), 0);
    // A character with no reading is reported on standard error, yet the exit code stays 0.
    QVERIFY(generator.readAllStandardError().contains("no reading for 戊"));

    // With 乙 weighing 1000 for yi, a twentieth is 50, so zha at 60 is kept and yo at 40 is
    // dropped, which gives [YZ]; the phrase 甲乙丙 supplies J, Y, Q as the usual letters.
    QFile out(dir.filePath(QStringLiteral("out.cpp")));
    QVERIFY(out.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(out.readAll());
    // the longest phrase from the left (甲乙丙 over 乙丙) gives the usual letters; then each
    // character's single readings over a twentieth of its heaviest (乙: yi and zha, not yo)
    QVERIFY2(text.contains(QStringLiteral("{\"sz000001\", \"甲乙丙丁\", 'S', \"J[YZ][QB]D\"}")),
             qPrintable(text));
    // a shorter phrase where the longer one does not fit; ST kept, * dropped
    QVERIFY(text.contains(QStringLiteral("{\"sh600001\", \"*ST乙丙\", 'S', \"ST[ZY][MB]\"}")));
    // an unknown character takes any letter; digits and letters stand for themselves
    QVERIFY(text.contains(QStringLiteral("{\"sh600002\", \"丁戊5G\", 'S', \"D?5G\"}")));
    // The fund row follows the same rules as a stock and gets kind 'F' instead of 'S'.
    QVERIFY(text.contains(QStringLiteral("{\"sh510001\", \"甲乙丙ETF\", 'F', \"J[YZ][QB]ETF\"}")));
    // The BJ stock is dropped entirely, so its digits appear nowhere in the output.
    QVERIFY(!text.contains(QStringLiteral("830001")));
    // Four rows: three stocks and one fund, with the BJ stock not counted.
    QVERIFY(text.contains(QStringLiteral("bundledDirectoryRowCount = 4;")));
}

QTEST_GUILESS_MAIN(StockDirectoryTest)
#include "tst_stock_directory.moc"
