// The save store: file format, lazy loading, deletion, damaged files and converters.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/di/RegisterClass.h"
#include "engine/io/PersistentFiles.h"
#include "engine/runtime/World.h"
#include "engine/serialization/DataFiles.h"
#include "frame/RegisterTypes.h"
#include "frame/saves/FileManager.h"
#include "frame/saves/NoSaveAttribute.h"
#include "frame/saves/SaveManagerInstaller.h"
#include "frame/saves/SavesManager.h"
#include "fundamentals/attributes/IntAttribute.h"

using namespace engine;
using frame::GameplaySavesAlias;
using frame::InventorySavesAlias;
using frame::LevelsSavesAlias;
using frame::TokensSavesAlias;

namespace {

namespace fs = std::filesystem;

// File names the store uses inside the data folder: the alias type's name followed by ".save". The
// tests both plant files and read bytes back under these names, so they must match the store's
// naming exactly.
const char kGameplay[] = "GameplaySavesAlias.save";
const char kInventory[] = "InventorySavesAlias.save";

struct Greeting {};  // something a converter is injected with

// Rewrites the older "v1:" form into "v2:"; a converter of the inventory alias.
class PrefixConverter : public frame::SavesConverter {
 public:
  // Rewrites a text only when "v1:" stands at position 0: rfind with start 0 cannot match later in
  // the text. "v1:bricks" becomes "v2:bricks", while "v2:coins" comes back unchanged, so a second
  // pass over converted text does no harm.
  std::string Convert(const std::string& text) override {
    ++calls;
    return text.rfind("v1:", 0) == 0 ? "v2:" + text.substr(3) : text;
  }
  // Counts every call, including those that return the text unchanged, so a test can compare it
  // with the number of stored values.
  int calls = 0;
  // Ties the converter to one alias; a "v1:" text stored under the gameplay alias stays as it is.
  std::type_index AliasType() const override { return typeid(InventorySavesAlias); }
  // Receives its dependency from the container; the config test checks that this is the very
  // object the fixture registered, not a new one.
  void Construct(std::shared_ptr<Greeting> greeting) { _greeting = std::move(greeting); }

