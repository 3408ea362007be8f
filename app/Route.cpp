/*
 * Reads route text into steps and writes a step back as text. ParseRoute cuts the text into lines,
 * drops comments, splits at semicolons and hands each trimmed piece to ParseStep, which reads its
 * numbers through ParseNumber. The first bad piece ends the parse with an error and no steps.
 */
#include "app/Route.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

namespace app {
namespace {

std::string_view Trim(std::string_view text) {
  // The carriage return counts as a blank, so files with CRLF line ends parse the same way.
  std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

std::optional<RouteStep> ParseStep(std::string_view text, std::string& error) {
  RouteStep step;
  // Tested first, since the prefix holds a colon that would otherwise be taken for the start of a
  // rest.
  if (text.starts_with("tap:")) {
    step.kind = RouteStep::Kind::Tap;
    step.target = std::string(Trim(text.substr(4)));
    if (step.target.empty()) {
      error = "a tap names no screen object";
      return std::nullopt;
    }
    return step;
  }
  std::string_view point = text;
  std::size_t colon = text.find(':');
  if (colon != std::string_view::npos) {
    point = text.substr(0, colon);
    std::optional<double> rest = ParseNumber(Trim(text.substr(colon + 1)));
    if (!rest || *rest < 0 || *rest > kMaxRestSeconds) {
      error = fmt::format("the rest must be a number of seconds from 0 to {:g}", kMaxRestSeconds);
      return std::nullopt;
    }
    step.restSeconds = *rest;
  }
  std::size_t comma = point.find(',');
  if (comma == std::string_view::npos) {
    error = "expected X,Z, X,Z:S or tap:NAME";
    return std::nullopt;
  }
  std::optional<double> x = ParseNumber(Trim(point.substr(0, comma)));
  std::optional<double> z = ParseNumber(Trim(point.substr(comma + 1)));
  if (!x || !z || std::fabs(*x) > kMaxCoordinate || std::fabs(*z) > kMaxCoordinate) {
    error = fmt::format("the coordinates must be numbers from -{0:g} to {0:g}", kMaxCoordinate);
    return std::nullopt;
  }
  step.x = static_cast<float>(*x);
  step.z = static_cast<float>(*z);
  return step;
}

}  // namespace

std::string RouteStep::Text() const {
  if (kind == Kind::Tap) return "tap:" + target;
  // {:g} keeps six significant digits: 12.34567 is shown as 12.3457.
  if (restSeconds > 0) return fmt::format("{:g},{:g}:{:g}", x, z, restSeconds);
  return fmt::format("{:g},{:g}", x, z);
}

std::optional<double> ParseNumber(std::string_view text) {
  // from_chars itself accepts a minus sign but no plus sign.
  if (text.starts_with('+')) text.remove_prefix(1);
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that does not fit, so "12x" leaves text over and is
  // refused. It also reads "inf" and "nan", hence the last test.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::optional<std::vector<RouteStep>> ParseRoute(std::string_view text, std::string& error) {
  std::vector<RouteStep> steps;
  std::size_t lineNumber = 0;
  while (!text.empty() || lineNumber == 0) {
    ++lineNumber;
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Without a '#', find gives npos and the whole line is kept. Cutting before the split keeps a
    // semicolon inside a comment from starting a step.
    line = line.substr(0, line.find('#'));
    while (true) {
      std::size_t semicolon = line.find(';');
      std::string_view piece = Trim(line.substr(0, semicolon));
      // Blank pieces are skipped, so "1,2;;" holds one step.
      if (!piece.empty()) {
        std::string why;
        std::optional<RouteStep> step = ParseStep(piece, why);
        if (!step) {
          constexpr std::size_t kShown = 60;
          std::string shown(piece.substr(0, kShown));
          if (piece.size() > kShown) shown += "...";
          error = fmt::format("line {}: \"{}\": {}", lineNumber, shown, why);
          return std::nullopt;
        }
        steps.push_back(std::move(*step));
      }
      if (semicolon == std::string_view::npos) break;
      line = line.substr(semicolon + 1);
    }
  }
  if (steps.empty()) {
    error = "the route has no step";
    return std::nullopt;
  }
  return steps;
}

}  // namespace app
