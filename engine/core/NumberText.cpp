/*
 * Turns numbers into display text. ThousandsText rounds on decimal digit characters, so a half is
 * judged by the seven printed digits and not by the binary value behind them; TwoDecimalsText
 * rounds arithmetically.
 */
#include "engine/core/NumberText.h"

#include <fmt/format.h>

#include <string>

#include "engine/core/Math.h"

namespace engine {

std::string ThousandsText(int n) {
  if (n < 1000) return std::to_string(n);
  const float quotient = static_cast<float>(n) / 1000.0f;
  // d.dddddde+XX: the 7 significant digits of the single-precision value.
  const std::string scientific = fmt::format("{:.6e}", quotient);
  const std::size_t e = scientific.find('e');
  std::string digits = scientific.substr(0, 1) + scientific.substr(2, e - 2);
  int integerDigits = std::stoi(scientific.substr(e + 1)) + 1;  // the quotient is at least 1

  // For 1005 the digits are "1005000" with one integer digit, so three are kept: "100". The next
  // digit, 5, rounds that to "101", giving "1.01k".
  const std::size_t keep = std::min<std::size_t>(digits.size(), static_cast<std::size_t>(integerDigits) + 2);
  const bool roundUp = keep < digits.size() && digits[keep] >= '5';
  digits.resize(keep);
  if (roundUp) {
    int i = static_cast<int>(keep) - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    // Every kept digit was 9: 999999 keeps "99999", which becomes "100000" with four integer
    // digits, giving "1000k".
    if (i < 0) {
      digits.insert(digits.begin(), '1');
      ++integerDigits;
    } else {
      ++digits[i];
    }
  }
  const std::string integer = digits.substr(0, integerDigits);
  std::string fraction = digits.substr(integerDigits);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  return (fraction.empty() ? integer : integer + "." + fraction) + "k";
}

std::string TwoDecimalsText(double value) {
  double rounded = math::RoundHalfEven(value, 2);
  if (rounded == 0) rounded = 0;  // no "-0"
  return fmt::format("{}", rounded);
}

}  // namespace engine