  std::shared_ptr<Greeting> _greeting;
};

// Process id plus counter keeps folders apart both between test processes running at once and
// between tests of one process. The folder is cleared first because a process id can come round
// again and leave old files under the same name.
fs::path MakeFolder() {
  static int counter = 0;
  fs::path folder =
      fs::temp_directory_path() / ("saves-tests-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

WorldSettings Settings(const fs::path& folder) {
  WorldSettings settings;
  settings.dataDir = folder;
  settings.assetsRoot = GAME_ASSETS_DIR;
  return settings;
}

// Gives each test its own data folder and a world that points to it. A test plants or inspects raw
// files with Put, Bytes and Listing, and calls NewStore for the store under test. Calling NewStore
// again over the same folder stands for a restart: the new store has an empty memory and sees just
// what reached the disk.
class SavesTest : public ::testing::Test {
 protected:
  SavesTest() : folder_(MakeFolder()), world_(Settings(folder_)) {
    frame::RegisterTypes();
    RegisterClass<PrefixConverter>("Tests.Frame.PrefixConverter, FrameTests");
  }
  ~SavesTest() override { fs::remove_all(folder_); }

  // A store as a new run makes it, through its installer.
  std::shared_ptr<frame::SavesManager> NewStore(Ref<frame::SavesConfig> config = {}) {
    // The installer gets the config before Install runs, and the greeting goes into the same
    // builder, so converters named by the config can be injected with it. The default empty config
    // means a store without converters from a config asset.
    frame::SaveManagerInstaller installer;
    installer._savesConfig = config;
    di::ContainerBuilder builder;
    builder.RegisterInstance(greeting_);
    installer.Install(builder);
    // Keeps each container until the fixture ends, so a test may hold several stores over one
    // folder, each with its own table in memory.
    containers_.push_back(builder.Build());
    return containers_.back()->Resolve<frame::SavesManager>();
  }

  // Returns the exact bytes. A file that cannot be opened gives an empty string, so tests that
  // care about absence check it through fs::exists or Listing.
  std::string Bytes(const std::string& name) const {
    std::ifstream in(folder_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Replaces any earlier content. The stream is a temporary, closed at the end of the statement,
  // so the text is on file before the store looks at it.
  void Put(const std::string& name, const std::string& text) const {
    std::ofstream(folder_ / name, std::ios::binary) << text;
  }
  // Includes names that start with a dot, which is how a leftover temporary file would show up.
  // The set makes the comparison independent of directory order.
  std::set<std::string> Listing() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.insert(entry.path().filename().string());
    return names;
  }
  std::string FullPath(const std::string& name) const { return (folder_ / name).string(); }

  // Must stay declared before world_: members are initialised in declaration order, and the
  // world's settings are built from this path.
  fs::path folder_;
  World world_;
  std::shared_ptr<Greeting> greeting_ = std::make_shared<Greeting>();
  std::vector<std::shared_ptr<di::Container>> containers_;
};

TEST_F(SavesTest, FileHoldsOneCompactObjectOfEscapedTextsInTableOrder) {
  auto saves = NewStore();
  LogCapture log;
  saves->SaveKeyValue<GameplaySavesAlias>("StartRewardReceived", true);
  saves->SaveKeyValue<GameplaySavesAlias>("discoveredObjects", std::vector<std::string>{"a", "b"});
  // An existing key keeps its place.
  EXPECT_TRUE(saves->SaveKeyValue<GameplaySavesAlias>("StartRewardReceived", false));
  // Values are encoded twice: the vector first becomes the text ["a","b"], then that text is
  // stored as a JSON string, which escapes its quotes. The changed key still comes first although
  // it was saved last.
  EXPECT_EQ(Bytes(kGameplay), R"({"StartRewardReceived":"false","discoveredObjects":"[\"a\",\"b\"]"})");
  EXPECT_EQ(log.Count("GameplaySavesAlias.save saved successful."), 3u);
  EXPECT_EQ(Listing(), std::set<std::string>{kGameplay});  // no temporary file left

  // With TypeNames::All the list is wrapped in an object of "$type" and "$values" before it is
  // escaped into the table.
  saves->SaveKeyValue<LevelsSavesAlias>("levels", std::vector<int>{3, 5}, TypeNames::All);
  EXPECT_EQ(Bytes("LevelsSavesAlias.save"), R"({"levels":"{\"$type\":\"List[[Int32]]\",\"$values\":[3,5]}"})");

  // A new run reads every value back, in either role.
  auto next = NewStore();
  // The optional tells a stored false from a key that is not there: this lookup gives false, the
  // one for "absent" gives nullopt.
  EXPECT_EQ((next->LoadKeyValue<std::optional<bool>, GameplaySavesAlias>("StartRewardReceived")), false);
  EXPECT_EQ((next->LoadKeyValue<std::vector<std::string>, GameplaySavesAlias>("discoveredObjects")),
            (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ((next->LoadKeyValue<std::vector<int>, LevelsSavesAlias>("levels", TypeNames::Auto)),
            (std::vector<int>{3, 5}));
  EXPECT_EQ((next->LoadKeyValue<std::map<std::string, int>, TokensSavesAlias>("tokens")),
            (std::map<std::string, int>{}));
  EXPECT_EQ((next->LoadKeyValue<std::optional<bool>, GameplaySavesAlias>("absent")), std::nullopt);
}

TEST_F(SavesTest, MissingFileIsRetriedOnEveryLookupUntilItAppears) {
  auto saves = NewStore();
  LogCapture log;
  EXPECT_EQ(saves->LoadKeyData<GameplaySavesAlias>("discoveredObjects"), "");
  EXPECT_EQ(saves->LoadKeyData<GameplaySavesAlias>("discoveredObjects"), "");
  // One message per lookup: a failed read does not mark the alias as loaded, so the second lookup
  // tries the file again. Caching the failure would give 1 here and would hide the file planted
  // below.
  EXPECT_EQ(log.Count("Failed to read from " + FullPath(kGameplay) + " with exception "), 2u);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Failed to read from"));

  Put(kGameplay, R"({"discoveredObjects":"[\"id\"]"})");
  EXPECT_EQ(saves->LoadKeyData<GameplaySavesAlias>("discoveredObjects"), R"(["id"])");
}

TEST_F(SavesTest, FileThatParsesToNothingGivesEmptyQuietlyAndStaysUnloaded) {
  // Three texts without a table in them: no bytes, a JSON null and mere whitespace. None of them
  // counts as damage, so nothing is logged and no error reaches the player's log.
  for (const std::string text : {"", "null", " \n"}) {
    SCOPED_TRACE("file text: '" + text + "'");
    Put(kGameplay, text);
    auto saves = NewStore();
    LogCapture log;
    EXPECT_EQ(saves->LoadKeyData<GameplaySavesAlias>("StartRewardReceived"), "");
    EXPECT_TRUE(log.Lines().empty());
    // Still unloaded: the next lookup reads the file again.
    Put(kGameplay, R"({"StartRewardReceived":"true"})");
    EXPECT_EQ(saves->LoadKeyData<GameplaySavesAlias>("StartRewardReceived"), "true");
  }
  // An empty file is replaced by the next save.
  Put(kGameplay, "");
  // A fresh store that saves without a lookup meets the empty file first; it must treat it as an
  // empty table and write over it.
  NewStore()->SaveKeyData<GameplaySavesAlias>("k", "1");
  EXPECT_EQ(Bytes(kGameplay), R"({"k":"1"})");
}

// Each key's text in the file is kept between saves: whichever way the table changed,
// the file must hold what dumping the whole table gives now.
TEST_F(SavesTest, EverySaveWritesTheTableAsItStandsNow) {
  // A vector rather than a map, because the file keeps keys in the order they were first added and
  // the model has to do the same.
  std::vector<std::pair<std::string, std::string>> table;  // what the store should hold
  auto hold = [&](const std::string& key, const std::string& value) {
    // Overwrites in place when the key is known, so its position stays; otherwise the pair goes to
    // the end.
    for (auto& entry : table)
      if (entry.first == key) return void(entry.second = value);
    table.emplace_back(key, value);
  };
  auto dumped = [&] {
    Json object = Json::object();
    for (const auto& [key, value] : table) object[key] = value;
    return object.dump();
  };
  // The steps that stand for a new run assign to this variable; the lambdas capture it by
  // reference, so later steps use the new store.
  std::shared_ptr<frame::SavesManager> saves = NewStore();
  // The model takes the value even when the save is then refused, just as the store keeps it in
  // memory. That is why "a" = "4", refused while the bad value is present, must appear in the file
  // once "bad" is mended.
  auto save = [&](const std::string& key, const std::string& value) {
    hold(key, value);
    return saves->SaveKeyData<GameplaySavesAlias>(key, value);
  };
  struct Step {
    const char* what;
    bool written;  // else refused, the file left as it was
    std::function<bool()> run;
  };
  const Step steps[] = {
      {"a first key", true, [&] { return save("a", "1"); }},
      {"a second key", true, [&] { return save("b", "2"); }},
      {"the first key changed", true, [&] { return save("a", "3"); }},
      {"a typed value", true, [&] {
         hold("list", "[1,2]");
         return saves->SaveKeyValue<GameplaySavesAlias>("list", std::vector<int>{1, 2});
       }},
      {"a text to escape", true, [&] { return save("b", "q\"\\\n\t\x01 caf\xC3\xA9"); }},
      {"the same value again", true, [&] { return save("b", "q\"\\\n\t\x01 caf\xC3\xA9"); }},
      {"a value that is not UTF-8", false, [&] { return save("bad", "\xFF"); }},
      {"another key while it stays", false, [&] { return save("a", "4"); }},
      {"the bad value mended", true, [&] { return save("bad", "fine"); }},
      {"all deleted, a key re-added", true, [&] {
         // The model is cleared along with the store, so "b" is now the first key and the "a" of
         // the next step comes after it, the reverse of their earlier order.
         saves->DeleteSaves<GameplaySavesAlias>();
         table.clear();
         return save("b", "5");
       }},
      {"a key from before the deletion", true, [&] { return save("a", "6"); }},
      {"a new run, looked up then changed", true, [&] {
         // The lookup loads the table before the change. The && makes the step pass only if both
         // saves were written, and the second is not tried when the first is refused.
         saves = NewStore();
         EXPECT_EQ(saves->LoadKeyData<GameplaySavesAlias>("a"), "6");
         return save("a", "7") && save("c", "8");
       }},
      {"a new run, changed without a lookup", true, [&] {
         // No lookup comes before this save, so the save itself has to read the file; otherwise
         // "a" and "c" from the earlier run would be lost.
         saves = NewStore();
         return save("b", "9");
       }},
  };
  // Holds the last content that should have been written. A refused step leaves it alone, so the
  // comparison then proves that the file was not touched.
  std::string file;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    LogCapture quiet;
    EXPECT_EQ(step.run(), step.written);
    if (step.written) file = dumped();
    EXPECT_EQ(Bytes(kGameplay), file);
  }
}

TEST_F(SavesTest, DeleteSavesEmptiesTheTableWithoutReadingAndTheNextSaveStartsAnew) {
  auto saves = NewStore();
  saves->SaveKeyData<GameplaySavesAlias>("a", "1");
  LogCapture log;
  saves->DeleteSaves<GameplaySavesAlias>();
  EXPECT_FALSE(fs::exists(folder_ / kGameplay));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "GameplaySavesAlias.save deleted."));

  // Not read again: a file that appears meanwhile is not looked at.
  Put(kGameplay, R"({"a":"stale"})");
  // The deletion leaves the alias loaded with an empty table, unlike a missing file, which leaves
  // it unloaded. The planted "stale" value therefore stays unseen, and the save below overwrites
  // it.
  EXPECT_EQ(saves->LoadKeyData<GameplaySavesAlias>("a"), "");
  EXPECT_FALSE(log.Contains("Failed to read from"));
  saves->SaveKeyData<GameplaySavesAlias>("b", "2");
  EXPECT_EQ(Bytes(kGameplay), R"({"b":"2"})");

  // Deleting what was never there, in an alias never loaded, still reports it deleted.
  log.Clear();
  // This alias was not used before, so the deletion alone must mark it as loaded; the lookup after
  // it would otherwise log a failed read.
  saves->DeleteSaves<TokensSavesAlias>();
  EXPECT_TRUE(log.Contains("TokensSavesAlias.save deleted."));
  EXPECT_EQ(saves->LoadKeyData<TokensSavesAlias>("tokens"), "");
  EXPECT_FALSE(log.Contains("Failed to read from"));
}

TEST_F(SavesTest, FirstSaveOfARunKeepsTheKeysStoredByEarlierRuns) {
  Put(kGameplay, R"({"a":"1","b":"2"})");
  auto saves = NewStore();
  LogCapture log;
  // The save first takes over the file's table, then appends "c". The save of "a" replaces its
  // value where it stands, giving a=4, b=2, c=3.
  saves->SaveKeyData<GameplaySavesAlias>("c", "3");
  saves->SaveKeyData<GameplaySavesAlias>("a", "4");
  EXPECT_EQ(Bytes(kGameplay), R"({"a":"4","b":"2","c":"3"})");
  EXPECT_FALSE(log.Contains("Failed to read from"));  // a missing file is not an error for a save
}

TEST_F(SavesTest, UnreadableFileIsNotReplacedAndIsMergedOnceReadable) {
  // A directory under the save's name, with a child in it: if a save replaced or removed it, "x"
  // would be gone.
  fs::create_directories(folder_ / kGameplay / "x");  // exists, cannot be read
  auto saves = NewStore();
  LogCapture log;
  EXPECT_EQ(saves->LoadKeyData<GameplaySavesAlias>("a"), "");
  EXPECT_FALSE(saves->SaveKeyData<GameplaySavesAlias>("v", "new"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "GameplaySavesAlias.save exists but cannot be read"));
  EXPECT_EQ(saves->LoadKeyData<GameplaySavesAlias>("v"), "new");  // kept for the run
  EXPECT_TRUE(fs::is_directory(folder_ / kGameplay / "x"));

  fs::remove_all(folder_ / kGameplay);
  Put(kGameplay, R"({"a":"1","v":"old"})");
  EXPECT_TRUE(saves->SaveKeyData<GameplaySavesAlias>("c", "3"));
  // Memory wins over the file for a key that both hold: "v" is "new", not "old", though it keeps
  // the file's position. "a" comes from the file, and "c" goes last.
  EXPECT_EQ(Bytes(kGameplay), R"({"a":"1","v":"new","c":"3"})");
}

TEST_F(SavesTest, UnwritableFileKeepsTheValueInMemory) {
  // NewStore passes no folder, so the store finds it through the world in force. This one must
  // exist before the store is made and stay alive for the whole test.
  World noFolder;  // no data folder: every write fails
  auto saves = NewStore();
  LogCapture log;
  EXPECT_FALSE(saves->SaveKeyData<GameplaySavesAlias>("a", "1"));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Failed to write to GameplaySavesAlias.save with exception "));
  EXPECT_FALSE(log.Contains("saved successful."));
  EXPECT_EQ(saves->LoadKeyData<GameplaySavesAlias>("a"), "1");
}

TEST_F(SavesTest, DamagedFileIsKeptAsideAndItsReadableKeysSurviveTheNextSave) {
  struct Case {
    std::string text;
    std::string readableKey;  // empty: nothing readable
    std::string savedAfter;
  };
  // Three kinds of damage: text that breaks off, valid JSON whose root is not an object, and an
  // object with values that are not strings. In the last, "a" is kept while the number and the
  // nested object are dropped.
  const Case cases[] = {
      {R"({"a":"1",)", "", R"({"new":"x"})"},
      {R"([1,2])", "", R"({"new":"x"})"},
      {R"({"a":"1","b":5,"c":{"d":1}})", "a", R"({"a":"1","new":"x"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Each case needs an empty folder, or the previous case's copy would push the next one to a
    // numbered name.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    Put(kGameplay, c.text);
    auto saves = NewStore();
    LogCapture log;
    // "b" is missing or unreadable in all three cases, so the answer is empty while the lookup
    // still triggers the load and the copy.
    EXPECT_EQ(saves->LoadKeyData<GameplaySavesAlias>("b"), "");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "GameplaySavesAlias.save is damaged"));
    EXPECT_TRUE(log.Contains("a copy is kept as GameplaySavesAlias.save.damaged"));
    EXPECT_EQ(Bytes("GameplaySavesAlias.save.damaged"), c.text);
    if (!c.readableKey.empty()) {
      EXPECT_EQ(saves->LoadKeyData<GameplaySavesAlias>(c.readableKey), "1");
    }
    saves->SaveKeyData<GameplaySavesAlias>("new", "x");
    EXPECT_EQ(Bytes(kGameplay), c.savedAfter);
    EXPECT_EQ(Bytes("GameplaySavesAlias.save.damaged"), c.text);
  }
}

TEST_F(SavesTest, DamagedFileOnTheFirstSaveIsKeptAsideBesideAnEarlierCopy) {
  Put("GameplaySavesAlias.save.damaged", "from an earlier run");
  Put(kGameplay, "not json");
  auto saves = NewStore();
  LogCapture log;
  // The damage is discovered by the save itself. The plain copy name is taken, so the text goes to
  // ".damaged.1", and since nothing in it was readable the new file holds just "k".
  EXPECT_TRUE(saves->SaveKeyData<GameplaySavesAlias>("k", "1"));
  EXPECT_EQ(Bytes("GameplaySavesAlias.save.damaged"), "from an earlier run");
  EXPECT_EQ(Bytes("GameplaySavesAlias.save.damaged.1"), "not json");
  EXPECT_EQ(Bytes(kGameplay), R"({"k":"1"})");
}

TEST_F(SavesTest, ValueOfWrongTypeGivesTheDefaultAndKeepsTheOtherKeys) {
  struct Case {
    const char* name;
    std::string stored;
  };
  // The file itself is a proper table of strings here; what fails is turning one stored text into
  // the requested type. StaticsTag is a registered class, but it is not an attribute.
  const Case cases[] = {
      {"unknown type", R"({"$type":"Nowhere.Attribute, Nowhere","_value":1})"},
      {"not an attribute", R"({"$type":"Implementations.Fundamentals.StaticsTag, Fundamentals"})"},
      {"not json", "{"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // The stored text goes in as a JSON string, so even "{" leaves the outer file well formed.
    engine::Json file = {{"good", "[1,2]"}, {"bad", c.stored}};
    Put(kGameplay, file.dump());
    auto saves = NewStore();
    LogCapture log;
    EXPECT_EQ((saves->LoadKeyValue<std::shared_ptr<fundamentals::IAttribute>, GameplaySavesAlias>("bad")), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "GameplaySavesAlias.save: the value of \"bad\" is damaged"));
    // The copy is the whole file, not just the bad value, and it is taken at the failed lookup,
    // before a later save can change the file.
    EXPECT_EQ(Bytes("GameplaySavesAlias.save.damaged"), file.dump());
    // Once per run: a second failure keeps no second copy.
    saves->LoadKeyValue<std::shared_ptr<fundamentals::IAttribute>, GameplaySavesAlias>("bad");
    EXPECT_FALSE(fs::exists(folder_ / "GameplaySavesAlias.save.damaged.1"));

    EXPECT_EQ((saves->LoadKeyValue<std::vector<int>, GameplaySavesAlias>("good")), (std::vector<int>{1, 2}));
    saves->SaveKeyData<GameplaySavesAlias>("new", "x");
    EXPECT_EQ(saves->LoadKeyData<GameplaySavesAlias>("good"), "[1,2]");
    EXPECT_NE(Bytes(kGameplay).find(R"("good":"[1,2]")"), std::string::npos);
  }
  // A list stored under another element type is refused the same way.
  NewStore()->SaveKeyValue<LevelsSavesAlias>("levels", std::vector<std::string>{"x"}, TypeNames::All);
  LogCapture log;
  EXPECT_TRUE((NewStore()->LoadKeyValue<std::vector<int>, LevelsSavesAlias>("levels")).empty());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "LevelsSavesAlias.save: the value of \"levels\" is damaged"));
}

