/*
 * Turns the argument list into GameOptions in a single loop. The parsing helpers report bad input
 * by throwing UsageError; ParseOptions puts the option's name before the message and returns exit
 * code 2. Route files and folders are read and parsed here too, so a mistake in one ends the parse
 * at once. Fields assigned before an error keep their new values.
 */
#include "app/Options.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include <fmt/format.h>

#include "app/RouteDriver.h"
#include "engine/runtime/World.h"

namespace app {
namespace {

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// from_chars skips no blanks and takes no plus sign. With limits 0 to 100, "200" and an empty text
// get the range message, while "12x" is read as 12, passes the range test and fails below because
// text is left over.
template <class T>
T ParseInteger(const std::string& text, T min, T max) {
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec == std::errc::result_out_of_range || (ec == std::errc() && (value < min || value > max)))
    throw UsageError(fmt::format("expected a whole number from {} to {}", min, max));
  if (ec != std::errc() || end != text.data() + text.size()) throw UsageError("expected a whole number");
  return value;
}

double ParseReal(const std::string& text, double min, double max) {
  std::optional<double> value = ParseNumber(text);
  if (!value) throw UsageError("expected a finite number");
  if (*value < min || *value > max) throw UsageError(fmt::format("expected a number from {:g} to {:g}", min, max));
  return *value;
}

// ParseRoute returns its error as text; as an exception it can be caught by callers that put a
// file name in front.
std::vector<RouteStep> ParseRouteText(const std::string& text) {
  std::string error;
  std::optional<std::vector<RouteStep>> steps = ParseRoute(text, error);
  if (!steps) throw UsageError(error);
  return std::move(*steps);
}

std::string ReadRouteFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw UsageError("cannot read " + path);
  // Far above any route a person writes.
  constexpr std::streamsize kMaxBytes = 1 << 20;
  // One byte more than the limit is asked for: getting it proves the file too large without
  // reading the rest.
  std::string text(static_cast<std::size_t>(kMaxBytes) + 1, '\0');
  in.read(text.data(), kMaxBytes + 1);
  // A file shorter than the buffer sets eofbit and failbit, which is normal here; badbit means a
  // read error.
  if (in.bad()) throw UsageError("cannot read " + path);
  if (in.gcount() > kMaxBytes) throw UsageError(path + " is larger than 1 MiB");
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

// Every "NAME.txt" of `dir`, by NAME.
std::map<std::string, std::vector<RouteStep>> ReadRouteDir(const std::string& dir) {
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  // Looks at this folder only, not below it, and for the exact ending ".txt". A failure to open or
  // to advance sets ec, which ends the loop and is reported after it.
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".txt") files.push_back(it->path());
  if (ec) throw UsageError("cannot read " + dir + ": " + ec.message());
  // Directory order is unspecified; sorting makes it predictable which of several bad files is
  // reported.
  std::sort(files.begin(), files.end());
  std::map<std::string, std::vector<RouteStep>> routes;
  for (const std::filesystem::path& file : files) {
    try {
      // "Level1.txt" is stored under "Level1", the form in which LevelWatch names a level's scene.
      routes[file.stem().string()] = ParseRouteText(ReadRouteFile(file.string()));
    } catch (const UsageError& e) {
      throw UsageError(file.string() + ": " + e.what());
    }
  }
  // RunGame takes an empty map as no level routes asked for, so a folder without routes is an
  // error here.
  if (routes.empty()) throw UsageError("no route (NAME.txt) in " + dir);
  return routes;
}

}  // namespace

