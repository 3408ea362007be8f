/*
 * Keeps a table of texts per alias in memory and writes it out whole to the alias's file. A save
 * runs from SaveKeyData through AdoptFileTable, which merges the file in while the alias has no
 * complete table, to SerializeKeys and the write. A lookup reads, parses and converts the file
 * only while the alias has no table. Damage found on the way goes to SetAside, whose outcome
 * decides whether later saves may replace the file. _unreadFiles and _unreplaceable carry these
 * states between calls, and DeleteSaves clears both for its alias.
 */
#include "frame/saves/SavesManager.h"

#include <exception>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/io/PersistentFiles.h"
#include "frame/saves/FileManager.h"

namespace frame {
namespace {

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

void SavesManager::Table::Set(const std::string& key, std::string value) {
  // The size before the append is the position the new entry will take: with two entries stored, a
  // new key maps to 2 and lands in entries_[2]. A known key keeps its old position.
  auto [found, added] = index_.try_emplace(key, entries_.size());
  if (added) {
    entries_.emplace_back(key, std::move(value));
    members_.emplace_back();
  } else {
    entries_[found->second].second = std::move(value);
    // An empty member marks the text as stale, so the next Serialize builds it from the new value.
    members_[found->second].clear();
  }
}

std::string SavesManager::Table::Serialize() {
  // The same bytes as the whole object dumped at once: members as the library writes
  // them, in order, between braces and commas.
  std::size_t bytes = 2 + entries_.size();
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (members_[i].empty()) {
      const auto& [key, value] = entries_[i];
      // Assigned only once whole, so a value that fails is tried again next time.
      std::string member = engine::DumpJson(engine::Json(key));
      member += ':';
      member += engine::DumpJson(engine::Json(value));
      members_[i] = std::move(member);
    }
    bytes += members_[i].size();
  }
  std::string text;
  // The count covers two braces, one comma per entry and the members. A single entry "a" with
  // value "1" makes a member of 7 bytes, so 10 are reserved and 9 written, as the first member
  // takes no comma.
  text.reserve(bytes);
  text += '{';
  for (std::size_t i = 0; i < members_.size(); ++i) {
    if (i > 0) text += ',';
    text += members_[i];
  }
  text += '}';
  return text;
}

void SavesManager::Construct(engine::di::Named<"savesConfig", engine::Ref<SavesConfig>> savesConfig,
                             engine::di::IObjectResolver& resolver) {
  _saveManagerConfig = savesConfig.Value();
  // The converters come from the configuration object, not from the container, so their
  // dependencies are injected here. Null list entries are skipped.
  if (SavesConfig* config = _saveManagerConfig.Get())
    for (const auto& converter : config->SavesConverters())
      if (converter) resolver.Inject(static_cast<engine::Trackable&>(*converter));
}

void SavesManager::Initialize() {
  // What a kill during a save left: the file itself is whole (old or new).
  std::vector<std::string> removed;
  std::string error;
  bool ok = engine::io::RemoveStaleTemporaries(removed, error);
  for (const std::string& name : removed)
    engine::Log::Info("Removed {0}, left by an interrupted save", name);
  if (!ok) engine::Log::Info("Failed to remove stale temporary files with exception {0}", error);
}

bool SavesManager::SaveKeyData(const Alias& alias, const std::string& key, const std::string& serializedData) {
  if (!_keysData.contains(alias.type) || _unreadFiles.contains(alias.type)) {
    if (!AdoptFileTable(alias)) {
      _keysData[alias.type].Set(key, serializedData);
      // The line above has just created a table, if there was none, that lacks the file's keys.
      // Without this mark the next save would take it for complete and overwrite the file, losing
      // those keys.
      _unreadFiles.insert(alias.type);
      engine::Log::Error("{0} exists but cannot be read, so it is not replaced; the value of \"{1}\" is kept for this run",
                         alias.fileName, key);
      return false;
    }
  }
  _keysData[alias.type].Set(key, serializedData);
  if (_unreplaceable.contains(alias.type)) {
    // Damaged, and no copy of it exists: replacing it would lose what may still be
    // recovered from it.
    if (_unreplaceableReported.insert(alias.type).second)
      engine::Log::Error("{0} is damaged and no copy of it could be kept, so it is not replaced in this run; "
                         "its values are kept in memory only",
                         alias.fileName);
    return false;
  }
  bool serialized = false;
  std::string text = SerializeKeys(alias, serialized);
  // After a failed write the value stays in the table, so the next save that succeeds writes it
  // too.
  if (!serialized || !FileManager::WriteToFile(alias.fileName, text)) return false;
  engine::Log::Info(alias.fileName + " saved successful.");
  return true;
}

std::string SavesManager::LoadKeyData(const Alias& alias, const std::string& key) {
  auto found = _keysData.find(alias.type);
  if (found == _keysData.end()) {
    std::string text;
    if (!FileManager::LoadFromFile(alias.fileName, text)) return {};
    Table table;
    // Leaving before the insert keeps the alias without a table, so a later save still goes
    // through AdoptFileTable and looks at the file.
    if (DeserializeKeys(alias, text, table) == ReadResult::Nothing) return {};
    // Once, as the table comes in: converters return values already in the current
    // form unchanged, and every value saved later is in that form.
    ConvertTable(alias, table);
    found = _keysData.insert_or_assign(alias.type, std::move(table)).first;
  }
  const std::string* value = found->second.Find(key);
  return value ? *value : std::string();
}

void SavesManager::DeleteSaves(const Alias& alias) {
  // Emptied even when never loaded: otherwise the next save would take the keys of a
  // file that could not be deleted as its starting point.
  _keysData[alias.type].clear();
  // If the mark stayed, the next save would merge the file again and bring back keys that a failed
  // deletion left there.
  _unreadFiles.erase(alias.type);
  // The owner gives up the file's values: a new file may be written.
  _unreplaceable.erase(alias.type);
  if (FileManager::DeleteFile(alias.fileName)) engine::Log::Info(alias.fileName + " deleted.");
}

bool SavesManager::AdoptFileTable(const Alias& alias) {
  Table table;
  if (FileManager::Contains(alias.fileName)) {
    std::string text;
    if (!FileManager::LoadFromFile(alias.fileName, text)) return false;
    DeserializeKeys(alias, text, table);
    ConvertTable(alias, table);
  }
  // Values saved in this run are newer than the file's.
  for (const auto& [key, value] : _keysData[alias.type]) table.Set(key, value);
  // Replaced only now, because the loop reads the old table. With a=1, b=2 in the file and b=3,
  // c=4 in memory, the result is a=1, b=3, c=4, in that order.
  _keysData[alias.type] = std::move(table);
  _unreadFiles.erase(alias.type);
  return true;
}

void SavesManager::ConvertTable(const Alias& alias, Table& table) {
  SavesConfig* config = _saveManagerConfig.Get();
  if (!config) return;
  std::vector<SavesConverter*> converters;
  for (const auto& converter : config->SavesConverters())
    if (converter && converter->AliasType() == alias.type) converters.push_back(converter.get());
  if (converters.empty()) return;
  Table converted;
  for (const auto& [key, value] : table) {
    std::string text = value;
    for (SavesConverter* converter : converters) {
      try {
        // Each converter receives the result of the one before. If one throws, the text keeps its
        // last result and the next converter still runs.
        text = converter->Convert(text);
      } catch (const std::exception& e) {
        engine::Log::Error("{0}: the value of \"{1}\" could not be converted, it is kept as stored: {2}",
                           alias.fileName, key, e.what());
      }
    }
    converted.Set(key, std::move(text));
  }
  table = std::move(converted);
}

std::string SavesManager::SerializeKeys(const Alias& alias, bool& ok) {
  try {
    std::string text = _keysData[alias.type].Serialize();
    ok = true;
    return text;
  } catch (const engine::SerializationError& e) {
    engine::Log::Error("{0} is not saved: {1}", alias.fileName, e.what());
    ok = false;
    return {};
  }
}

SavesManager::ReadResult SavesManager::DeserializeKeys(const Alias& alias, const std::string& input, Table& table) {
  table.clear();
  if (IsBlank(input)) return ReadResult::Nothing;
  engine::Json json;
  try {
    json = engine::ParseJson(input, alias.fileName);
  } catch (const engine::SerializationError& e) {
    // Nothing in it is readable: starting empty loses nothing once the copy is kept.
    ReportDamagedFile(alias, e.what());
    // Table rather than Nothing makes LoadKeyData keep the empty table, so later lookups do not
    // parse and report the same file again.
    return ReadResult::Table;
  }
  if (json.is_null()) return ReadResult::Nothing;
  if (!json.is_object()) {
    ReportDamagedFile(alias, "expected a JSON object");
    return ReadResult::Table;
  }
  std::string unreadable;
  for (auto it = json.begin(); it != json.end(); ++it) {
    // From {"a":"1","b":2} the table gets a, while b is only named in the damage report; one bad
    // member does not cost the others.
    if (it.value().is_string())
      table.Set(it.key(), it.value().get<std::string>());
    else
      unreadable += (unreadable.empty() ? "\"" : ", \"") + it.key() + "\"";
  }
  if (!unreadable.empty())
    ReportDamagedFile(alias, "the values of " + engine::QuoteShort(unreadable, 200) + " are not texts");
  return ReadResult::Table;
}

void SavesManager::ReportDamagedFile(const Alias& alias, const std::string& reason) {
  std::string copy = SetAside(alias);
  engine::Log::Error("{0} is damaged ({1}); {2}; its readable values are used", alias.fileName, reason, copy);
}

void SavesManager::ReportDamagedValue(const Alias& alias, const std::string& key, const std::string& reason) {
  std::string copy = SetAside(alias);
  engine::Log::Error("{0}: the value of \"{1}\" is damaged ({2}); {3}; the default is used", alias.fileName, key,
                     reason, copy);
}

std::string SavesManager::SetAside(const Alias& alias) {
  if (auto done = _setAside.find(alias.type); done != _setAside.end()) return done->second;
  std::string note;
  std::string error;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string name =
        attempt == 0 ? alias.fileName + ".damaged" : fmt::format("{}.damaged.{}", alias.fileName, attempt);
    if (engine::io::Exists(name)) continue;
    if (engine::io::CopyToNew(alias.fileName, name, error))
      note = "a copy is kept as " + name;
    else
      note = "no copy could be kept (" + error + ")";
    // Only the first free name is tried: a copy that fails there is not attempted under another
    // name.
    break;
  }
  if (note.empty()) note = "no copy could be kept (too many earlier copies)";
  // The opening words of the note are the test for success. Rewording the message above without
  // changing this check would mark a copied file as one that must not be replaced.
  if (!note.starts_with("a copy")) {
    _unreplaceable.insert(alias.type);
    note += ", so the file is not replaced";
  }
  _setAside[alias.type] = note;
  return note;
}

}  // namespace frame
