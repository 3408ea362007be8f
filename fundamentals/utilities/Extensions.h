#pragma once
// Small stateless functions on vectors, layer masks, texts and lists. The shuffles and
// random points draw from the run's one seeded source (engine::Random), so a run is
// repeatable and successive shuffles differ.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Random.h"

namespace fundamentals {

namespace Vector3Extensions {
inline engine::Vector3 ExcludeX(const engine::Vector3& v) { return {0, v.y, v.z}; }
inline engine::Vector3 ExcludeY(const engine::Vector3& v) { return {v.x, 0, v.z}; }
inline engine::Vector3 ExcludeZ(const engine::Vector3& v) { return {v.x, v.y, 0}; }
// A viewport point measured from the viewport's centre.
inline engine::Vector3 ViewportCenter(const engine::Vector3& v) { return {v.x - 0.5f, v.y - 0.5f, 0}; }
}  // namespace Vector3Extensions

namespace LayerMaskExtension {
// Whether the layer's bit is set; only the low five bits of `layer` count (32 is 0).
inline bool Contains(int mask, int layer) {
  const unsigned bits = static_cast<unsigned>(mask);
  return (bits | (1u << (layer & 31))) == bits;
}
}  // namespace LayerMaskExtension

namespace ListExtensions {
// Fisher-Yates from the end.
template <class T>
void Shuffle(std::vector<T>& list) {
  int n = static_cast<int>(list.size());
  while (n > 1) {
    int k = engine::Random::Below(n);
    --n;
    using std::swap;
    swap(list[static_cast<std::size_t>(k)], list[static_cast<std::size_t>(n)]);
  }
}
}  // namespace ListExtensions

namespace ExtensionMethods {
// Every run of white space replaced by `replacement`.
std::string ReplaceSpace(const std::string& input, const std::string& replacement);
void Shuffle(std::vector<int>& list);
// [0, 1, ..., count - 1]; empty for a count of 0 or less.
std::vector<int> GenerateNumsArray(int count);
std::vector<int> GenerateShuffledNumsArray(int count);
// A point of a box of the bounds' size centred on the origin (the centre does not
// enter), drawn x, then y, then z.
engine::Vector3 GetRandomPointInBounds(const engine::Bounds& bounds);
}  // namespace ExtensionMethods

}  // namespace fundamentals