TEST_F(SavesTest, ConverterFromTheConfigAssetIsInjectedAndTouchesOnlyItsAlias) {
  frame::SavesConfig configAsset;  // the sample config names converters of higher layers
  Ref<frame::SavesConfig> config(&configAsset);
  auto converter = std::make_shared<PrefixConverter>();
  config->_savesConverters.push_back(converter);
  // An empty slot in the asset's list must not stop the installer or the conversion.
  config->_savesConverters.push_back(nullptr);
  Put(kInventory, R"({"bag":"v1:bricks","hand":"v2:coins"})");
  Put(kGameplay, R"({"bag":"v1:bricks"})");

  auto saves = NewStore(config);
  EXPECT_EQ(converter->_greeting, greeting_);
  EXPECT_EQ(saves->LoadKeyData<InventorySavesAlias>("hand"), "v2:coins");
  EXPECT_EQ(saves->LoadKeyData<GameplaySavesAlias>("bag"), "v1:bricks");
  // The first lookup converted every value of the alias; the next save writes them so.
  EXPECT_EQ(Bytes(kInventory), R"({"bag":"v1:bricks","hand":"v2:coins"})");
  // Saving "hand" also writes "bag" in its new form, because the table in memory was converted as
  // a whole at the first lookup. Until this save the file keeps the old text.
  saves->SaveKeyData<InventorySavesAlias>("hand", "v2:gems");
  EXPECT_EQ(Bytes(kInventory), R"({"bag":"v2:bricks","hand":"v2:gems"})");
}

