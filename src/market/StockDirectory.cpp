#include "StockDirectory.h"

#include "BundledDirectory.h"
#include "common/Text.h"

#include <algorithm>
#include <utility>

namespace yanlan {

namespace {

constexpr std::uint64_t AnyLetter = (std::uint64_t(1) << 26) - 1;

enum Rank : int {
    ExactCode,
    CodePrefix,
    UsualInitialsPrefix,
    AnyInitialsPrefix,
    NamePrefix,
    NameContains,
    InitialsContain,
};

bool isDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(),
                                          [](QChar c) { return c.isDigit() && c < u'\x80'; });
}

bool isLettersAndDigits(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    });
}

StockEntry::Kind kindOf(char kind)
{
    switch (kind) {
    case 'I': return StockEntry::Kind::Index;
    case 'F': return StockEntry::Kind::Fund;
    default: return StockEntry::Kind::Stock;
    }
}

} // namespace

const StockDirectory &StockDirectory::bundled()
{
    static const StockDirectory directory = [] {
        StockDirectory built;
        for (int i = 0; i < bundledDirectoryRowCount; ++i) {
            const BundledDirectoryRow &row = bundledDirectoryRows[i];
            built.add(kindOf(row.kind), QString::fromLatin1(row.code), QString::fromUtf8(row.name),
                      QString::fromLatin1(row.initials));
        }
        return built;
    }();
    return directory;
}

std::uint64_t StockDirectory::bitOf(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'A' && u <= u'Z')
        return std::uint64_t(1) << (u - u'A');
    if (u >= u'a' && u <= u'z')
        return std::uint64_t(1) << (u - u'a');
    if (u >= u'0' && u <= u'9')
        return std::uint64_t(1) << (26 + u - u'0');
    return 0;
}

void StockDirectory::add(StockEntry::Kind kind, const QString &code, const QString &name,
                         const QString &initials)
{
    StockEntry entry{code.toLower(), name, QString(), kind};
    Key key;
    key.firstMask = m_masks.size();
    const QString symbol = entry.symbol();
    key.order =
        (isDigits(symbol) ? symbol.toInt() : 0) * 2 + (entry.code.startsWith(u"sh") ? 1 : 0);
    key.asciiInName =
        std::any_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x80; });
    key.foldedName = name.toCaseFolded();

    QVector<std::uint64_t> masks;
    bool readable = true;
    for (qsizetype i = 0; i < initials.size() && readable; ++i) {
        const QChar c = initials.at(i);
        if (c == u'?') {
            masks.append(AnyLetter);
            entry.initials.append(c);
        } else if (c == u'[') {
            const qsizetype close = initials.indexOf(u']', i);
            std::uint64_t mask = 0;
            for (qsizetype k = i + 1; k < close; ++k)
                mask |= bitOf(initials.at(k));
            readable = close > i + 1 && mask != 0;
            if (readable) {
                masks.append(mask);
                entry.initials.append(initials.at(i + 1).toUpper());
            }
            i = close;
        } else {
            readable = bitOf(c) != 0;
            masks.append(bitOf(c));
            entry.initials.append(c.toUpper());
        }
    }
    if (!readable) {
        masks.clear();
        entry.initials.clear();
    }
    m_masks += masks;
    key.maskCount = masks.size();
    m_byCode.insert(entry.code, m_entries.size());
    m_entries.append(entry);
    m_keys.append(key);
}

const StockEntry *StockDirectory::find(const QString &prefixedCode) const
{
    const auto it = m_byCode.constFind(prefixedCode.toLower());
    return it == m_byCode.cend() ? nullptr : &m_entries.at(*it);
}

bool StockDirectory::initialsMatchAt(const Key &key, int at,
                                     const QVector<std::uint64_t> &query) const
{
    if (at + query.size() > key.maskCount)
        return false;
    const std::uint64_t *masks = m_masks.constData() + key.firstMask + at;
    for (qsizetype i = 0; i < query.size(); ++i) {
        if (!(masks[i] & query.at(i)))
            return false;
    }
    return true;
}

