#include "QuoteReading.h"

#include "StockDirectory.h"
#include "TransferFailure.h"
#include "common/Text.h"

#include <cmath>

namespace yanlan {

namespace {

// Two previous closes of one security differ by less than half of the smallest tick (0.001).
constexpr double SamePrevClose = 0.0005;

QuoteReading failed(const QString &cause, const QString &error)
{
    QuoteReading reading;
    reading.problem = {cause, error};
    return reading;
}

// The mark in front of a name that the exchanges add and take away (special treatment, ex-date,
// the first days of trading); the longest first, so that *ST goes whole.
QStringView leadingMark(QStringView name)
{
    static const QLatin1String Marks[] = {
        QLatin1String("S*ST"), QLatin1String("*ST"), QLatin1String("SST"), QLatin1String("ST"),
        QLatin1String("XD"),   QLatin1String("XR"),  QLatin1String("DR"),  QLatin1String("N"),
        QLatin1String("C"),    QLatin1String("S"),   QLatin1String("G"),
    };
    for (const QLatin1String &mark : Marks) {
        // a mark is followed by the name itself, never by another ASCII letter of a word
        if (name.size() > mark.size() && name.startsWith(mark) &&
            name.at(mark.size()).unicode() > 0x7F)
            return name.first(mark.size());
    }
    return {};
}

} // namespace

const StockEntry *listedUnder(const QString &comparable)
{
    static const QHash<QString, int> byName = [] {
        const StockDirectory &directory = StockDirectory::bundled();
        QHash<QString, int> names;
        names.reserve(directory.size());
        for (int i = 0; i < directory.size(); ++i)
            names.insert(comparableName(directory.at(i).name), i);
        return names;
    }();
    const auto found = byName.constFind(comparable);
    return found == byName.cend() ? nullptr : &StockDirectory::bundled().at(*found);
}

namespace {

// The problem of a quote that is not about askedCode, or none.
QuoteProblem identityProblem(const QString &askedCode, const QString &body, const StockQuote &quote,
                             QuoteMemory *memory)
{
    const QString named = codeOfQuoteLine(body);
    if (!named.isEmpty() && named != askedCode)
        return {mismatchedQuoteCause(),
                QStringLiteral("asked for %1, the reply is about %2").arg(askedCode, named)};
    const QString name = comparableName(quote.name());
    const StockEntry *entry = StockDirectory::bundled().find(askedCode);
    if (!(entry && name == comparableName(entry->name))) {
        // a name the list gives another security: the line is about that one
        if (const StockEntry *other = listedUnder(name))
            return {mismatchedQuoteCause(),
                    QStringLiteral("the quote of %1 names %2, the stock list's name of %3")
                        .arg(askedCode, other->name, other->code)};
    }
    const QString date = quote.text(StockQuote::DateField);
    double known = 0;
    if (memory && memory->knownPrevClose(askedCode, date, &known) &&
        std::fabs(known - quote.prevClose()) >= SamePrevClose)
        return {mismatchedQuoteCause(),
                QStringLiteral("the quote of %1 on %2 has a previous close of %3, earlier ones %4")
                    .arg(askedCode, date)
                    .arg(quote.prevClose(), 0, 'f', 3)
                    .arg(known, 0, 'f', 3)};
    return {};
}

} // namespace

bool QuoteMemory::knownPrevClose(const QString &prefixedCode, const QString &date,
                                 double *prevClose) const
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_known.constFind(prefixedCode);
    if (found == m_known.cend() || found->date != date)
        return false;
    *prevClose = found->prevClose;
    return true;
}

void QuoteMemory::remember(const QString &prefixedCode, const QString &date, double prevClose)
{
    const std::lock_guard lock(m_mutex);
    m_known.insert(prefixedCode, Known{date, prevClose});
}

std::shared_ptr<QuoteMemory> newQuoteMemory()
{
    return std::make_shared<QuoteMemory>();
}

QString mismatchedQuoteCause()
{
    return QStringLiteral("行情与所询证券不符");
}

QString missingFromReplyCause()
{
    return QStringLiteral("行情回复缺少该证券");
}

QString comparableName(const QString &name)
{
    const QString readable = asciiUpper(readableName(name));
    QStringView rest(readable);
    for (QStringView mark = leadingMark(rest); !mark.isEmpty(); mark = leadingMark(rest))
        rest = rest.mid(mark.size());
    static const QLatin1String ClassMarks[] = {QLatin1String("-UW"), QLatin1String("-U"),
                                               QLatin1String("-W")};
    for (const QLatin1String &mark : ClassMarks) {
        if (rest.size() > mark.size() && rest.endsWith(mark)) {
            rest.chop(mark.size());
            break;
        }
    }
    return rest.toString();
}

QString codeOfQuoteLine(QStringView line)
{
    static const QLatin1String Tag("hq_str_");
    const qsizetype tag = line.indexOf(Tag);
    if (tag < 0)
        return {};
    const qsizetype from = tag + Tag.size();
    const qsizetype equals = line.indexOf(QLatin1Char('='), from);
    if (equals <= from)
        return {};
    return line.mid(from, equals - from).trimmed().toString().toLower();
}

QuoteReading readQuote(const QString &askedCode, const FetchResult &reply, QuoteMemory *memory)
{
    if (!reply.ok)
        return failed(reply.cause, reply.error);
    if (reply.checked) {
        QuoteReading reading;
        reading.status = QuoteReading::Status::Found;
        reading.quote = reply.quote;
        return reading;
    }
    if (isNotFoundBody(reply.body)) {
        QuoteReading reading;
        reading.status = QuoteReading::Status::NotFound;
        return reading;
    }
    StockQuote quote = parseQuote(reply.body);
    if (const QuoteProblem problem = checkParsedQuote(reply.body, quote); !problem.isNone())
        return failed(problem.cause, problem.error);
    const QString code = trimText(askedCode).toLower();
    if (const QuoteProblem problem = identityProblem(code, reply.body, quote, memory);
        !problem.isNone())
        return failed(problem.cause, problem.error);
    if (memory)
        memory->remember(code, quote.text(StockQuote::DateField), quote.prevClose());
    QuoteReading reading;
    reading.status = QuoteReading::Status::Found;
    reading.quote = std::move(quote);
    return reading;
}

} // namespace yanlan
