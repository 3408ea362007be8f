#pragma once
// The two ways the game writes numbers for the player. Both use "." as the decimal
// separator, whatever the device's settings.
//
// - ThousandsText(n), the counters' form: n below 1000 in decimal digits (a minus sign
//   for negative values, no grouping); otherwise n / 1000 computed in single
//   precision, taken to 7 significant digits, rounded half away from zero to at most
//   two decimals, trailing zeros and a bare separator dropped, then "k":
//   999 -> "999", 1000 -> "1k", 1005 -> "1.01k", 1234 -> "1.23k", 1999 -> "2k".
// - TwoDecimalsText(v), the upgrade values' form: v times 100 in double precision,
//   rounded halves to even, divided by 100, then written in the shortest form that
//   reads back as that value (no trailing zeros; "-0" is written "0"):
//   5 -> "5", 5.5 -> "5.5", 0.35f -> "0.35", 2.125 -> "2.12". Finite values only.
#include <string>

namespace engine {

std::string ThousandsText(int n);
std::string TwoDecimalsText(double value);

}  // namespace engine
