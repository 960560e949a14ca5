#pragma once

// The exchanges' closures (休市安排), one row a closure as its notice lists it: first and last
// day (both included, weekends too), the holiday, and whether the row comes from the
// exchanges' own notice. Add the next year's rows each December when the Shanghai and Shenzhen
// exchanges publish them; TradingCalendar reads nothing else.

namespace yanlan {

struct ExchangeClosure
{
    int y1, m1, d1, y2, m2, d2;
    const char *holiday;
    bool confirmed;
};

// 2026: 《关于2026年部分节假日休市安排的通知》 of the Shanghai and Shenzhen exchanges, 22 Dec 2025.
// 2025 and the start of 2027: the State Council's holiday schedule for the year
// (国务院办公厅关于2025年/2027年部分节假日安排的通知), which the exchanges' notices follow;
// 2027 from 劳动节 on is not in the table yet.
// clang-format off
inline constexpr ExchangeClosure kExchangeClosures[] = {
    {2025,  1,  1, 2025,  1,  1, "元旦", false},
    {2025,  1, 28, 2025,  2,  4, "春节", false},
    {2025,  4,  4, 2025,  4,  6, "清明节", false},
    {2025,  5,  1, 2025,  5,  5, "劳动节", false},
    {2025,  5, 31, 2025,  6,  2, "端午节", false},
    {2025, 10,  1, 2025, 10,  8, "国庆节、中秋节", false},
    {2026,  1,  1, 2026,  1,  3, "元旦", true},
    {2026,  2, 15, 2026,  2, 23, "春节", true},
    {2026,  4,  4, 2026,  4,  6, "清明节", true},
    {2026,  5,  1, 2026,  5,  5, "劳动节", true},
    {2026,  6, 19, 2026,  6, 21, "端午节", true},
    {2026,  9, 25, 2026,  9, 27, "中秋节", true},
    {2026, 10,  1, 2026, 10,  7, "国庆节", true},
    {2027,  1,  1, 2027,  1,  3, "元旦", false},
    {2027,  2,  5, 2027,  2, 13, "春节", false},
    {2027,  4,  3, 2027,  4,  5, "清明节", false},
};
// clang-format on

} // namespace yanlan
