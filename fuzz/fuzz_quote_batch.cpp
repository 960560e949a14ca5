// Raw bytes as the body of one reply to a request for several codes, through the splitter that
// cuts it into each code's reply and the reading that checks each one. Besides crashes and
// sanitizer reports it stops when a code is handed a quote that is not about it (a line naming
// another code, the name the stock list gives another security), when a code is lost or another
// added, and when a quote that was taken reads a figure that is not finite.
//
// Run it with scripts/fuzz.sh [SECONDS].

#include "FuzzRequire.h"
#include "common/Text.h"
#include "market/QuoteClient.h"
#include "market/QuoteReading.h"
#include "market/StockDirectory.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>

using namespace yanlan;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    FetchResult reply;
    reply.ok = true;
    reply.httpStatus = 200;
    reply.body = fromGbk(bytes);
    static const QStringList codes{QStringLiteral("sz000001"), QStringLiteral("sh600000"),
                                   QStringLiteral("sh601318"), QStringLiteral("sh000001")};
    // one memory for the whole run: a previous close seen in one input is known in the next
    static const QuoteSettings settings;

    const QVector<FetchResult> replies = readBatchReply(reply, codes, settings);
    require(replies.size() == codes.size(), "a code lost or added by the splitter");
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const FetchResult &one = replies.at(i);
        if (!one.ok) {
            require(!one.cause.isEmpty(), "a failed code without its cause");
            continue;
        }
        const QString named = codeOfQuoteLine(one.body);
        require(named.isEmpty() || named == codes.at(i), "a line about another code handed on");
        if (!one.checked)
            continue;
        // its own name, or one the list gives no security (renamed since the list was made)
        const StockEntry *entry = StockDirectory::bundled().find(codes.at(i));
        const QString name = comparableName(one.quote.name());
        require(entry && (name == comparableName(entry->name) || !listedUnder(name)),
                "a quote taken under another security's name");
        const QuoteReading again = readQuote(codes.at(i), one, settings.memory.get());
        require(again.found(), "a checked quote refused when read again");
        for (int field = 0; field <= one.quote.fieldCount(); ++field)
            require(std::isfinite(one.quote.number(field)), "a figure that is not finite");
    }
    return 0;
}
