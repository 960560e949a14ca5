#pragma once

#include "market/StockQuote.h"

#include <QStringList>

namespace yanlan {

// Captions of the 20 quote fields a trade page shows, in order.
QStringList quoteFieldCaptions();

// The 20 quote-field texts of a quote.
QStringList quoteFieldTexts(const StockQuote &quote);

} // namespace yanlan
