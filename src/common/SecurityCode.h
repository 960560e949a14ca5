#pragma once

#include <QString>

namespace yanlan {

// A code the quote service can be asked about: an exchange prefix and six digits, "sh600000" or
// "sz000001" (lower case). Anything else (a code of no exchange, an empty one, thousands of
// characters from a damaged ledger) is never put into a request.
bool isQuotableCode(const QString &prefixedCode);

// The code as a message may show it: at most 20 characters, without control characters.
QString shownCode(const QString &code);

} // namespace yanlan
