#pragma once

#include "QuoteClient.h"
#include "StockQuote.h"

#include <QHash>
#include <QString>

#include <mutex>

namespace yanlan {

// The previous close each security had today, as its quotes gave it: a later quote of the same
// code and date that says otherwise is about another security. Shared by every copy of one
// QuoteSettings (the feed, the lookups and the valuation of one program), safe from any thread.
class QuoteMemory
{
public:
    // The previous close known for the code on that quote date; false when none is.
    bool knownPrevClose(const QString &prefixedCode, const QString &date, double *prevClose) const;
    void remember(const QString &prefixedCode, const QString &date, double prevClose);

private:
    struct Known
    {
        QString date;
        double prevClose = 0;
    };
    mutable std::mutex m_mutex;
    QHash<QString, Known> m_known;
};

// What a reply about one code comes to: a quote that can be shown, valued and traded on, a
// code the service does not know, or a problem (the cause in the user's words and the client's
// own message).
struct QuoteReading
{
    enum class Status { Found, NotFound, Failed };
    Status status = Status::Failed;
    StockQuote quote;     // when found
    QuoteProblem problem; // when failed
    bool found() const { return status == Status::Found; }
};

// The one way a fetched reply becomes a quote. The reply must have come, name a security, be a
// full quote whose figures can be true (checkParsedQuote), and be about the security that was
// asked: the code its line names (when it names one) is `askedCode`; its name, once the feed's
// padding and the exchanges' prefixes (ST, *ST, XD, XR, DR, N, C, ...) are set aside, is the
// stock list's name for that code, or at least no other security's (a security renamed since
// the list was made keeps its quotes); and its previous close agrees with the one already
// known for that code on the quote's date (which it then becomes, in `memory`; without one, as
// for a reply read once already, that check is left out).
QuoteReading readQuote(const QString &askedCode, const FetchResult &reply, QuoteMemory *memory);

// The cause of a quote that is about another security than the one asked.
QString mismatchedQuoteCause();
// The cause of a code a reply for several codes left out.
QString missingFromReplyCause();

// A security's name as the check compares it: readable (no padding, ASCII letters), upper-case,
// without the exchanges' marks in front (ST, *ST, S*ST, SST, XD, XR, DR, N, C, S, G) and the
// share-class marks behind (-U, -W, -UW).
QString comparableName(const QString &name);

struct StockEntry;
// The security of the stock list whose name this is, compared as comparableName gives it; null
// when the list has none of that name.
const StockEntry *listedUnder(const QString &comparable);

// "var hq_str_sz000001=...": the code a line names, lower case; empty for a line of any other
// form.
QString codeOfQuoteLine(QStringView line);

} // namespace yanlan
