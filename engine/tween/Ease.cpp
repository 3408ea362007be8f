/*
 * Turns the elapsed share of a tween into eased progress with one closed formula per preset. The
 * power curves share small helpers: an Out form is its In form mirrored as 1 - f(1 - t), and an
 * InOut form squeezes both into half the time each through InOut.
 */
#include "engine/tween/Ease.h"

#include <cmath>

namespace engine {
namespace {
constexpr float kHalfPi = 1.57079632679f;
constexpr float kPi = 3.14159265359f;

// The halves meet at 0.5: with Quad, t = 0.25 gives 0.25 * 0.5 = 0.125, and t = 0.75 gives 1 -
// 0.125 = 0.875.
float InOut(float t, float (*in)(float)) { return t < 0.5f ? in(2 * t) * 0.5f : 1 - in(2 - 2 * t) * 0.5f; }
float Quad(float t) { return t * t; }
float Cubic(float t) { return t * t * t; }
float Quart(float t) { return t * t * t * t; }
}  // namespace

float ApplyEase(Ease ease, float t) {
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1 - std::cos(t * kHalfPi);
    case Ease::OutSine:
      return std::sin(t * kHalfPi);
    case Ease::InOutSine:
      return -0.5f * (std::cos(kPi * t) - 1);
    case Ease::InQuad:
      return Quad(t);
    case Ease::OutQuad:
      return 1 - Quad(1 - t);
    case Ease::InOutQuad:
      return InOut(t, Quad);
    case Ease::InCubic:
      return Cubic(t);
    case Ease::OutCubic:
      return 1 - Cubic(1 - t);
    case Ease::InOutCubic:
      return InOut(t, Cubic);
    case Ease::InQuart:
      return Quart(t);
    case Ease::OutQuart:
      return 1 - Quart(1 - t);
    case Ease::InOutQuart:
      return InOut(t, Quart);
  }
  return t;
}

}  // namespace engine