TEST_F(SavesTest, ConvertersRunOncePerValueWhenTheTableIsReadOrAdopted) {
  frame::SavesConfig configAsset;
  Ref<frame::SavesConfig> config(&configAsset);
  auto converter = std::make_shared<PrefixConverter>();
  config->_savesConverters.push_back(converter);
  engine::Json file = engine::Json::object();
  for (int i = 0; i < 200; ++i) file["box" + std::to_string(i)] = "v1:" + std::to_string(i);
  Put(kInventory, file.dump());

  auto saves = NewStore(config);
  for (int i = 0; i < 200; ++i)
    EXPECT_EQ(saves->LoadKeyData<InventorySavesAlias>("box" + std::to_string(i)), "v2:" + std::to_string(i));
  // 200 lookups over 200 values cost 200 conversions, one for each value. Converting the table
  // again at each lookup would give 40000.
  EXPECT_EQ(converter->calls, 200);

  // A save before any lookup takes the file's table converted too.
  converter->calls = 0;
  auto adopting = NewStore(config);
  adopting->SaveKeyData<InventorySavesAlias>("box0", "v2:new");
  // The file is still in the old form, since the first store saved nothing. All 200 old values are
  // converted, including the "box0" about to be replaced; the value passed to the save is not, or
  // the count would be 201.
  EXPECT_EQ(converter->calls, 200);
  EXPECT_NE(Bytes(kInventory).find(R"("box1":"v2:1")"), std::string::npos);
  EXPECT_EQ(adopting->LoadKeyData<InventorySavesAlias>("box199"), "v2:199");
  EXPECT_EQ(converter->calls, 200);
}

