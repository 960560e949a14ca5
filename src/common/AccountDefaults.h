#pragma once

namespace yanlan {

// What an account starts with: the capital of each account of a fresh ledger and of
// one reinitialised, and the costs an account trading by the rules pays until it is
// given rates of its own.
inline constexpr int InitialCapital = 100000;
inline constexpr double DefaultCommissionRate = 0.025; // per cent of the amount
inline constexpr double DefaultMinCommission = 5;      // yuan per order

} // namespace yanlan