struct StockDirectory::Query
{
    QString typed;  // trimmed, full-width letters and digits as ASCII
    QString folded; // for names, without regard to case
    QString lower;  // for prefixed codes
    QString upper;  // for the usual initials
    bool asciiTyped = false;
    bool digits = false;
    bool prefixed = false;          // "sh6", "SZ000001": a code with its market
    QVector<std::uint64_t> letters; // for initials by any reading; empty when not all letters
};

// inlined into the loop of lookup(): a call for each of the 5,000 entries showed in the
// keystroke benchmark
[[gnu::always_inline]] inline int StockDirectory::rankOf(int index, const Query &query) const
{
    const StockEntry &entry = m_entries.at(index);
    const Key &key = m_keys.at(index);
    if (query.digits) {
        const QStringView symbol = QStringView(entry.code).mid(2);
        if (symbol == query.typed)
            return ExactCode;
        if (symbol.startsWith(query.typed))
            return CodePrefix;
    } else if (query.prefixed) {
        if (entry.code == query.lower)
            return ExactCode;
        if (entry.code.startsWith(query.lower))
            return CodePrefix;
    }
    if (!query.letters.isEmpty()) {
        if (entry.initials.startsWith(query.upper))
            return UsualInitialsPrefix;
        if (initialsMatchAt(key, 0, query.letters))
            return AnyInitialsPrefix;
    }
    if (key.asciiInName || !query.asciiTyped) {
        const qsizetype at = key.foldedName.indexOf(query.folded);
        if (at == 0)
            return NamePrefix;
        if (at > 0)
            return NameContains;
    }
    if (!query.letters.isEmpty()) {
        for (int at = 1; at + query.letters.size() <= key.maskCount; ++at) {
            if (initialsMatchAt(key, at, query.letters))
                return InitialsContain;
        }
    }
    return -1;
}

QVector<const StockEntry *> StockDirectory::lookup(const QString &text, int limit) const
{
    auto isAscii = [](const QString &s) {
        return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x80; });
    };
    Query query;
    // full-width letters and digits as ASCII
    query.typed = trimText(isAscii(text) ? text : text.normalized(QString::NormalizationForm_KC));
    if (query.typed.isEmpty() || limit <= 0)
        return {};
    const QString &typed = query.typed;
    query.folded = typed.toCaseFolded();
    query.asciiTyped = isAscii(typed);
    query.lower = typed.toLower();
    query.upper = asciiUpper(typed);
    query.digits = isDigits(typed);
    // "sh" alone is taken as letters
    query.prefixed = (query.lower.startsWith(u"sh") || query.lower.startsWith(u"sz")) &&
                     isDigits(QStringView(typed).mid(2));
    if (isLettersAndDigits(typed)) {
        for (QChar c : typed)
            query.letters.append(bitOf(c));
    }

    QVector<std::pair<std::uint64_t, int>> found;
    found.reserve(m_entries.size());
    for (int i = 0; i < m_entries.size(); ++i) {
        const int rank = rankOf(i, query);
        if (rank < 0)
            continue;
        // codes are listed in code order, names shortest first
        const std::uint64_t length =
            rank <= CodePrefix ? 0 : std::min<qsizetype>(m_entries.at(i).name.size(), 255);
        found.append(
            {(std::uint64_t(rank) << 56) | (length << 40) | std::uint64_t(m_keys.at(i).order), i});
    }

    const qsizetype kept = std::min<qsizetype>(limit, found.size());
    std::partial_sort(found.begin(), found.begin() + kept, found.end());
    QVector<const StockEntry *> best;
    best.reserve(kept);
    for (qsizetype i = 0; i < kept; ++i)
        best.append(&m_entries.at(found.at(i).second));
    return best;
}

QString StockDirectory::fieldCode(const StockEntry &entry) const
{
    if (entry.code.startsWith(u"sh") && find(QStringLiteral("sz") + entry.symbol()))
        return entry.code;
    if (entry.code.startsWith(u"sh") || entry.code.startsWith(u"sz"))
        return entry.symbol();
    return entry.code;
}

} // namespace yanlan
