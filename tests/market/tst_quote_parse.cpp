/*
 * Checks how parseQuote splits a quote reply into fields and how StockQuote reads them back.
 * Splitting starts after the first double quote and stops before the body's last character. Commas
 * separate fields, and so does a run of tab, CR or LF, while a blank stays inside its field. Each
 * data slot builds rows that the slot of the same name fetches and compares with a StockQuote from
 * parseQuote. The position accessors are probed past both ends, the named accessors with a reply
 * whose field i holds 1000 + i, and name() with names that carry NUL, DEL and C1 codes.
 */
#include "market/StockQuote.h"

#include <QTest>

using namespace yanlan;

class QuoteParseTest : public QObject
{
    Q_OBJECT

private slots:
    void splitsFields_data();
    void splitsFields();
    void readsFieldsByPosition_data();
    void readsFieldsByPosition();
    void namedFieldsSitAtTheirPositions();
    void nameWithoutControlCharacters_data();
    void nameWithoutControlCharacters();
};

namespace {

// A reply in the service's format for sz000001, newline-terminated.
QString realReply()
{
    return QStringLiteral(
        "var hq_str_sz000001=\"平安银行,10.00,10.00,10.50,10.80,9.90,10.49,10.50,123456,"
        "12345678.90,100,10.49,200,10.48,300,10.47,400,10.46,500,10.45,"
        "200,10.50,400,10.51,600,10.52,800,10.53,1000,10.54,2024-01-05,15:00:00,00\";\n");
}

// Expected split of realReply: 33 fields with the name at 0, and the last field still holding the
// closing quote and semicolon, because only the trailing newline is cut.
QStringList realFields()
{
    return QStringList{QStringLiteral("平安银行"),
                       "10.00",
                       "10.00",
                       "10.50",
                       "10.80",
                       "9.90",
                       "10.49",
                       "10.50",
                       "123456",
                       "12345678.90",
                       "100",
                       "10.49",
                       "200",
                       "10.48",
                       "300",
                       "10.47",
                       "400",
                       "10.46",
                       "500",
                       "10.45",
                       "200",
                       "10.50",
                       "400",
                       "10.51",
                       "600",
                       "10.52",
                       "800",
                       "10.53",
                       "1000",
                       "10.54",
                       "2024-01-05",
                       "15:00:00",
                       "00\";"};
}

} // namespace