// Whatever the JSON reader refuses is damage like a syntax error: the file is kept
// aside, the lookup gives the default and nothing throws.
TEST_F(SavesTest, EveryRefusalOfTheJsonReaderIsDamage) {
  // Brackets nested 1100 deep, above the limit of 1024 named in the expected messages.
  std::string deep;
  for (int i = 0; i < 1100; ++i) deep += "[";
  for (int i = 0; i < 1100; ++i) deep += "]";
  struct Case {
    const char* name;
    std::string file;
    const char* message;
  };
  // The message shows where the refusal happened. Trouble in the file's own text damages the whole
  // file, while trouble inside a stored text names the key "levels", because that text is parsed
  // when the value is requested.
  const Case cases[] = {
      {"number beyond the double range in the file", R"({"levels":"[1,1]","n":1e400})",
       "LevelsSavesAlias.save is damaged (LevelsSavesAlias.save: malformed JSON: "},
      {"number beyond the double range in a value", engine::Json{{"levels", "[1e400,1]"}}.dump(),
       "LevelsSavesAlias.save: the value of \"levels\" is damaged (LevelsSavesAlias.save: malformed JSON: "},
      {"a value nested too deep", engine::Json{{"levels", deep}}.dump(),
       "LevelsSavesAlias.save: the value of \"levels\" is damaged (LevelsSavesAlias.save: nested deeper than 1024"},
      {"the file nested too deep", "{\"levels\":" + deep + "}",
       "LevelsSavesAlias.save is damaged (LevelsSavesAlias.save: nested deeper than 1024"},
      {"not UTF-8", "{\"levels\":\"[1,\xff]\"}", "LevelsSavesAlias.save is damaged (LevelsSavesAlias.save: malformed JSON: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    Put("LevelsSavesAlias.save", c.file);
    auto saves = NewStore();
    LogCapture log;
    std::vector<int> levels;
    // The inner parentheses keep the macro from splitting its argument at the commas of the
    // template list.
    EXPECT_NO_THROW((levels = saves->LoadKeyValue<std::vector<int>, LevelsSavesAlias>("levels", TypeNames::All)));
    EXPECT_TRUE(levels.empty());
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.message)) << (log.Lines().empty() ? "" : log.Lines().back().text);
    EXPECT_EQ(Bytes("LevelsSavesAlias.save.damaged"), c.file);
  }
}