void PrintHelp(std::ostream& out) {
  // The seconds limit is worked out at 60 frames a second here, but from WorldSettings::frameTime
  // in ParseOptions; the two agree only while a frame lasts 1/60 s.
  out << fmt::format(
      "Usage: hotel [options]\n"
      "  --assets DIR       the data files (default: ./assets)\n"
      "  --data-dir DIR     the persistent data folder for saves\n"
      "                     (default: $XDG_DATA_HOME/hotel or ~/.local/share/hotel)\n"
      "  --seed N           the seed of the run's random source (0 to 4294967295; default 12345)\n"
      "  --frames N         frames to simulate (0 to {0}; default 600)\n"
      "  --seconds S        simulated seconds to run instead of a frame count (0 to {1:g})\n"
      "  --next-level       raise the level and load the next one after the first load\n"
      "  --stick X,Y        hold the joystick at direction X,Y (each -1..1) from frame 10\n"
      "  --route STEPS      from frame 10, play steps separated by ';': X,Z walks the player to\n"
      "                     the world point (X, 0, Z) with the joystick (reached within {2:g}\n"
      "                     units), X,Z:S then rests the stick S seconds, tap:NAME taps the\n"
      "                     centre of the screen object NAME; not with --stick\n"
      "  --route-file FILE  the same steps from a file, one per line or ';'-separated,\n"
      "                     '#' starts a comment (routes under assets/routes/)\n"
      "  --route-dir DIR    each level, once loaded, plays DIR/NAME.txt from its start, NAME\n"
      "                     being the level's scene (Level1); not with --route or --stick\n"
      "  --help             this text\n"
      "Exit status: 0; 1 the game could not start; 2 a usage error; 3 a data file was refused.\n",
      INT_MAX, INT_MAX / 60.0, RouteDriver::kTolerance);
}

std::optional<int> ParseOptions(const std::vector<std::string>& args, GameOptions& options, std::ostream& out,
                                std::ostream& err) {
  bool routeGiven = false;
  bool routeDirGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the next argument whatever it looks like: after --assets, "--help" is a folder name.
    // It moves i, but arg stays bound to the option itself, so the message in the catch below
    // names the option.
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size()) throw UsageError("missing value");
      return args[++i];
    };
    try {
      if (arg == "--help" || arg == "-h") {
        PrintHelp(out);
        // Arguments after --help are not looked at, while an error before it has already returned.
        return kExitOk;
      } else if (arg == "--next-level") {
        options.nextLevel = true;
      } else if (arg == "--assets") {
        options.assets = value();
      } else if (arg == "--data-dir") {
        options.dataDir = value();
      } else if (arg == "--seed") {
        options.seed = ParseInteger<std::uint32_t>(value(), 0, UINT32_MAX);
      } else if (arg == "--frames") {
        // RunGame uses this only when --seconds is absent, whichever of the two comes first.
        options.frames = ParseInteger<int>(value(), 0, INT_MAX);
      } else if (arg == "--seconds") {
        // At most as many frames as --frames takes, at the game's frame time.
        options.seconds = ParseReal(value(), 0, INT_MAX * engine::WorldSettings{}.frameTime);
      } else if (arg == "--stick") {
        std::string text = value();
        std::size_t comma = text.find(',');
        if (comma == std::string::npos) throw UsageError("expected X,Y");
        // "0.5,-1" gives x 0.5 and y -1. A second comma stays in the y text and fails there, as a
        // blank does.
        float x = static_cast<float>(ParseReal(text.substr(0, comma), -1, 1));
        float y = static_cast<float>(ParseReal(text.substr(comma + 1), -1, 1));
        options.stick = std::make_pair(x, y);
      } else if (arg == "--route") {
        // --route and --route-file share this flag. Plain values such as --seed may be repeated,
        // and the last one counts.
        if (routeGiven) throw UsageError("only one --route or --route-file");
        options.route = ParseRouteText(value());
        routeGiven = true;
      } else if (arg == "--route-file") {
        if (routeGiven) throw UsageError("only one --route or --route-file");
        std::string path = value();
        try {
          options.route = ParseRouteText(ReadRouteFile(path));
        } catch (const UsageError& e) {
          throw UsageError(path + ": " + e.what());
        }
        routeGiven = true;
      } else if (arg == "--route-dir") {
        if (routeDirGiven) throw UsageError("only one --route-dir");
        options.levelRoutes = ReadRouteDir(value());
        routeDirGiven = true;
      } else {
        err << "Unknown option: " << arg << "\n";
        PrintHelp(err);
        return kExitUsage;
      }
    } catch (const UsageError& e) {
      err << "Bad value for " << arg << ": " << e.what() << "\n";
      return kExitUsage;
    }
  }
  // Checked after the loop, because the options may come in any order.
  if (routeGiven && options.stick) {
    err << "--route and --route-file cannot be used with --stick\n";
    return kExitUsage;
  }
  if (routeDirGiven && (routeGiven || options.stick)) {
    err << "--route-dir cannot be used with --route, --route-file or --stick\n";
    return kExitUsage;
  }
  return std::nullopt;
}

}  // namespace app
