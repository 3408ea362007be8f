/*
 * Implements text, index-list and random-point helpers; the random ones advance the engine's
 * shared source, so adding or reordering draws changes later results.
 */
#include "fundamentals/utilities/Extensions.h"

#include <numeric>
#include <regex>

namespace fundamentals::ExtensionMethods {

std::string ReplaceSpace(const std::string& input, const std::string& replacement) {
  static const std::regex removeSpace("\\s+");
  return std::regex_replace(input, removeSpace, replacement);
}

void Shuffle(std::vector<int>& list) { ListExtensions::Shuffle(list); }

std::vector<int> GenerateNumsArray(int count) {
  // A negative count must not reach the cast, where it would become a huge size.
  std::vector<int> nums(count > 0 ? static_cast<std::size_t>(count) : 0);
  std::iota(nums.begin(), nums.end(), 0);
  return nums;
}

std::vector<int> GenerateShuffledNumsArray(int count) {
  std::vector<int> nums = GenerateNumsArray(count);
  Shuffle(nums);
  return nums;
}

engine::Vector3 GetRandomPointInBounds(const engine::Bounds& bounds) {
  const engine::Vector3 half = bounds.size * 0.5f;
  // Separate statements fix the draw order, which function arguments would leave unspecified.
  float x = engine::Random::Range(-half.x, half.x);
  float y = engine::Random::Range(-half.y, half.y);
  float z = engine::Random::Range(-half.z, half.z);
  return {x, y, z};
}

}  // namespace fundamentals::ExtensionMethods
