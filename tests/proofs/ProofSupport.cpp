/*
 * Starts the game as a child process, collects what it prints, and turns the saves it leaves into
 * values the tests can compare. RunHotel gives back a GameRun whose text queries all work on the
 * captured log, line by line. On the save side, ReadProgress goes through ReadSaves and ReadSave,
 * then picks its fields out of the parsed JSON with small lookup helpers that return null when the
 * expected shape is absent. Saves should be read after RunHotel returns, when the child has ended
 * and can write no more.
 */
#include "tests/proofs/ProofSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace proofs {
namespace {

// A file that can't be opened gives an empty string, which the JSON readers then treat as
// unparsable text.
std::string ReadWhole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The object of `type` (a "$type" containing it) anywhere in `value`, first in order.
const Json* FindTyped(const Json& value, const std::string& type) {
  // The type is matched as a substring, and an object is tested before its children, so the
  // outermost match wins. The result points into the searched value, which must outlive it.
  if (value.is_object()) {
    auto t = value.find("$type");
    if (t != value.end() && t->is_string() && t->get<std::string>().find(type) != std::string::npos) return &value;
  }
  // Iterating a JSON number or string yields that same value once, so without this check the
  // recursion would not end.
  if (value.is_structured())
    for (const Json& child : value)
      if (const Json* found = FindTyped(child, type)) return found;
  return nullptr;
}

// A stored list: {"$type": ..., "$values": [...]} or a bare array.
const Json* ListValues(const Json& value) {
  if (value.is_array()) return &value;
  if (value.is_object()) {
    auto values = value.find("$values");
    if (values != value.end() && values->is_array()) return &*values;
  }
  return nullptr;
}

const Json* Member(const std::map<std::string, Json>& saves, const std::string& file, const std::string& key) {
  auto save = saves.find(file);
  // The key is checked first because indexing a const JSON object with a missing key is undefined
  // rather than inserting one.
  if (save == saves.end() || !save->second.contains(key)) return nullptr;
  return &save->second[key];
}

}  // namespace

std::vector<std::string> GameRun::Lines() const {
  std::vector<std::string> lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> GameRun::Summary() const {
  std::vector<std::string> summary;
  // A "Ran " line ends the summary only once it has begun; an earlier one is passed over. A log
  // without the opening line gives an empty summary.
  bool in = false;
  for (const std::string& line : Lines()) {
    if (line.starts_with("Player ended at")) in = true;
    if (in && line.starts_with("Ran ")) break;
    if (in) summary.push_back(line);
  }
  return summary;
}

std::string GameRun::SummaryLine(const std::string& prefix) const {
  for (const std::string& line : Summary())
    if (line.starts_with(prefix)) return line;
  return {};
}

std::vector<std::string> GameRun::Complaints() const {
  std::vector<std::string> out;
  // Sanitizer reports carry their marker in the middle of a line, so those two texts are searched
  // for anywhere, while the game's own messages are matched at the start.
  for (const std::string& line : Lines())
    if (line.starts_with("Warning: ") || line.starts_with("Error: ") || line.find("Sanitizer") != std::string::npos ||
        line.find("runtime error:") != std::string::npos)
      out.push_back(line);
  return out;
}

GameRun RunHotel(const fs::path& dataDir, const std::vector<std::string>& args,
            std::optional<std::chrono::duration<double>> killAfter, std::chrono::duration<double> timeout) {
  std::vector<std::string> argv = {HOTEL_EXECUTABLE, "--assets", kAssets.string(), "--data-dir", dataDir.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  // These pointers refer to the strings in argv, which must not change or grow from here on. execv
  // needs the closing null.
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);

  // The log goes to a file beside the data folder, never into it.
  fs::path logFile = dataDir.parent_path() / (dataDir.filename().string() + ".log");
  GameRun run;
  auto start = std::chrono::steady_clock::now();
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  // The child sends both output streams to the log, then becomes the game. If execv fails, _exit
  // ends it without running the test process's exit handlers, and the caller sees exit code 127.
  if (pid == 0) {
    int fd = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      ::close(fd);
    }
    ::execv(cargv[0], cargv.data());
    ::_exit(127);
  }
  // The shorter limit wins: a killAfter of 2 s under a 15 minute timeout gives 2 s.
  std::chrono::duration<double> limit = killAfter ? std::min(*killAfter, timeout) : timeout;
  int status = 0;
  while (true) {
    // WNOHANG returns at once with 0 while the child still runs, which lets the loop check the
    // clock between polls.
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() - start >= limit) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The verdict comes from the wait status, not from having sent the signal: a game that exits
  // just before SIGKILL arrives still reports its own exit code.
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
    run.killed = true;
  } else if (WIFEXITED(status)) {
    run.exitCode = WEXITSTATUS(status);
  } else {
    // Follows the shell convention, so a crash by SIGSEGV (11) gives 139 and can't pass for a
    // clean exit.
    run.exitCode = 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  }
  run.log = ReadWhole(logFile);
  fs::remove(logFile);
  return run;
}

std::map<std::string, std::string> Files(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder))
    files[entry.path().filename().string()] = ReadWhole(entry.path());
  return files;
}

void CopyFolder(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  fs::copy(from, to, fs::copy_options::overwrite_existing);
}

fs::path RoutesFolder(const fs::path& folder, const std::vector<std::string>& names) {
  fs::create_directories(folder);
  // copy_file throws when the target already exists or the named route is missing, so the folder
  // must not already hold these routes.
  for (const std::string& name : names) fs::copy_file(kRoutes / (name + ".txt"), folder / (name + ".txt"));
  return folder;
}

