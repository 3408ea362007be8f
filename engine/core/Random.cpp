/*
 * Draws random numbers from one process-wide generator and ids from a second, so making ids does
 * not shift the number sequence. Seed restarts both, and the same seed with the same order of
 * calls repeats the results. Draws made directly through Generator advance the shared number
 * sequence too.
 */
#include "engine/core/Random.h"

#include <cmath>

namespace engine {
namespace {
// The id stream's seed differs from the game's, so the two sequences differ too.
std::mt19937 IdStream(std::uint32_t seed) {
  std::seed_seq sequence{seed, 0x1du};
  return std::mt19937(sequence);
}

struct State {
  std::uint32_t seed = 12345;
  std::mt19937 generator{12345};
  std::mt19937 ids = IdStream(12345);
};
State& S() {
  static State state;
  return state;
}
}  // namespace

void Random::Seed(std::uint32_t seed) {
  S().seed = seed;
  S().generator.seed(seed);
  S().ids = IdStream(seed);
}

std::uint32_t Random::CurrentSeed() { return S().seed; }
std::mt19937& Random::Generator() { return S().generator; }

float Random::Value() {
  // 24 random bits over [0, 2^24] inclusive of both ends.
  std::uniform_int_distribution<std::uint32_t> d(0, 1u << 24);
  // A float holds every integer up to 2^24 exactly, so neither conversion rounds.
  return static_cast<float>(d(Generator())) / static_cast<float>(1u << 24);
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

int Random::Range(int min, int max) {
  // An empty range returns min without drawing, leaving the sequence where it was.
  if (max <= min) return min;
  std::uniform_int_distribution<long long> d(min, static_cast<long long>(max) - 1);
  return static_cast<int>(d(Generator()));
}

int Random::Below(int bound) { return bound <= 0 ? 0 : Range(0, bound); }

Vector2 Random::InsideUnitCircle() {
  float angle = Range(0.0f, 2.0f * math::Pi);
  // The square root spreads points evenly over the area: half of them must lie beyond radius
  // 0.707.
  float radius = std::sqrt(Value());
  return {radius * std::cos(angle), radius * std::sin(angle)};
}

std::string Random::NewGuid() {
  static const char* hex = "0123456789abcdef";
  std::uniform_int_distribution<int> d(0, 15);
  std::string out;
  out.reserve(36);
  for (int i = 0; i < 32; ++i) {
    if (i == 8 || i == 12 || i == 16 || i == 20) out.push_back('-');
    int v = d(S().ids);
    // These digits mark a version 4 UUID. The draw is made even where its value is replaced; at
    // 16, a draw of 13 becomes 9.
    if (i == 12) v = 4;
    if (i == 16) v = 8 | (v & 3);
    out.push_back(hex[v]);
  }
  return out;
}

}  // namespace engine
