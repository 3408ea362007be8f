#pragma once
// The proofs drive the game's executable as a player's device would run it: started on
// a data folder, played by a route, stopped, killed and started again. They read only
// what the process prints and the files it leaves in its data folder.
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/TempFolder.h"

namespace proofs {

using Json = nlohmann::json;
namespace fs = std::filesystem;

inline const fs::path kAssets = GAME_ASSETS_DIR;
inline const fs::path kRoutes = kAssets / "routes";

struct GameRun {
  int exitCode = -1;  // the status, or -1 when killed
  bool killed = false;
  std::string log;    // all it printed (the game logs to stderr)
  double wallSeconds = 0;

  std::vector<std::string> Lines() const;
  // The end-of-run summary: the lines from "Player ended at" to before "Ran N frames".
  std::vector<std::string> Summary() const;
  // The summary line that starts with `prefix`, or "" when there is none.
  std::string SummaryLine(const std::string& prefix) const;
  // The printed lines that are warnings or errors.
  std::vector<std::string> Complaints() const;
  bool Printed(const std::string& text) const { return log.find(text) != std::string::npos; }
};

// Runs the executable with `--assets` and `--data-dir dataDir` before `args`. With
// `killAfter` it is sent SIGKILL that long after its start, if it still runs. A run is
// killed after `timeout` whatever happens (and reported as killed).
GameRun RunHotel(const fs::path& dataDir, const std::vector<std::string>& args,
            std::optional<std::chrono::duration<double>> killAfter = std::nullopt,
            std::chrono::duration<double> timeout = std::chrono::minutes(15));

// The bytes of every file in the folder, by name.
std::map<std::string, std::string> Files(const fs::path& folder);
void CopyFolder(const fs::path& from, const fs::path& to);
// Makes `folder` a routes folder that holds only the named routes of assets/routes/, so
// that a --route-dir run stops playing after those levels; returns it.
fs::path RoutesFolder(const fs::path& folder, const std::vector<std::string>& names);

// A save file read whole: its members with their texts parsed as JSON. Throws
// std::runtime_error naming the file and key when the file or a value is not JSON
// or not an object of texts.
Json ReadSave(const fs::path& file);
// Every "*.save" of the folder, by file name.
std::map<std::string, Json> ReadSaves(const fs::path& folder);

// What a player would call progress, as the saves hold it.
struct Progress {
  int level = 0;
  int available = 0;
  std::set<std::string> discovered;
  std::map<std::string, int> upgrades;  // kind -> level
  std::set<std::string> tutorials;      // passed sequences
  std::optional<int> money;

  // Whether nothing of `before` is lost: the level pair not lower and, on the same
  // level, no discovery forgotten; no upgrade lower; no passed sequence forgotten.
  bool Keeps(const Progress& before) const;
  std::string Text() const;
};
Progress ReadProgress(const fs::path& folder);

// The level number at the end of an upgrade level id ("MovementSpeed3" -> 3).
int UpgradeLevel(const std::string& id);
// The price in money of an upgrade level, from its data file under assets/; nothing
// when no data file has that id.
std::optional<int> UpgradePrice(const std::string& id);

// A number that follows `label` in `text`, as in "Money: 51" for label "Money: ".
std::optional<long long> NumberAfter(const std::string& text, const std::string& label);

}  // namespace proofs
