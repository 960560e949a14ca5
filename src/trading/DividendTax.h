#pragma once

#include "common/AccountCode.h"
#include "storage/Ledger.h"

#include <QDate>
#include <QString>

namespace yanlan {

// The rate of the tax on a dividend by how long the share was held up to its sale
// (差别化红利税): a month or less 20 %, up to a year 10 %, longer none.
double dividendTaxRate(const QDate &bought, const QDate &sold);

// The tax a sale of `quantity` shares on `saleDay` pays on the cash dividends those shares
// received, to the cent. The shares sold are taken first in, first out from the account's
// buys, after its earlier sales; a lot's dividends are those of the record dates it was held
// on, and bonus shares join the lots in proportion. Reads the journal and tDividend; nothing
// to read when the security paid the account no dividend. False with the engine's message.
bool dividendTaxOnSale(Ledger &ledger, AccountCode account, const QString &prefixedCode,
                       qint64 quantity, const QDate &saleDay, double *tax, QString *error);

// Records the tax of the sale whose journal row was inserted last (tDividendTax).
QString dividendTaxInsertStatement(double tax);

} // namespace yanlan
