#pragma once
// A scripted route for a headless run: steps that the run plays as a player would
// (see RouteDriver.h).
//
// Text form: steps separated by ';' or line ends; '#' starts a comment to the end of
// its line; blanks around steps are ignored.
//   X,Z      walk to the world point (X, 0, Z)
//   X,Z:S    walk there, then rest the stick S seconds
//   tap:NAME tap the centre of the screen object named NAME
// Numbers must be finite, coordinates within +-kMaxCoordinate and rests from 0 to
// kMaxRestSeconds.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace app {

struct RouteStep {
  enum class Kind { Point, Tap };
  Kind kind = Kind::Point;
  float x = 0.0f;
  float z = 0.0f;
  double restSeconds = 0.0;
  std::string target;  // the screen object of a tap

  static RouteStep Point(float x, float z, double restSeconds = 0.0) {
    return {Kind::Point, x, z, restSeconds, {}};
  }
  static RouteStep Tap(std::string target) { return {Kind::Tap, 0.0f, 0.0f, 0.0, std::move(target)}; }

  std::string Text() const;  // the step as written
  bool operator==(const RouteStep&) const = default;
};

inline constexpr double kMaxCoordinate = 1e6;
inline constexpr double kMaxRestSeconds = 1e6;

// The steps, or nothing with `error` set (naming the step).
std::optional<std::vector<RouteStep>> ParseRoute(std::string_view text, std::string& error);

// A finite number filling the whole text, or nothing.
std::optional<double> ParseNumber(std::string_view text);

}  // namespace app
