#pragma once

#include <QString>

#include <optional>

namespace yanlan {

// The side of an order or of a row of the trade journal.
enum class TradeSide { Buy, Sell };

// The digit the trade journal (tJXC.flag) records a side with: 1 a buy, 2 a sell.
constexpr int journalFlag(TradeSide side)
{
    return side == TradeSide::Buy ? 1 : 2;
}

// The same digit as statement text, "1" or "2".
inline QString journalFlagText(TradeSide side)
{
    return QString::number(journalFlag(side));
}

// The side a journal flag stands for; none for any other value.
constexpr std::optional<TradeSide> tradeSideOfJournalFlag(qint64 flag)
{
    if (flag == journalFlag(TradeSide::Buy))
        return TradeSide::Buy;
    if (flag == journalFlag(TradeSide::Sell))
        return TradeSide::Sell;
    return std::nullopt;
}

} // namespace yanlan
