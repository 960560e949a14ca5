#pragma once

#include <QHash>
#include <QString>
#include <QVector>

#include <cstdint>

namespace yanlan {

// A security the lookup knows.
struct StockEntry
{
    enum class Kind { Stock, Index, Fund };
    QString code;     // as the quote service takes it: "sh600000"
    QString name;     // "浦发银行"
    QString initials; // the first letters of the usual reading: "PFYH"
    Kind kind = Kind::Stock;

    QString symbol() const { return code.mid(2); } // "600000"
};

// The securities a code field can find by code, by part of the name or by the pinyin initials
// of the name, and the lookup over them.
class StockDirectory
{
public:
    static constexpr int MaxMatches = 10;

    // The Shanghai and Shenzhen stocks, indices and funds the program ships.
    static const StockDirectory &bundled();

    // `initials` has one group a character of the name: a letter or digit, "?" for a character
    // of unknown reading, or in brackets the letters of several readings, the usual one first
    // ("PAY[HX]" for 平安银行). An empty or unreadable pattern leaves the name without initials.
    void add(StockEntry::Kind kind, const QString &code, const QString &name,
             const QString &initials);

    int size() const { return m_entries.size(); }
    const StockEntry &at(int index) const { return m_entries.at(index); }
    // The entry of a prefixed code ("sz000001"); null when unknown.
    const StockEntry *find(const QString &prefixedCode) const;

    // The best matches of what was typed, best first, at most `limit`. Ranking:
    //  1. the code itself: six digits or the prefixed code (sz before sh for the same digits,
    //     the order a six-digit code is resolved in);
    //  2. codes beginning with the digits typed ("60", "sh60");
    //  3. initials beginning with the letters typed, by the usual readings;
    //  4. the same by any reading of the name's characters ("PAYX" for 平安银行);
    //  5. names beginning with the text; 6. names containing it;
    //  7. initials containing the letters somewhere after the first character.
    // Within one rank: by code (digits, then sz before sh), in the ranks of names and initials
    // shorter names first.
    // Letters are matched without regard to case, full-width forms as ASCII.
    QVector<const StockEntry *> lookup(const QString &text, int limit = MaxMatches) const;

    // What a code field takes for the entry: the six digits when they lead to it (a
    // six-digit code is tried on Shenzhen first), the prefixed code otherwise (sh000001 上证指数
    // beside sz000001 平安银行).
    QString fieldCode(const StockEntry &entry) const;

private:
    struct Key
    {
        int firstMask = 0;        // into m_masks
        int maskCount = 0;        // characters with initials
        int order = 0;            // the digits as a number, twice, plus one for Shanghai
        bool asciiInName = false; // "万科A": the only names an ASCII text can be part of
        QString foldedName;       // for matching without regard to case
    };
    struct Query; // what was typed, prepared once for every entry
    static std::uint64_t bitOf(QChar c);
    bool initialsMatchAt(const Key &key, int at, const QVector<std::uint64_t> &query) const;
    // the rank of the entry at `index` for the query, or -1 when it does not match
    int rankOf(int index, const Query &query) const;

    QVector<StockEntry> m_entries;
    QVector<Key> m_keys;
    QVector<std::uint64_t> m_masks; // letters 0-25, digits 26-35: the readings of one character
    QHash<QString, int> m_byCode;
};

} // namespace yanlan