Json ReadSave(const fs::path& file) {
  std::string name = file.filename().string();
  Json outer = Json::parse(ReadWhole(file), nullptr, false);
  if (outer.is_discarded() || !outer.is_object()) throw std::runtime_error(name + " is not a JSON object");
  Json parsed = Json::object();
  // Each value is itself JSON stored as text, hence the second parse: the text "[2,2]" becomes an
  // array of two numbers.
  for (auto& [key, value] : outer.items()) {
    if (!value.is_string()) throw std::runtime_error(name + ": \"" + key + "\" is not a text");
    Json inner = Json::parse(value.get<std::string>(), nullptr, false);
    if (inner.is_discarded()) throw std::runtime_error(name + ": \"" + key + "\" does not hold JSON");
    parsed[key] = std::move(inner);
  }
  return parsed;
}

std::map<std::string, Json> ReadSaves(const fs::path& folder) {
  std::map<std::string, Json> saves;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".save") saves[entry.path().filename().string()] = ReadSave(entry.path());
  return saves;
}

bool Progress::Keeps(const Progress& before) const {
  // Going from level 1 to 2 with no discoveries left therefore passes, while the upgrades and
  // tutorials below are compared in either case. Money is not compared.
  if (level != before.level) {
    // A level change deletes the level's saves; the pair itself only rises.
    if (level < before.level || available < before.available) return false;
  } else {
    if (available < before.available) return false;
    // std::includes needs both ranges sorted, which std::set guarantees.
    if (!std::includes(discovered.begin(), discovered.end(), before.discovered.begin(), before.discovered.end()))
      return false;
  }
  for (const auto& [kind, value] : before.upgrades) {
    auto now = upgrades.find(kind);
    if (now == upgrades.end() || now->second < value) return false;
  }
  return std::includes(tutorials.begin(), tutorials.end(), before.tutorials.begin(), before.tutorials.end());
}

std::string Progress::Text() const {
  std::ostringstream out;
  // Only the number of discoveries is printed, so equal texts don't prove equal discoveries.
  out << "level " << level << "/" << available << ", " << discovered.size() << " discovered, upgrades";
  for (const auto& [kind, value] : upgrades) out << " " << kind << "=" << value;
  out << ", tutorials";
  for (const std::string& t : tutorials) out << " " << t;
  out << ", money " << (money ? std::to_string(*money) : "none");
  return out.str();
}

Progress ReadProgress(const fs::path& folder) {
  std::map<std::string, Json> saves = ReadSaves(folder);
  // Whatever has no save keeps its default: level 0, empty sets, no money.
  Progress p;
  if (const Json* levels = Member(saves, "LevelsSavesAlias.save", "Levels"))
    if (const Json* pair = ListValues(*levels); pair && pair->size() == 2) {
      p.level = (*pair)[0].get<int>();
      p.available = (*pair)[1].get<int>();
    }
  if (const Json* found = Member(saves, "GameplaySavesAlias.save", "discoveredObjects"))
    if (const Json* ids = ListValues(*found))
      for (const Json& id : *ids) p.discovered.insert(id.get<std::string>());
  if (const Json* upgrades = Member(saves, "UpgradesSavesAlias.save", "Upgrades"); upgrades && upgrades->is_object())
    for (auto& [kind, id] : upgrades->items())
      if (kind != "$type" && id.is_string()) p.upgrades[kind] = UpgradeLevel(id.get<std::string>());
  // The lists under all keys are pooled into one set, so the order of passing is lost here.
  if (const auto save = saves.find("TutorialSavesAlias.save"); save != saves.end())
    for (auto& [key, value] : save->second.items())
      if (const Json* ids = ListValues(value))
        for (const Json& id : *ids)
          if (id.is_string()) p.tutorials.insert(id.get<std::string>());
  if (const Json* wallet = Member(saves, "InventorySavesAlias.save", "PlayerMoney"); wallet && wallet->contains("Money"))
    if (const Json* amount = FindTyped((*wallet)["Money"], "AmountAttribute"))
      p.money = (*amount)["_value"].get<int>();
  return p;
}

int UpgradeLevel(const std::string& id) {
  // For "MovementSpeed3" the last non-digit is at index 12, so the number is "3". An id without a
  // trailing number gives 0, and one made only of digits is used whole.
  std::size_t digits = id.find_last_not_of("0123456789");
  std::string number = digits == std::string::npos ? id : id.substr(digits + 1);
  return number.empty() ? 0 : std::stoi(number);
}

std::optional<int> UpgradePrice(const std::string& id) {
  static std::map<std::string, std::optional<int>> known;
  if (auto it = known.find(id); it != known.end()) return it->second;
  // The entry is created empty before the search, so an id that isn't found is remembered too and
  // the assets are not walked again for it.
  std::optional<int>& price = known[id];
  for (const auto& entry : fs::recursive_directory_iterator(kAssets)) {
    if (entry.path().extension() != ".json") continue;
    Json data = Json::parse(ReadWhole(entry.path()), nullptr, false);
    if (data.is_discarded() || !data.is_object() || data.value("$type", "").find("UpgradeData") == std::string::npos)
      continue;
    const Json* idAttribute = FindTyped(data, "IdAttribute");
    if (!idAttribute || idAttribute->value("_value", "") != id) continue;
    const Json* itemPrice = FindTyped(data, "ItemPrice");
    // A data file without a price counts as costing 0, which stays distinct from an unknown id.
    price = itemPrice ? itemPrice->value("_amount", 0) : 0;
    break;
  }
  return price;
}

std::optional<long long> NumberAfter(const std::string& text, const std::string& label) {
  std::size_t at = text.find(label);
  if (at == std::string::npos) return std::nullopt;
  try {
    // stoll stops at the first character that isn't part of the number, so "51 (counter" gives 51.
    // Text without a number, or one too large, throws and ends as nothing.
    return std::stoll(text.substr(at + label.size()));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace proofs
