#include "QuoteClient.h"

#include "CurlTransfer.h"
#include "QuoteReading.h"
#include "StockQuote.h"
#include "TransferFailure.h"
#include "common/Text.h"
#include "common/Waiting.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace yanlan {

namespace {

constexpr double LargestPrice = 1e6;   // yuan a share, or points of an index
constexpr double LargestVolume = 1e15; // shares, or yuan of turnover

bool isVolumeField(int field)
{
    // the book alternates volume and price from field 10 on, volumes at the even ones
    return field == StockQuote::VolumeField || field == StockQuote::TurnoverField ||
           (field >= StockQuote::bidVolumeField(1) && field % 2 == 0);
}

// The text without the blanks and control characters around it, as trimText cuts them.
QStringView trimmedView(QStringView text)
{
    while (!text.isEmpty() && text.front().unicode() <= 32)
        text = text.mid(1);
    while (!text.isEmpty() && text.back().unicode() <= 32)
        text.chop(1);
    return text;
}

// Reads the figures every quote is made of, digits with at most one decimal point between
// digits ("12.34"), without QString::toDouble's general machinery; the same value it would
// give. False for any other form, which toDouble then reads.
bool readPlainDecimal(QStringView text, double *value)
{
    constexpr qsizetype MaxPlainLength = 24;
    if (text.isEmpty() || text.size() > MaxPlainLength)
        return false;
    char digits[MaxPlainLength];
    bool point = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'.' && !point && i > 0 && i + 1 < text.size()) {
            point = true;
        } else if (c < u'0' || c > u'9') {
            return false;
        }
        digits[i] = static_cast<char>(c);
    }
    const auto [end, error] = std::from_chars(digits, digits + text.size(), *value);
    return error == std::errc() && end == digits + text.size();
}

// The first figure that cannot be true, or an empty text.
QString absurdFigure(const StockQuote &quote)
{
    const int last = std::min(quote.fieldCount(), FullQuoteFields);
    for (int field = StockQuote::OpenField; field < last; ++field) {
        const QStringView text = trimmedView(quote.fields.at(field));
        if (text.isEmpty())
            continue; // a missing figure reads as 0
        double value = 0;
        bool ok = readPlainDecimal(text, &value);
        if (!ok)
            value = text.toDouble(&ok);
        const double largest = isVolumeField(field) ? LargestVolume : LargestPrice;
        if (!ok || !std::isfinite(value) || value < 0 || value > largest)
            return QStringLiteral("absurd quote figure: field %1 is %2")
                .arg(field)
                .arg(withoutControlCharacters(text.toString()).left(40));
    }
    return {};
}

} // namespace

QuoteClient::QuoteClient(const QuoteSettings &settings) : m_settings(settings)
{
    detail::initCurlOnce();
    m_session = std::make_unique<detail::CurlSession>();
}

QuoteClient::~QuoteClient() = default;

FetchResult QuoteClient::fetch(const QString &prefixedCode)
{
    ++m_requestCount;
    if (!m_session->usable())
        return detail::CurlSession::unavailable(m_settings);
    m_session->transfer().prepare(m_session->handle(), m_settings, prefixedCode);
    // the screen keeps being painted while the reply is awaited
    return m_session->run([] {
        whileWaiting();
        return true;
    });
}

QString FetchResult::detail() const
{
    return quoteFailureDetail(cause, error);
}

QString LookupResult::detail() const
{
    return quoteFailureDetail(cause, error);
}

bool isNotFoundBody(const QString &body)
{
    return body.contains(QLatin1String("=\"\""));
}

QuoteProblem checkQuoteBody(const QString &body, int minimumFields)
{
    return checkParsedQuote(body, parseQuote(body), minimumFields);
}

QuoteProblem checkParsedQuote(const QString &body, const StockQuote &quote, int minimumFields)
{
    if (!body.contains(QLatin1Char('"')))
        return {malformedReplyCause(), QStringLiteral("malformed quote reply: no double quote")};
    if (quote.fieldCount() < minimumFields)
        return {malformedReplyCause(),
                QStringLiteral("malformed quote reply: %1 fields").arg(quote.fieldCount())};
    const QString absurd = absurdFigure(quote);
    if (!absurd.isEmpty())
        return {absurdFigureCause(), absurd};
    return {};
}

QString quoteBodyProblem(const QString &body)
{
    return checkQuoteBody(body).error;
}

LookupResult lookupQuote(const QuoteSettings &settings, const QString &code)
{
    const QString trimmed = trimText(code);
    QuoteClient client(settings);
    LookupResult result;

    // a code with its market ("sh000001", the index beside sz000001) is asked as it is
    static const QRegularExpression withMarket(QStringLiteral("^(sh|sz)[0-9]{6}$"),
                                               QRegularExpression::CaseInsensitiveOption);
    QStringList candidates;
    if (withMarket.match(trimmed).hasMatch())
        candidates << trimmed.toLower();
    else
        candidates << QStringLiteral("sz") + trimmed << QStringLiteral("sh") + trimmed;

    FetchResult reply;
    for (const QString &candidate : std::as_const(candidates)) {
        result.prefixedCode = candidate;
        reply = client.fetch(result.prefixedCode);
        result.requests = client.requestCount();
        if (!reply.ok) {
            result.status = LookupResult::Status::ReadFailed;
            result.error = reply.error;
            result.cause = reply.cause;
            return result;
        }
        if (!isNotFoundBody(reply.body))
            break;
    }
    result.body = reply.body;
    if (isNotFoundBody(reply.body)) {
        result.status = LookupResult::Status::NotFound;
        return result;
    }

    const QuoteReading reading = readQuote(result.prefixedCode, reply, settings.memory.get());
    if (!reading.found()) {
        result.status = LookupResult::Status::ReadFailed;
        result.error = reading.problem.error;
        result.cause = reading.problem.cause;
        return result;
    }
    result.status = LookupResult::Status::Found;
    return result;
}

} // namespace yanlan