TEST_F(SavesTest, OnlyARegularFileOfBoundedSizeIsReadAndAnUnreadableOneIsNotReplaced) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* reason;
  };
  // The kind of file has to be checked before reading: opening a FIFO for reading can block until
  // a writer comes, and /dev/zero has no end.
  const Case cases[] = {
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "not a regular file"},
      {"a link to an endless device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
       "not a regular file"},
      {"a file above the limit",
       [](const fs::path& p) {
         // One byte over the limit. resize_file pads the file with zeros, so the test need not
         // write them itself.
         std::ofstream(p) << "{";
         fs::resize_file(p, engine::io::kMaxFileBytes + 1);
       },
       "larger than the limit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    fs::path file = folder_ / kGameplay;
    c.make(file);
    auto saves = NewStore();
    LogCapture log;
    EXPECT_EQ(saves->LoadKeyData<GameplaySavesAlias>("k"), "");
    EXPECT_TRUE(log.Contains("Failed to read from " + FullPath(kGameplay) + " with exception " + c.reason));
    EXPECT_FALSE(saves->SaveKeyData<GameplaySavesAlias>("k", "1"));
    EXPECT_EQ(saves->LoadKeyData<GameplaySavesAlias>("k"), "1");
    // A save would leave {"k":"1"}, 9 bytes in a regular file. symlink_status does not follow the
    // link, and file_size is asked just for a regular file, so the FIFO and the link pass at the
    // first test while the oversized file passes by its size.
    EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(file)) && fs::file_size(file) < 10) << "replaced";
  }
}

