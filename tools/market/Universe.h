#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace market {

// What --pin holds a security to, for tests and demos that need a sealed limit or a suspension.
enum class Pin { None, LimitUp, LimitDown, Suspended };

enum class Kind { Stock, Fund, Index };

struct Security
{
    QString code;      // prefixed code as asked in /list=, e.g. "sz000001"
    QString name;      // short name exactly as in the list, e.g. "万科A"
    QString quoteName; // name as the quote line shows it, e.g. "万 科Ａ"
    Kind kind = Kind::Stock;
    std::int64_t tick = 10;     // price step in thousandths (0.01 for stocks and indices)
    int bandPercent = 10;       // daily price limit either side of the previous close
    std::int64_t reference = 0; // level the walk wanders around, in thousandths

    bool isIndex() const { return kind == Kind::Index; }
    // decimals of a price: 3 for a fund, 2 otherwise
    int decimals() const { return tick == 1 ? 3 : 2; }
};

// Quote-style name: names shorter than four characters get one blank after the first
// character, and ASCII capitals become full-width capitals (A → Ａ, U+FF21).
QString quoteStyleName(const QString &name);

class Universe
{
public:
    // Reads the embedded lists; false with a message when they cannot be used.
    bool load(QString *error);
    // Reads the indices and funds (code,name,kind,reference) and then a stock list in the
    // ts_code,symbol,name,... layout, both as CSV text.
    bool loadCsv(const QByteArray &fundsAndIndices, const QByteArray &stocks, QString *error);

    const Security *find(const QString &code) const;
    const std::vector<Security> &all() const { return m_securities; }

private:
    bool loadFundsAndIndices(const QByteArray &csv, QString *error);
    bool loadStocks(const QByteArray &csv, QString *error);
    void add(Security s);

    std::vector<Security> m_securities;
    QHash<QString, qsizetype> m_byCode;
};

} // namespace market