void QuoteParseTest::splitsFields_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("fields");

    // The 33 fields match the count that namedFieldsSitAtTheirPositions relies on for the named
    // accessors.
    QTest::newRow("real reply, 33 fields, closing quote stays in the last")
        << realReply() << realFields();
    // After the quote the body is x,y,\n; cutting the last character leaves x,y, so the trailing
    // comma closes an empty third field.
    QTest::newRow("comma at the end gives an empty last field")
        << QStringLiteral("var a=\"x,y,\n") << QStringList{"x", "y", ""};
    QTest::newRow("name with a blank stays one field")
        << QStringLiteral("var hq_str_sz000002=\"万 科Ａ,1, 2\";\n")
        << QStringList{QStringLiteral("万 科Ａ"), "1", " 2\";"};
    // Empty fields between commas are kept rather than collapsed: a,,c,,"; gives five fields, the
    // last being the closing quote and semicolon.
    QTest::newRow("empty fields keep their positions")
        << QStringLiteral("v=\"a,,c,,\";\n") << QStringList{"a", "", "c", "", "\";"};
    QTest::newRow("first field empty") << QStringLiteral("v=\",b\";\n") << QStringList{"", "b\";"};
    // Quotes after the first are ordinary characters: a"b,c"; splits only at the comma.
    QTest::newRow("only the first double quote counts")
        << QStringLiteral("v=\"a\"b,c\";\n") << QStringList{"a\"b", "c\";"};
    // A reply with an empty value still gives one field, the closing quote and semicolon, so
    // fieldCount is 1 and not 0.
    QTest::newRow("not-found reply")
        << QStringLiteral("var hq_str_sz9=\"\";\n") << QStringList{"\";"};

    // short replies: everything after the quote but the last character, never beyond
    QTest::newRow("quote is the last character") << QStringLiteral("v=\"") << QStringList{};
    // After the quote only a is left, and cutting the last character leaves nothing; an empty
    // remainder gives no fields, not one empty field.
    QTest::newRow("one character after the quote") << QStringLiteral("\"a") << QStringList{};
    // ab loses its b to the cut, leaving the single field a.
    QTest::newRow("two characters after the quote") << QStringLiteral("\"ab") << QStringList{"a"};
    QTest::newRow("empty body") << QString() << QStringList{};
    // With no quote the whole body is read, and one character cut to nothing gives an empty list.
    QTest::newRow("one character") << QStringLiteral("x") << QStringList{};

    // without a double quote the whole body but its last character is read
    QTest::newRow("no double quote") << QStringLiteral("abc,def\n") << QStringList{"abc", "def"};
    // The cut removes the last character even when it is not a newline: a,b becomes a, and then a
    // and an empty field.
    QTest::newRow("no double quote, last character cut")
        << QStringLiteral("a,b") << QStringList{"a", ""};

    // control characters (1..32) end a field; a run of them is one separator
    QTest::newRow("CRLF at the end")
        << QStringLiteral("v=\"a,b\";\r\n") << QStringList{"a", "b\";"};
    // A tab ends a field just as a comma does: a and b come apart.
    QTest::newRow("tab inside a field splits it")
        << QStringLiteral("v=\"a\tb,c\";\n") << QStringList{"a", "b", "c\";"};
    // CR, LF and tab in a row form one separator; the blank after them is not part of the run and
    // begins the next field.
    QTest::newRow("run of controls is one separator")
        << QStringLiteral("v=\"a\r\n\t b,c\";\n") << QStringList{"a", QStringLiteral(" b"), "c\";"};
    // A comma right after a control run belongs to the same separator, so no empty field appears
    // between a and b.
    QTest::newRow("controls then comma add no empty field")
        << QStringLiteral("v=\"a\t\t,b\";\n") << QStringList{"a", "b\";"};
    QTest::newRow("comma then controls start the next field")
        << QStringLiteral("v=\"a,\r\nb\";\n") << QStringList{"a", "b\";"};
    // Two commas still enclose an empty field even with a tab between them.
    QTest::newRow("controls between two commas leave one empty field")
        << QStringLiteral("v=\"a,\t,b\";\n") << QStringList{"a", "", "b\";"};
    QTest::newRow("controls around a comma")
        << QStringLiteral("v=\"a\t,\tb\";\n") << QStringList{"a", "b\";"};
    // Controls before the first field add no empty field, unlike a leading comma (see the row
    // "first field empty").
    QTest::newRow("leading controls are skipped")
        << QStringLiteral("v=\"\r\n\ta,b\";\n") << QStringList{"a", "b\";"};
    // After the cut the body ends a, tab, comma; that final comma still opens an empty last field.
    QTest::newRow("controls then a final comma")
        << QStringLiteral("v=\"a\t,\n") << QStringList{"a", ""};
    // Trailing controls with no comma after them add no field, while a trailing comma does.
    QTest::newRow("trailing controls add nothing")
        << QStringLiteral("v=\"a,b\t\t\n") << QStringList{"a", "b"};
    QTest::newRow("blank before a tab stays in the field")
        << QStringLiteral("v=\"a \tb\";\n") << QStringList{QStringLiteral("a "), "b\";"};
}

void QuoteParseTest::splitsFields()
{
    QFETCH(QString, body);
    QFETCH(QStringList, fields);

    const StockQuote quote = parseQuote(body);
    QCOMPARE(quote.fields, fields);
    // Checking fieldCount against the list size ties the count to the stored fields.
    QCOMPARE(quote.fieldCount(), fields.size());
}

void QuoteParseTest::readsFieldsByPosition_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");

    // text() is expected to trim the blanks around the name while keeping the blank inside it;
    // number() of a name reads 0.
    QTest::newRow("name") << 0 << QStringLiteral("万 科Ａ") << 0.0;
    QTest::newRow("blanks around a number are trimmed") << 1 << QStringLiteral("10.5") << 10.5;
    QTest::newRow("empty field") << 2 << QString() << 0.0;
    QTest::newRow("unreadable number") << 3 << QStringLiteral("x1") << 0.0;
    // The closing quote and semicolon stay attached to the last field, so it does not read as a
    // number and gives 0.
    QTest::newRow("last field") << 4 << QStringLiteral("7\";") << 0.0;
    // Indexes past either end give an empty text and 0 rather than failing.
    QTest::newRow("past the end") << 5 << QString() << 0.0;
    QTest::newRow("negative index") << -1 << QString() << 0.0;
}

