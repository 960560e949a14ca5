#pragma once

#include <QString>
#include <cstdint>

namespace market {

// splitmix64 finaliser: cheap, well spread, and the same on every platform and run
inline std::uint64_t mix(std::uint64_t z)
{
    z += 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

inline std::uint64_t codeHash(const QString &code)
{
    std::uint64_t h = 0xCBF29CE484222325ULL; // FNV-1a
    for (QChar c : code) {
        h ^= c.unicode();
        h *= 0x100000001B3ULL;
    }
    return h;
}

// what a hash draw is used for, so draws for different purposes are independent
enum Salt : std::uint64_t {
    Reference = 1,
    DailyShock,
    Gap,
    Liquidity,
    DayLiquidity,
    Minute,
    Auction,
    BookSide,
    BookVolume,
    BookOddLot,
    Script,
    Bounce,
    Dividend
};

inline std::uint64_t hashOf(std::uint64_t base, Salt salt, std::uint64_t k)
{
    return mix(base ^ mix((std::uint64_t(salt) << 56) ^ k));
}

inline std::int64_t draw(std::uint64_t base, Salt salt, std::uint64_t k, std::int64_t range)
{
    return std::int64_t(hashOf(base, salt, k) % std::uint64_t(range));
}

// The four 16-bit parts of a hash added up, less their mean: near normal around 0, with a
// standard deviation of 37837.
inline std::int64_t centredSum(std::uint64_t h)
{
    return std::int64_t(h & 0xFFFF) + std::int64_t((h >> 16) & 0xFFFF) +
           std::int64_t((h >> 32) & 0xFFFF) + std::int64_t(h >> 48) - std::int64_t{2} * 65535;
}

} // namespace market