TEST_F(SavesTest, ADamagedFileThatCannotBeKeptAsideIsNeverReplaced) {
  Put(kGameplay, R"({"a":"1","b":2})");
  Put("GameplaySavesAlias.save.damaged", "earlier");
  // Together with the plain name this takes 1000 copy names, up to ".damaged.999", after which the
  // store gives up looking for a free one.
  for (int i = 1; i < 1000; ++i) Put("GameplaySavesAlias.save.damaged." + std::to_string(i), "earlier");
  auto saves = NewStore();
  LogCapture log;
  EXPECT_EQ(saves->LoadKeyData<GameplaySavesAlias>("a"), "1");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no copy could be kept (too many earlier copies), so the file is not replaced"));
  EXPECT_FALSE(saves->SaveKeyData<GameplaySavesAlias>("new", "x"));
  EXPECT_FALSE(saves->SaveKeyData<GameplaySavesAlias>("new", "y"));
  // Both saves are refused, but the reason is logged once. The value of the second, "y", is still
  // what lookups return.
  EXPECT_EQ(log.Count("is damaged and no copy of it could be kept, so it is not replaced"), 1u);
  EXPECT_EQ(Bytes(kGameplay), R"({"a":"1","b":2})");
  EXPECT_EQ(saves->LoadKeyData<GameplaySavesAlias>("new"), "y");
  // Deleting is the owner's choice: the next save writes a new file.
  saves->DeleteSaves<GameplaySavesAlias>();
  EXPECT_TRUE(saves->SaveKeyData<GameplaySavesAlias>("new", "z"));
  EXPECT_EQ(Bytes(kGameplay), R"({"new":"z"})");
}