void QuoteParseTest::readsFieldsByPosition()
{
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(double, number);

    // The fields are: the name with blanks around it, 10.5 with blanks around it, an empty field,
    // x1, and 7 followed by the closing quote and semicolon.
    const StockQuote quote = parseQuote(QStringLiteral("v=\" 万 科Ａ , 10.5 ,,x1,7\";\n"));
    QCOMPARE(quote.fieldCount(), 5);
    QCOMPARE(quote.text(index), text);
    QCOMPARE(quote.number(index), number);
}

void QuoteParseTest::namedFieldsSitAtTheirPositions()
{
    // field i holds the number 1000 + i, so a wrong position shows as a wrong number
    QStringList values{QStringLiteral("名称")};
    // Adds 1001 to 1032 as fields 1 to 32, which with the name makes the 33 fields of a full
    // reply.
    for (int i = 1; i < 33; ++i)
        values << QString::number(1000 + i);
    const StockQuote quote = parseQuote(QStringLiteral("v=\"%1\";\n").arg(values.join(',')));
    QCOMPARE(quote.fieldCount(), 33);

    QCOMPARE(quote.name(), QStringLiteral("名称"));
    QCOMPARE(quote.open(), 1001.0);
    QCOMPARE(quote.prevClose(), 1002.0);
    QCOMPARE(quote.price(), 1003.0);
    QCOMPARE(quote.high(), 1004.0);
    QCOMPARE(quote.low(), 1005.0);
    QCOMPARE(quote.bid(), 1006.0);
    QCOMPARE(quote.ask(), 1007.0);
    QCOMPARE(quote.volume(), 1008.0);
    QCOMPARE(quote.turnover(), 1009.0);
    // For depth k the bid volume sits at field 8 + 2k and the bid price right after it; the ask
    // pair sits ten fields further on. For example k = 1 reads fields 10, 11, 20, 21 and k = 5
    // reads fields 18, 19, 28, 29.
    for (int k = 1; k <= 5; ++k) {
        QCOMPARE(quote.bidVolume(k), 1008.0 + 2 * k);
        QCOMPARE(quote.bidPrice(k), 1009.0 + 2 * k);
        QCOMPARE(quote.askVolume(k), 1018.0 + 2 * k);
        QCOMPARE(quote.askPrice(k), 1019.0 + 2 * k);
    }
}

void QuoteParseTest::nameWithoutControlCharacters_data()
{
    // the name as the reply carries it; codes 1 to 32 end a field, so only NUL, DEL
    // and the C1 controls can sit inside one
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");

    // The explicit length keeps the embedded NUL, which would otherwise end the u"" literal.
    QTest::newRow("NUL inside") << QString::fromUtf16(u"平\0安银行", 5)
                                << QStringLiteral("平安银行");
    QTest::newRow("NUL at the start")
        << QString::fromUtf16(u"\0平安银行", 5) << QStringLiteral("平安银行");
    // DEL (0x7f) and the C1 codes 0x85 and 0x9f are removed from the name without splitting it.
    QTest::newRow("DEL and C1") << QStringLiteral("平\x7f安\u0085银\u009f行")
                                << QStringLiteral("平安银行");
    QTest::newRow("blank inside stays") << QStringLiteral("万 科Ａ") << QStringLiteral("万 科Ａ");
    // Only the NUL is removed; the blank beside it is kept.
    QTest::newRow("NUL beside a blank")
        << QString::fromUtf16(u"万 \0科", 4) << QStringLiteral("万 科");
}

void QuoteParseTest::nameWithoutControlCharacters()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);

    const StockQuote quote =
        parseQuote(QStringLiteral("v=\"") + name + QStringLiteral(",10.5,9\";\n"));
    // The odd codes do not split the name, so the reply still has exactly three fields.
    QCOMPARE(quote.fieldCount(), 3);
    QCOMPARE(quote.name(), shown);
    QCOMPARE(quote.number(1), 10.5); // the fields after the name keep their positions
}

// Runs the slots without a GUI application; the moc include supplies the meta-object that Q_OBJECT
// needs.
QTEST_GUILESS_MAIN(QuoteParseTest)
#include "tst_quote_parse.moc"
