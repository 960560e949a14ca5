#pragma once

#include <QString>

namespace yanlan {

// The usual cause of a failed quote request in the user's words: could not connect, timed
// out, an HTTP error status and so on. curlCode is libcurl's result (0 when the transfer
// itself went through), httpStatus the reply's status (0 when there was none).
QString transferFailureCause(int curlCode, long httpStatus, int timeoutSeconds);

// A reply that came whole but is not a quote.
QString malformedReplyCause();
// A reply whose figures cannot be true (a price of 1e308, "nan", a negative volume).
QString absurdFigureCause();

// What a failure message shows after its fixed text: the cause, a carriage return and the
// client's own message, which helps a support request.
QString quoteFailureDetail(const QString &cause, const QString &error);

} // namespace yanlan