TEST_F(SavesTest, TemporaryFilesLeftByAnInterruptedSaveAreRemovedAtStart) {
  // Leftovers are recognised by the full pattern of dot, save file name and ".tmp", whatever they
  // contain; "notes.tmp" shares just the ending and stays.
  Put(".LevelsSavesAlias.save.tmp", "half a");
  Put(".GameplaySavesAlias.save.tmp", "");
  Put("LevelsSavesAlias.save", R"({"levels":"[2,2]"})");
  Put("notes.tmp", "not ours");
  // Capture starts before the store is made, because the clean-up runs while the store is being
  // set up.
  LogCapture log;
  auto saves = NewStore();
  EXPECT_EQ(Listing(), (std::set<std::string>{"LevelsSavesAlias.save", "notes.tmp"}));
  EXPECT_TRUE(log.Contains("Removed .LevelsSavesAlias.save.tmp, left by an interrupted save"));
  EXPECT_EQ(saves->LoadKeyData<LevelsSavesAlias>("levels"), "[2,2]");
}

TEST(NoSaveAttributeTest, IsAMarkerEqualToEveryOtherOne) {
  auto marker = std::make_shared<frame::NoSaveAttribute>();
  frame::NoSaveAttribute other;
  fundamentals::IntAttribute number;
  EXPECT_TRUE(marker->Equals(&other));
  EXPECT_FALSE(marker->Equals(&number));
  EXPECT_FALSE(marker->Equals(nullptr));
  // The hash comes from the class name, so markers that are equal also have equal hashes.
  EXPECT_EQ(marker->GetHashCode(), fundamentals::ClassNameHash("NoSaveAttribute"));
  // GetInstance hands back the same object, while CopyInstance makes a separate one that is still
  // equal.
  EXPECT_EQ(marker->GetInstance(), marker);
  auto copy = marker->CopyInstance();
  EXPECT_NE(copy, marker);
  EXPECT_TRUE(copy->Equals(marker.get()));
}

}  // namespace
