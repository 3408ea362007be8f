#pragma once
// The save store: keyed texts in one table per save alias, each table in one file of
// the persistent data folder ("<alias>.save": one JSON object, a member per key whose
// value is a JSON string holding the stored text, members in table order).
//
// Promises:
// - A table is read from its file on first use and the whole file is rewritten on
//   every save. A missing file, or one whose text is nothing (empty or null), gives the
//   empty text, and a lookup tries the file again next time.
// - The first save of an alias starts from its file's table, so the keys stored by
//   earlier runs are kept; only a missing or empty file starts empty. A file that
//   exists but cannot be read is never replaced: the saved value is kept for the run
//   and the next save tries the file again.
// - A damaged file (not JSON, not an object of texts) or a stored value that does not
//   read as its type is logged as an error naming the file, a copy of the file is kept
//   beside it ("<file>.damaged", then ".damaged.1", ...; never overwritten), and the
//   lookup gives the empty text or value. The readable keys of the file stay in the
//   table, so the next save keeps them. When no copy can be kept, the file is not
//   replaced for the rest of the run (saves keep their values in memory).
// - Every failure of the JSON reader is damage; a file that is not a regular file, or
//   is larger than engine::io::kMaxFileBytes, cannot be read (and is not replaced).
// - Converters run once over a table, when it is read from its file.
// - Initialize removes the temporary files that an interrupted save left behind.
// - Converters of the configuration rewrite the values of their own alias only.
// - After DeleteSaves the alias's table is empty without reading its file, and the
//   next save creates the file anew.
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/Trackable.h"
#include "engine/di/Container.h"
#include "engine/serialization/Archive.h"
#include "frame/saves/IAlias.h"
#include "frame/saves/SavesConfig.h"

namespace frame {

class SavesManager : public engine::di::IInitializable {
 public:
  // Keys in insertion order (replacing a value keeps its place), found by hash: a
  // file may hold many keys. Each key keeps its member of the file's text, made again
  // only once its value changed, so a save of one change costs one member.
  class Table {
   public:
    using Entries = std::vector<std::pair<std::string, std::string>>;
    Entries::const_iterator begin() const { return entries_.begin(); }
    Entries::const_iterator end() const { return entries_.end(); }
    std::size_t size() const { return entries_.size(); }
    const std::string* Find(const std::string& key) const {
      auto found = index_.find(key);
      return found == index_.end() ? nullptr : &entries_[found->second].second;
    }
    // Stores the value, adding the key at the end when absent.
    void Set(const std::string& key, std::string value);
    void clear() {
      entries_.clear();
      members_.clear();
      index_.clear();
    }
    // The file's text: one compact JSON object of texts, members in table order.
    // Throws engine::SerializationError for a key or value that is not valid UTF-8.
    std::string Serialize();

   private:
    Entries entries_;
    // Beside each entry, its `"key":"value"` text; empty until made.
    std::vector<std::string> members_;
    std::unordered_map<std::string, std::size_t> index_;
  };

  void Construct(engine::di::Named<"savesConfig", engine::Ref<SavesConfig>> savesConfig,
                 engine::di::IObjectResolver& resolver);
  void Initialize() override;

  // Stores the text under the key and rewrites the alias's file; whether it was written.
  template <SaveAlias T>
  bool SaveKeyData(const std::string& key, const std::string& serializedData) {
    return SaveKeyData(Alias::Of<T>(), key, serializedData);
  }
  // The stored text after conversion, or the empty text.
  template <SaveAlias T>
  std::string LoadKeyData(const std::string& key) {
    return LoadKeyData(Alias::Of<T>(), key);
  }

  template <SaveAlias TGroup, class T>
  bool SaveKeyValue(const std::string& key, const T& obj) {
    return SaveKeyValue<TGroup>(key, obj, _defaultSerializerSettings);
  }
  template <SaveAlias TGroup, class T>
  bool SaveKeyValue(const std::string& key, const T& obj, engine::TypeNames settings) {
    return SaveKeyData<TGroup>(key, engine::ToJsonText(obj, settings));
  }

  // The empty TValue when nothing is stored or the stored text does not read as one.
  template <class TValue, SaveAlias TGroup>
  TValue LoadKeyValue(const std::string& key) {
    return LoadKeyValue<TValue, TGroup>(key, _defaultSerializerSettings);
  }
  template <class TValue, SaveAlias TGroup>
  TValue LoadKeyValue(const std::string& key, engine::TypeNames settings) {
    bool stored = false;
    return LoadKeyValue<TValue, TGroup>(key, settings, stored);
  }
  // As above; `stored` tells whether the key holds a text (readable or not), so a
  // caller needs one lookup to tell nothing stored from a damaged value.
  template <class TValue, SaveAlias TGroup>
  TValue LoadKeyValue(const std::string& key, engine::TypeNames settings, bool& stored) {
    const Alias alias = Alias::Of<TGroup>();
    std::string text = LoadKeyData(alias, key);
    stored = !text.empty();
    if (text.empty()) return TValue{};
    try {
      return engine::FromJson<TValue>(text, settings, alias.fileName);
    } catch (const engine::SerializationError& e) {
      ReportDamagedValue(alias, key, e.what());
      return TValue{};
    }
  }

  // Empties the alias's table and deletes its file.
  template <SaveAlias T>
  void DeleteSaves() {
    DeleteSaves(Alias::Of<T>());
  }

 private:
  struct Alias {
    std::type_index type;
    std::string fileName;
    template <class T>
    static Alias Of() {
      return {std::type_index(typeid(T)), SaveFileName<T>()};
    }
  };
  enum class ReadResult { Nothing, Table };

  bool SaveKeyData(const Alias& alias, const std::string& key, const std::string& serializedData);
  std::string LoadKeyData(const Alias& alias, const std::string& key);
  void DeleteSaves(const Alias& alias);
  // Makes the file's table the alias's table, under the values already held in memory;
  // false when the file exists but cannot be read.
  bool AdoptFileTable(const Alias& alias);
  void ConvertTable(const Alias& alias, Table& table);
  std::string SerializeKeys(const Alias& alias, bool& ok);
  ReadResult DeserializeKeys(const Alias& alias, const std::string& input, Table& table);
  void ReportDamagedFile(const Alias& alias, const std::string& reason);
  void ReportDamagedValue(const Alias& alias, const std::string& key, const std::string& reason);
  // Keeps a copy of the alias's file beside it, once per run; the copy's name, or a
  // note of why there is none.
  std::string SetAside(const Alias& alias);

  engine::Ref<SavesConfig> _saveManagerConfig;
  std::unordered_map<std::type_index, Table> _keysData;
  engine::TypeNames _defaultSerializerSettings = engine::TypeNames::Auto;
  // Aliases whose table was kept in memory only, their file unreadable.
  std::unordered_set<std::type_index> _unreadFiles;
  std::unordered_map<std::type_index, std::string> _setAside;
  // Damaged files of which no copy could be kept: never replaced in this run.
  std::unordered_set<std::type_index> _unreplaceable;
  std::unordered_set<std::type_index> _unreplaceableReported;
};

}  // namespace frame
