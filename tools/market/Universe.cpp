#include "Universe.h"

#include "Hash.h"

#include <QFile>
#include <cmath>

namespace market {

QString quoteStyleName(const QString &name)
{
    QString out = name;
    if (out.size() == 2 || out.size() == 3)
        out.insert(1, QLatin1Char(' '));
    for (QChar &c : out) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(char16_t(0xFF21 + (c.unicode() - u'A')));
    }
    return out;
}

namespace {

QByteArray readResource(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("embedded list %1 missing: %2").arg(path, file.errorString());
        return {};
    }
    return file.readAll();
}

// "3400.00" or "4.012" → thousandths; -1 when it is not such a number
std::int64_t thousandths(const QByteArray &text)
{
    const qsizetype dot = text.indexOf('.');
    const QByteArray whole = dot < 0 ? text : text.left(dot);
    QByteArray fraction = dot < 0 ? QByteArray() : text.mid(dot + 1);
    if (whole.isEmpty() || fraction.size() > 3)
        return -1;
    fraction = fraction.leftJustified(3, '0');
    bool okWhole = false, okFraction = false;
    const std::int64_t w = whole.toLongLong(&okWhole);
    const std::int64_t f = fraction.toLongLong(&okFraction);
    return okWhole && okFraction && w >= 0 && f >= 0 ? w * 1000 + f : -1;
}

} // namespace

bool Universe::load(QString *error)
{
    const QByteArray funds = readResource(QStringLiteral(":/market/funds-and-indices.csv"), error);
    if (funds.isEmpty())
        return false;
    const QByteArray stocks = readResource(QStringLiteral(":/market/a-share-list.csv"), error);
    if (stocks.isEmpty())
        return false;
    return loadCsv(funds, stocks, error);
}

bool Universe::loadCsv(const QByteArray &fundsAndIndices, const QByteArray &stocks, QString *error)
{
    m_securities.clear();
    m_byCode.clear();
    return loadFundsAndIndices(fundsAndIndices, error) && loadStocks(stocks, error);
}

bool Universe::loadFundsAndIndices(const QByteArray &csv, QString *error)
{
    const QList<QByteArray> lines = csv.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) { // line 0 is the header
        const QByteArray line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        const QList<QByteArray> cols = line.split(',');
        const QString code = cols.size() == 4 ? QString::fromLatin1(cols.at(0)) : QString();
        const std::int64_t reference = cols.size() == 4 ? thousandths(cols.at(3)) : -1;
        const bool index = cols.size() == 4 && cols.at(2) == "index";
        const bool fund = cols.size() == 4 && cols.at(2) == "fund";
        if (code.size() != 8 ||
            !(code.startsWith(QLatin1String("sh")) || code.startsWith(QLatin1String("sz"))) ||
            reference <= 0 || !(index || fund)) {
            *error =
                QStringLiteral("funds and indices line %1 is not code,name,index|fund,reference")
                    .arg(i + 1);
            return false;
        }
        Security s;
        s.code = code;
        s.name = QString::fromUtf8(cols.at(1));
        s.kind = index ? Kind::Index : Kind::Fund;
        s.tick = index ? 10 : 1;
        s.bandPercent = 10;
        s.reference = reference;
        add(std::move(s));
    }
    return true;
}

bool Universe::loadStocks(const QByteArray &csv, QString *error)
{
    const QList<QByteArray> lines = csv.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) { // line 0 is the header
        const QByteArray line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        const QList<QByteArray> cols = line.split(',');
        if (cols.size() < 3) {
            *error =
                QStringLiteral("stock list line %1 has %2 columns").arg(i + 1).arg(cols.size());
            return false;
        }
        const QByteArray &tsCode = cols.at(0);
        QString prefix;
        if (tsCode.endsWith(".SH"))
            prefix = QStringLiteral("sh");
        else if (tsCode.endsWith(".SZ"))
            prefix = QStringLiteral("sz");
        else
            continue; // Beijing listings are not quoted
        const QString symbol = QString::fromLatin1(cols.at(1));
        if (symbol.size() != 6) {
            *error = QStringLiteral("stock list line %1: bad symbol %2").arg(i + 1).arg(symbol);
            return false;
        }
        Security s;
        s.code = prefix + symbol;
        s.name = QString::fromUtf8(cols.at(2));
        // ChiNext (300, 301) and STAR (688, 689) move up to 20 % a day
        const QString board = symbol.left(3);
        const bool wide = (prefix == QLatin1String("sz") &&
                           (board == QLatin1String("300") || board == QLatin1String("301"))) ||
                          (prefix == QLatin1String("sh") &&
                           (board == QLatin1String("688") || board == QLatin1String("689")));
        s.bandPercent = wide ? 20 : 10;
        // a level between 3.00 and 80.00 yuan, evenly spread on a log scale, on the cent
        const double u = double(mix(codeHash(s.code) ^ Reference) >> 11) / double(1ULL << 53);
        s.reference = std::llround(300.0 * std::exp(u * std::log(8000.0 / 300.0))) * 10;
        add(std::move(s));
    }
    return true;
}

void Universe::add(Security s)
{
    if (m_byCode.contains(s.code))
        return;
    s.quoteName = s.kind == Kind::Stock ? quoteStyleName(s.name) : s.name;
    m_byCode.insert(s.code, qsizetype(m_securities.size()));
    m_securities.push_back(std::move(s));
}

const Security *Universe::find(const QString &code) const
{
    const auto it = m_byCode.constFind(code);
    return it == m_byCode.constEnd() ? nullptr : &m_securities[size_t(*it)];
}

} // namespace market
