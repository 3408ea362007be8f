#pragma once
// The one seeded random source of a run. Its seed is a setting (--seed); the same
// seed gives the same sequence, so a headless run is repeatable. Unique ids come from
// a stream of their own, seeded with it: making an id (a new item stack, a request)
// never shifts the game's other draws.
#include <cstdint>
#include <random>
#include <string>

#include "engine/core/Math.h"

namespace engine {

class Random {
 public:
  static void Seed(std::uint32_t seed);
  static std::uint32_t CurrentSeed();

  // Uniform float in the closed range [min, max] (the order of the two may be swapped).
  static float Range(float min, float max);
  // Uniform integer in [min, max); min when the range is empty.
  static int Range(int min, int max);
  // Uniform integer in [0, bound); 0 for a bound of 0 or less.
  static int Below(int bound);
  static float Value();  // [0, 1]
  static Vector2 InsideUnitCircle();
  // 36 characters, lower-case hexadecimal, hyphenated (8-4-4-4-12), version 4 layout;
  // drawn from the id stream.
  static std::string NewGuid();

  static std::mt19937& Generator();
};

}  // namespace engine
