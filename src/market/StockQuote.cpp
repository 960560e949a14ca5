#include "StockQuote.h"

#include "common/NumberFormat.h"
#include "common/Text.h"

namespace yanlan {

namespace {

// A ｜ in a field reads as a blank, as it always has: the reply's blanks were once protected by
// it while the fields were split. Blanks are content; only control characters separate fields.
constexpr QChar BlankStandIn(0xFF5C); // ｜

bool isSeparatorBlank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() < 32;
}

// Fields are ended by a comma or by a run of control characters (codes 1-31):
// - leading control characters are skipped;
// - a comma ends the current field, empty or not ("a,,b" has an empty middle field, and
//   "a," ends with an empty field); a run of control characters right after a comma is
//   skipped, so it belongs to the separator and not to the next field;
// - a run of control characters ends the current field, and a comma right after such a run
//   is part of the same separator: "a\t,b" and "a\t,\tb" are two fields, like "a,b";
// - a run of control characters at the end of the data adds nothing.
// A field is one run of other characters, so it is cut out in one piece.
QStringList splitFields(QStringView data)
{
    QStringList fields;
    fields.reserve(40);     // a full quote has 33
    bool fieldOpen = false; // started by content or by the comma before it
    const qsizetype n = data.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && isSeparatorBlank(data.at(i)))
            ++i;
    };
    skipBlanks();
    while (i < n) {
        const QChar c = data.at(i);
        if (c == QLatin1Char(',')) {
            ++i;
            fields << QString(); // nothing since the last separator: an empty field
            fieldOpen = true;
            skipBlanks();
        } else if (isSeparatorBlank(c)) {
            skipBlanks();
            if (i < n && data.at(i) == QLatin1Char(',')) {
                ++i;
                fieldOpen = true;
                skipBlanks();
            }
        } else {
            const qsizetype start = i;
            while (i < n && data.at(i) != QLatin1Char(',') && !isSeparatorBlank(data.at(i)))
                ++i;
            fields << data.mid(start, i - start).toString();
            fieldOpen = false;
            // what ends the run ends the field: a comma opens the next one
            if (i < n && data.at(i) == QLatin1Char(',')) {
                ++i;
                fieldOpen = true;
                skipBlanks();
            } else {
                skipBlanks();
                if (i < n && data.at(i) == QLatin1Char(',')) {
                    ++i;
                    fieldOpen = true;
                    skipBlanks();
                }
            }
        }
    }
    if (fieldOpen)
        fields << QString();
    return fields;
}

} // namespace

QString StockQuote::text(int index) const
{
    if (index < 0 || index >= fields.size())
        return {};
    return trimText(fields.at(index));
}

QString StockQuote::name() const
{
    return trimText(withoutControlCharacters(text(NameField)));
}

double StockQuote::number(int index) const
{
    return textToNumber(text(index));
}

bool isSuspended(const StockQuote &quote)
{
    // the last field keeps the reply's closing `";` after it
    return quote.text(StockQuote::StatusField).startsWith(QLatin1String("03")) ||
           !(quote.price() > 0);
}

StockQuote parseQuote(const QString &body)
{
    // 1-based position of the first double quote, 0 when there is none
    const qsizetype quotePosition = body.indexOf(QLatin1Char('"')) + 1;
    const qsizetype length = std::max<qsizetype>(0, body.size() - quotePosition - 1);

    StockQuote quote;
    quote.fields = splitFields(QStringView(body).mid(quotePosition, length));
    for (QString &field : quote.fields) {
        if (field.contains(BlankStandIn))
            field.replace(BlankStandIn, QLatin1Char(' '));
    }
    return quote;
}

} // namespace yanlan
