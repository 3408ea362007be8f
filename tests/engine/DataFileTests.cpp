/*
 * Checks how JSON files become engine objects: shared data assets, templates held outside scenes,
 * and scenes, along with copying and the refusal of bad input. The fixtures register the test
 * types first, because a file names its classes through "$type", then build a new World and a
 * DataFiles over it for the test. Objects from a scene load, an instantiation or a clone wait in a
 * batch. World::CommitBatch passes that batch to an optional callback and only then lets
 * components awake. One half of the tests reads prepared data files, the other writes its own into
 * a temporary directory and compares error text with file and field path.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/assets/AssetReference.h"
#include "engine/io/PersistentFiles.h"
#include "engine/runtime/World.h"
#include "engine/serialization/DataFiles.h"
#include "engine/serialization/EngineTypes.h"

namespace engine {
namespace {

// Refers to its own type through _fallback, which lets two asset files point at each other and
// form a cycle.
class GameConfig : public ScriptableObject {
 public:
  // The initial values matter: a file that omits a member leaves them in place, and the tests look
  // for "untitled" after such a read.
  int _slots = 0;
  std::string _title = "untitled";
  Ref<GameConfig> _fallback;
  void Serialize(Archive& a) override {
    a.Field("_slots", _slots);
    a.Field("_title", _title);
    a.Field("_fallback", _fallback);
  }
};

// Has no data of its own. It is a registered asset type that a GameConfig file must not be handed
// out as.
class OtherConfig : public ScriptableObject {};

// Trackable is a virtual base, so going from a Trackable pointer back to an effect takes a
// dynamic_cast; static_cast cannot convert down from a virtual base.
class IEffect : public virtual Trackable {};

// The plain effect: it is written inline in its slot with a "$type", so a copied object gets a
// Glow of its own, unlike an effect that is an asset.
class Glow : public IEffect {
 public:
  float _strength = 0;
  void Serialize(Archive& a) override { a.Field("_strength", _strength); }
};

// A data asset that also sits in owned effect slots.
class Shade : public ScriptableObject, public IEffect, public std::enable_shared_from_this<Shade> {
 public:
  int _tone = 0;
  void Serialize(Archive& a) override { a.Field("_tone", _tone); }
};

// Holds the two kinds of owning slot. The shared pointers may point at a data asset, while the
// unique_ptr must refuse one, since the asset is already shared through its key.
class Palette : public ScriptableObject {
 public:
  std::vector<std::shared_ptr<IEffect>> _effects;
  std::unique_ptr<IEffect> _owned;
  void Serialize(Archive& a) override {
    a.Field("_effects", _effects);
    a.Field("_owned", _owned);
  }
};

// Has a field for each reference form under test: objects, transforms, components, data assets,
// templates, an inline or shared effect, and an asset key. Awake records what the component could
// see when it was notified.
class Spawner : public Component {
 public:
  int _count = 0;
  std::vector<float> _items;
  Ref<GameObject> _target;
  Ref<Transform> _anchor;
  Ref<Spawner> _peer;
  Ref<GameObject> _owner;
  Ref<GameConfig> _config;
  std::shared_ptr<IEffect> _effect;
  Ref<GameObject> _prefab;
  Ref<Spawner> _guestSpawner;
  std::vector<Ref<GameObject>> _injected;
  AssetReference _scene;

  // These two are left out of Serialize: they are observations made at run time, not data.
  int awakes = 0;
  // Starts at -1 so that an Awake which ran too early, with _count still 0, can be told from an
  // Awake that never ran.
  int countAtAwake = -1;

  // The names must match the JSON keys exactly, because a key that is not listed here is refused
  // as an unknown member.
  void Serialize(Archive& a) override {
    a.Field("_count", _count);
    a.Field("_items", _items);
    a.Field("_target", _target);
    a.Field("_anchor", _anchor);
    a.Field("_peer", _peer);
    a.Field("_owner", _owner);
    a.Field("_config", _config);
    a.Field("_effect", _effect);
    a.Field("_prefab", _prefab);
    a.Field("_guestSpawner", _guestSpawner);
    a.Field("_injected", _injected);
    a.Field("_scene", _scene);
  }

 protected:
  // Taking _count here shows whether the fields were filled before the notification: the Guest
  // data gives 5, an early Awake would give 0.
  void Awake() override {
    ++awakes;
    countAtAwake = _count;
  }
};

// Runs from SetUpTestSuite, so up to five times in one process when all suites are run, with the
// same type and name pairs each time. The names are the ones used in "$type" and quoted in error
// messages; IEffect needs one too, as a slot's type appears in the message for a mismatched asset.
void RegisterTestTypes() {
  RegisterEngineTypes();
  TypeRegistry::Register<GameConfig>("Tests.Data.GameConfig, EngineTests");
  TypeRegistry::Register<OtherConfig>("Tests.Data.OtherConfig, EngineTests");
  TypeRegistry::Register<IEffect>("Tests.Data.IEffect, EngineTests");
  TypeRegistry::Register<Glow>("Tests.Data.Glow, EngineTests");
  TypeRegistry::Register<Spawner>("Tests.Data.Spawner, EngineTests");
  TypeRegistry::Register<Shade>("Tests.Data.Shade, EngineTests");
  TypeRegistry::Register<Palette>("Tests.Data.Palette, EngineTests");
}

// Changes only the assets root and returns the settings by value, which lets the fixtures build
// their World in a member initializer.
WorldSettings TestSettings(std::filesystem::path root) {
  WorldSettings s;
  s.assetsRoot = std::move(root);
  return s;
}

// The three aliases below give one fixture several suite names, so the tests are reported in
// groups. The world is declared before the DataFiles built from it and therefore outlives it on
// destruction.
class DataFixture : public ::testing::Test {
 protected:
  // Static, so it runs before the first test of a suite and before a fixture object with its World
  // exists.
  static void SetUpTestSuite() { RegisterTestTypes(); }
  World world{TestSettings(GAME_TEST_DATA_DIR "/assets")};
  DataFiles files{world};
};
using DataAssets = DataFixture;
using DataTemplates = DataFixture;
using DataScenes = DataFixture;

// Compares with a tolerance because rotations and parent transforms round; exact equality would
// fail on results that are correct. The components are printed for a failed comparison.
void ExpectNear(const Vector3& a, const Vector3& b) {
  EXPECT_TRUE(math::Approximately(a, b)) << a.x << "," << a.y << "," << a.z << " vs " << b.x << "," << b.y << "," << b.z;
}

// ---------------------------------------------------------------- assets

TEST_F(DataAssets, AreReadOnceAndSharedAndMayReferToEachOther) {
  // The key is the path under the assets root without the ".json" ending.
  Ref<GameConfig> game = files.LoadDataAsset<GameConfig>("Configs/Game");
  ASSERT_TRUE(game);
  EXPECT_EQ(game->_slots, 3);
  EXPECT_EQ(game->_title, "Hotel");
  EXPECT_EQ(game->AssetKey(), "Configs/Game");
  // Compares the references, not the contents: a second load must give the very same object.
  EXPECT_EQ(files.LoadDataAsset<GameConfig>("Configs/Game"), game);

  ASSERT_TRUE(game->_fallback);
  EXPECT_EQ(game->_fallback->_slots, 1);
  EXPECT_EQ(game->_fallback->_title, "untitled");  // missing members keep defaults
  EXPECT_EQ(game->_fallback->_fallback, game);     // a cycle resolves to the shared asset
  EXPECT_EQ(files.LoadDataAsset<GameConfig>("Configs/Fallback"), game->_fallback);

  try {
    // Configs/Game is loaded by now, so the type check has to apply to an asset that is already
    // shared, not just to a fresh read.
    files.LoadDataAsset<OtherConfig>("Configs/Game");
    ADD_FAILURE() << "no error";
  } catch (const SerializationError& e) {
    EXPECT_STREQ(e.what(), "Configs/Game: the asset is a Tests.Data.GameConfig, EngineTests, not a "
                           "Tests.Data.OtherConfig, EngineTests");
  }
}

// ---------------------------------------------------------------- templates

void ExpectGuest(GameObject& guest, GameConfig* config) {
  // Used for the template and for its copy. The ASSERT lines return from this helper only, so
  // after a fatal failure here the calling test still goes on.
  EXPECT_EQ(guest.Name(), "Guest");
  EXPECT_EQ(guest.Layer(), 3);
  ExpectNear(guest.GetTransform().LocalPosition(), {1, 2, 3});
  ExpectNear(guest.GetTransform().LocalEulerAngles(), {0, 90, 0});
  ExpectNear(guest.GetTransform().LocalScale(), {2, 2, 2});
  ASSERT_EQ(guest.GetTransform().ChildCount(), 1);
  GameObject& hat = guest.GetTransform().GetChild(0)->GetGameObject();
  EXPECT_EQ(hat.Name(), "Hat");
  EXPECT_EQ(hat.Tag(), "Wearable");
  EXPECT_FALSE(hat.ActiveSelf());

  auto spawners = guest.GetComponents<Spawner>();
  // Must stop the helper on a mismatch, since both elements are indexed below.
  ASSERT_EQ(spawners.size(), 2u);
  Spawner& s = *spawners[0];
  EXPECT_EQ(s._count, 5);
  EXPECT_EQ(s._items, (std::vector<float>{0.5f, 1.5f}));
  // The expected addresses come from the guest passed in. For a copy, this proves that its
  // references were moved to its own child and components and do not still point into the
  // template.
  EXPECT_EQ(s._target.Get(), &hat);
  EXPECT_EQ(s._anchor.Get(), &hat.GetTransform());  // an object id where a transform is declared
  EXPECT_EQ(s._peer.Get(), &s);                      // an object id: its first component of the type
  EXPECT_EQ(s._owner.Get(), &guest);                 // a component id where an object is declared
  EXPECT_EQ(s._config.Get(), config);
  // The slot is declared as IEffect, so the cast checks that the "$type" in the file decided which
  // class was created.
  auto* glow = dynamic_cast<Glow*>(s._effect.get());
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(glow->_strength, 2);
  EXPECT_FALSE(spawners[1]->Enabled());
  EXPECT_EQ(spawners[1]->_count, 6);
}

TEST_F(DataTemplates, AreHeldOutsideEveryScene) {
  GameObject* guest = files.LoadTemplate("Prefabs/Guest");
  ASSERT_NE(guest, nullptr);
  // Templates are cached by key like assets: the second load returns the same object.
  EXPECT_EQ(files.LoadTemplate("Prefabs/Guest"), guest);
  EXPECT_TRUE(guest->IsTemplate());
  EXPECT_EQ(guest->GetScene(), nullptr);
  EXPECT_TRUE(world.ActiveScene()->RootObjects().empty());
  ExpectGuest(*guest, files.LoadDataAsset<GameConfig>("Configs/Game").Get());
  // Stepping frames gives a wrongly registered template the chance to awake; the count must still
  // be 0.
  world.StepFrames(2);
  EXPECT_EQ(guest->GetComponent<Spawner>()->awakes, 0);
}

TEST_F(DataTemplates, InstancesAreDeepCopiesNotifiedOnlyAtCommit) {
  GameObject* guest = files.LoadTemplate("Prefabs/Guest");
  GameObject* parentObject = world.CreateObject("Parent");
  // An offset parent makes local and world placement differ, which the checks on the kept
  // placement further down depend on.
  parentObject->GetTransform().SetLocalPosition({10, 0, 0});

  // The copy exists with its fields filled, but it stays in the batch until CommitBatch, so its
  // Awake has not run yet.
  GameObject* copy = files.InstantiateTemplate("Prefabs/Guest", &parentObject->GetTransform());
  Spawner* spawner = copy->GetComponent<Spawner>();
  EXPECT_EQ(spawner->awakes, 0);
  std::vector<std::string> injected;
  // The callback sees the new objects after they are built and before they awake, which is the
  // moment to inject something into them. The parent object is not in the list, as it was created
  // outside the batch.
  world.CommitBatch([&](const std::vector<GameObject*>& objects) {
    for (GameObject* o : objects) injected.push_back(o->Name());
    EXPECT_EQ(spawner->awakes, 0);
  });
  EXPECT_EQ(injected, (std::vector<std::string>{"Guest", "Hat"}));
  EXPECT_EQ(spawner->awakes, 1);
  EXPECT_EQ(spawner->countAtAwake, 5);  // fields are read before anything awakes

  EXPECT_FALSE(copy->IsTemplate());
  EXPECT_EQ(copy->GetTransform().Parent(), &parentObject->GetTransform());
  ExpectGuest(*copy, files.LoadDataAsset<GameConfig>("Configs/Game").Get());  // refs point into the copy
  Spawner* original = guest->GetComponent<Spawner>();
  // The effect is described inline in the template, so the copy must own a separate object;
  // sharing it would let one instance change another.
  EXPECT_NE(spawner->_effect, original->_effect);
  // Growing the copy's list to three must leave the template's at two.
  spawner->_items.push_back(9);
  EXPECT_EQ(original->_items.size(), 2u);

  // At the root, or keeping the world placement, a copy takes the template's placement as world.
  GameObject* kept = files.InstantiateTemplate(*guest, &parentObject->GetTransform(), true);
  world.CommitBatch();
  ExpectNear(kept->GetTransform().Position(), {1, 2, 3});
  // The parent stands at x = 10 and the copy keeps world x = 1, so its local x is 1 - 10 = -9. The
  // parent's y and z are 0 and change nothing.
  ExpectNear(kept->GetTransform().LocalPosition(), {-9, 2, 3});
  GameObject* atRoot = files.InstantiateTemplate("Prefabs/Guest");
  world.CommitBatch();
  EXPECT_EQ(atRoot->GetScene(), world.ActiveScene());
  ExpectNear(atRoot->GetTransform().Position(), {1, 2, 3});
}

TEST_F(DataTemplates, ClonesOfLiveObjectsKeepReferencesThatLeaveTheHierarchy) {
  GameObject* outside = world.CreateObject("Outside");
  GameObject* root = world.CreateObject("Root");
  GameObject* child = world.CreateObject("Child", &root->GetTransform());
  child->GetTransform().SetLocalPosition({0, 0, 4});
  auto* s = root->AddComponent<Spawner>();
  // The only object reference that leaves the cloned hierarchy. The clone must keep it as it is,
  // while _anchor and _peer have to be redirected into the clone.
  s->_target = Ref<GameObject>(outside);
  s->_anchor = Ref<Transform>(&child->GetTransform());
  s->_peer = Ref<Spawner>(s);
  s->_config = files.LoadDataAsset<GameConfig>("Configs/Game");
  // Differs from the default state, so the check on the clone shows that the flag was really
  // carried over.
  s->SetEnabled(false);

  GameObject* clone = files.CloneObject(*root);
  world.CommitBatch();
  auto* c = clone->GetComponent<Spawner>();
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c, s);
  EXPECT_EQ(c->_target.Get(), outside);
  ASSERT_EQ(clone->GetTransform().ChildCount(), 1);
  EXPECT_EQ(c->_anchor.Get(), clone->GetTransform().GetChild(0));
  EXPECT_EQ(c->_peer.Get(), c);
  EXPECT_EQ(c->_config, s->_config);
  EXPECT_FALSE(c->Enabled());
  ExpectNear(clone->GetTransform().GetChild(0)->LocalPosition(), {0, 0, 4});
}

// ---------------------------------------------------------------- scenes

TEST_F(DataScenes, LoadIntoCreatesTheSceneObjectsInOneBatch) {
  // The caller creates the scene; LoadSceneInto only fills it and leaves the commit to the caller.
  Scene& lobby = world.CreateScene("Lobby", "Scenes/Lobby");
  files.LoadSceneInto("Scenes/Lobby", lobby);
  ASSERT_EQ(lobby.RootObjects().size(), 2u);
  GameObject* desk = lobby.RootObjects()[0];
  GameObject* lamp = lobby.RootObjects()[1];
  Spawner* spawner = desk->GetComponent<Spawner>();
  EXPECT_EQ(spawner->awakes, 0);
  std::vector<GameObject*> batch;
  // The list is copied out because the callback gets only a reference to it.
  world.CommitBatch([&](const std::vector<GameObject*>& objects) { batch = objects; });
  EXPECT_EQ(spawner->awakes, 1);

  EXPECT_EQ(desk->Name(), "Desk");
  EXPECT_EQ(lamp->Layer(), 5);
  GameObject* bell = &desk->GetTransform().GetChild(0)->GetGameObject();
  // The batch runs depth first: the desk's child comes before the next root object.
  EXPECT_EQ(batch, (std::vector<GameObject*>{desk, bell, lamp}));
  ASSERT_EQ(spawner->_injected.size(), 3u);
  EXPECT_EQ(spawner->_injected[0].Get(), desk);
  EXPECT_EQ(spawner->_injected[1].Get(), lamp);
  EXPECT_EQ(spawner->_injected[2].Get(), bell);
  GameObject* guest = files.LoadTemplate("Prefabs/Guest");
  // A reference to a template file gives the template itself, not an instance, and one declared as
  // a component gives the template's first component of that type.
  EXPECT_EQ(spawner->_prefab.Get(), guest);
  EXPECT_EQ(spawner->_guestSpawner.Get(), guest->GetComponent<Spawner>());
}

// ---------------------------------------------------------------- errors

class DataErrors : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterTestTypes(); }
  // The members are initialised before this body runs, so World and DataFiles exist before their
  // root directory does. Clearing the directory first removes what an aborted run with the same
  // name and process id may have left.
  DataErrors() {
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "Configs");
    std::filesystem::create_directories(root / "Scenes");
    std::filesystem::create_directories(root / "Prefabs");
    Write("Configs/Good", R"({"kind": "asset", "$type": "Tests.Data.GameConfig, EngineTests"})");
  }
  // The files are removed while the world and its DataFiles are still alive, since members are
  // destroyed after this body.
  ~DataErrors() override { std::filesystem::remove_all(root); }

  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next load. An existing file is overwritten; its directory must exist, as a failed open goes
  // unnoticed here.
  void Write(const std::string& key, const std::string& text) { std::ofstream(root / (key + ".json")) << text; }

  // Per test and process: test cases may run side by side.
  std::filesystem::path root = std::filesystem::path(::testing::TempDir()) /
                               ("data_errors_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                                "_" + std::to_string(::getpid()));
  // Must come after root, which its initializer reads; members are initialised in the order of
  // declaration.
  World world{TestSettings(root)};
  DataFiles files{world};
};

// Takes the inside of the list, so a caller can pass several objects separated by commas.
std::string SceneText(const std::string& objects) { return R"({"kind": "scene", "objects": [)" + objects + "]}"; }
// An object with children nested `levels` deep.
std::string Nested(int levels) {
  // Nested(1) gives {"children": [{}]}. A level adds two steps of JSON nesting, an object and an
  // array, so 300 levels go far beyond the limit of 256.
  std::string text;
  for (int i = 0; i < levels; ++i) text += R"({"children": [)";
  text += "{}";
  for (int i = 0; i < levels; ++i) text += "]}";
  return text;
}
// Has no braces around it, so that callers can append further members to the same JSON object.
const std::string kSpawner = R"("$type": "Tests.Data.Spawner, EngineTests")";

// Runs a table of broken scenes through one loop. A case must throw the expected message, and
// afterwards the scene must be empty, the world's object count unchanged and no batch open.
TEST_F(DataErrors, BrokenScenesAreRefusedWithFileAndFieldAndLeaveNothingBehind) {
  // The first component is valid and the second fails on its third item, so the load has already
  // built something that it must take back.
  const std::string twoComponents =
      SceneText(R"({"components": [{)" + kSpawner + R"(}, {)" + kSpawner + R"(, "_items": [1, 2, "x"]}]})");
  // The columns are a label, the file text and the expected message. A message that ends in a
  // space is only the start of the real one.
  const std::vector<std::tuple<const char*, std::string, std::string>> cases = {
      {"field deep in a list", twoComponents, "Scenes/Broken: objects[0].components[1]._items[2]: expected a number"},
      {"typo in a component", SceneText(R"({"components": [{)" + kSpawner + R"(, "_cuont": 1}]})"),
       "Scenes/Broken: objects[0].components[0]._cuont: unknown member"},
      {"typo in an object", SceneText(R"({"name": "A"}, {"posiiton": [0, 0, 0]})"),
       "Scenes/Broken: objects[1].posiiton: unknown member"},
      {"typo at the top", R"({"kind": "scene", "object": []})", "Scenes/Broken: object: unknown member"},
      {"unknown type", SceneText(R"({"components": [{"$type": "Tests.Data.Nothing, EngineTests"}]})"),
       "Scenes/Broken: objects[0].components[0]: unknown type 'Tests.Data.Nothing, EngineTests'"},
      {"not a component", SceneText(R"({"components": [{"$type": "Tests.Data.GameConfig, EngineTests"}]})"),
       "Scenes/Broken: objects[0].components[0]: type 'Tests.Data.GameConfig, EngineTests' is not a "
       "Engine.Component, Engine"},
      {"a transform entry", SceneText(R"({"components": [{"$type": "Engine.Transform, Engine"}]})"),
       "Scenes/Broken: objects[0].components[0]: type 'Engine.Transform, Engine' cannot be created from data"},
      {"no type", SceneText(R"({"components": [{"_count": 1}]})"),
       "Scenes/Broken: objects[0].components[0]: missing \"$type\""},
      {"unknown id", SceneText(R"({"components": [{)" + kSpawner + R"(, "_target": {"$ref": 99}}]})"),
       "Scenes/Broken: objects[0].components[0]._target: no object or component with id 99"},
      {"id used twice", SceneText(R"({"id": 1}, {"children": [{"id": 1}]})"),
       "Scenes/Broken: objects[1].children[0].id: id 1 is used twice"},
      {"object without the component",
       SceneText(R"({"id": 1}, {"components": [{)" + kSpawner + R"(, "_peer": {"$ref": 1}}]})"),
       "Scenes/Broken: objects[1].components[0]._peer: id 1 is an object with no Tests.Data.Spawner, EngineTests"},
      {"asset of another class", SceneText(R"({"components": [{)" + kSpawner + R"(, "_target": {"$asset": "Configs/Good"}}]})"),
       "Scenes/Broken: objects[0].components[0]._target: asset 'Configs/Good' is a Tests.Data.GameConfig, "
       "EngineTests, not a Engine.GameObject, Engine"},
      {"bad reference", SceneText(R"({"components": [{)" + kSpawner + R"(, "_target": 3}]})"),
       "Scenes/Broken: objects[0].components[0]._target: expected a reference: null, {\"$ref\": <id>} or "
       "{\"$asset\": \"<key>\"}"},
      {"layer", SceneText(R"({"layer": 32})"), "Scenes/Broken: objects[0].layer: expected a layer from 0 to 31"},
      {"rotation", SceneText(R"({"rotation": [0, 0]})"),
       "Scenes/Broken: objects[0].rotation: expected Euler degrees [x,y,z] or a quaternion [x,y,z,w]"},
      {"children not a list", SceneText(R"({"children": {}})"), "Scenes/Broken: objects[0].children: expected an array"},
      {"wrong kind", R"({"kind": "template", "object": {}})",
       "Scenes/Broken: kind: expected \"scene\", found \"template\""},
      {"no kind", R"({"objects": []})", "Scenes/Broken: kind: expected \"scene\", \"template\" or \"asset\""},
      // A broken or missing file is named with the field that refers to it.
      {"broken referenced asset",
       SceneText(R"({"components": [{)" + kSpawner + R"(, "_config": {"$asset": "Configs/Broken"}}]})"),
       "Scenes/Broken: objects[0].components[0]._config: Configs/Broken: _slots: expected an integer"},
      {"missing referenced asset",
       SceneText(R"({"components": [{)" + kSpawner + R"(, "_config": {"$asset": "Configs/Missing"}}]})"),
       "Scenes/Broken: objects[0].components[0]._config: Configs/Missing: no data file at "},
      {"key leaving the root", SceneText(R"({"components": [{)" + kSpawner + R"(, "_config": {"$asset": "../Good"}}]})"),
       "Scenes/Broken: objects[0].components[0]._config: '../Good': not an asset key"},
      {"missing addressed asset",
       SceneText(R"({"components": [{)" + kSpawner + R"(, "_scene": "Scenes/Nowhere"}]})"),
       "Scenes/Broken: objects[0].components[0]._scene: no data file for the asset key 'Scenes/Nowhere'"},
      {"malformed", R"({"kind": "scene", "objects": [)", "Scenes/Broken: malformed JSON: "},
      {"number beyond the double range", SceneText(R"({"position": [0, 1e400, 0]})"),
       "Scenes/Broken: malformed JSON: "},
      {"number beyond the float range", SceneText(R"({"position": [0, 1e300, 0]})"),
       "Scenes/Broken: objects[0].position[1]: number out of range"},
      {"integer out of range", SceneText(R"({"components": [{)" + kSpawner + R"(, "_count": 1e10}]})"),
       "Scenes/Broken: objects[0].components[0]._count: "},
      {"children nested too deep", SceneText(Nested(300)), "Scenes/Broken: nested deeper than 256 levels"},
  };
  // Wrong on purpose: _slots is a string. The case "broken referenced asset" reaches this file
  // through a scene, and its message must name both files.
  Write("Configs/Broken", R"({"kind": "asset", "$type": "Tests.Data.GameConfig, EngineTests", "_slots": "3"})");
  std::size_t refused = 0;
  for (const auto& [what, text, message] : cases) {
    SCOPED_TRACE(what);
    // Checks the tally left by the earlier cases, then counts the one about to run: 0 before the
    // first, 1 before the second. A failure inside a referenced asset therefore adds one refusal,
    // not one for each file involved.
    EXPECT_EQ(files.Refusals().size(), refused++);
    // The same key gets new text in each round, so a load has to read the file again and may not
    // reuse an earlier result.
    Write("Scenes/Broken", text);
    Scene& scene = world.CreateScene(what);
    std::size_t objectsBefore = world.ObjectCount();
    try {
      files.LoadSceneInto("Scenes/Broken", scene);
      world.CommitBatch();
      ADD_FAILURE() << "no error";
    } catch (const SerializationError& e) {
      std::string got = e.what();
      // For example, the integer range case expects "..._count: " and accepts whatever words
      // follow it.
      if (message.back() == ' ')  // ends in a path or a parser's words
        EXPECT_EQ(got.substr(0, message.size()), message);
      else
        EXPECT_EQ(got, message);
    }
    EXPECT_TRUE(scene.RootObjects().empty());
    EXPECT_EQ(world.ObjectCount(), objectsBefore);
    // An object created outside a batch is live at once. Had the failed load left its batch open,
    // the probe would be waiting in it instead.
    GameObject* probe = world.CreateObject("probe", nullptr, &scene);
    EXPECT_TRUE(world.IsLive(*probe)) << "a batch was left open";
    Object::DestroyImmediate(probe);
  }
}

TEST_F(DataErrors, OnlyARegularFileOfBoundedSizeIsRead) {
  // The link leads to a device that never ends, so reading until end of file would not return. The
  // pipe below would block a plain open until some writer appeared.
  std::filesystem::create_symlink("/dev/zero", root / "Configs/Zero.json");
  ASSERT_EQ(::mkfifo((root / "Configs/Pipe.json").c_str(), 0644), 0);
  std::ofstream(root / "Configs/Huge.json") << "{";
  // Extends the file to one byte past the limit, the smallest size that must be refused, without
  // writing the content out.
  std::filesystem::resize_file(root / "Configs/Huge.json", io::kMaxFileBytes + 1);
  for (const char* key : {"Configs/Zero", "Configs/Pipe", "Configs/Huge"}) {
    SCOPED_TRACE(key);
    try {
      files.LoadAsset(key);
      ADD_FAILURE() << "no error";
    } catch (const SerializationError& e) {
      // Searching backwards from position 0 can match only at the start, so this tests for the
      // prefix and leaves the rest of the message open.
      EXPECT_EQ(std::string(e.what()).rfind(std::string(key) + ": cannot read ", 0), 0u) << e.what();
    }
  }
  EXPECT_EQ(files.Refusals().size(), 3u);
}

TEST_F(DataErrors, ADeepHierarchyWithinTheLimitLoadsAndCopies) {
  Write("Scenes/Deep", SceneText(Nested(126)));  // 254 levels of nesting
  Scene& scene = world.CreateScene("Deep");
  files.LoadSceneInto("Scenes/Deep", scene);
  world.CommitBatch();
  ASSERT_EQ(scene.RootObjects().size(), 1u);
  GameObject* copy = files.CloneObject(*scene.RootObjects().front());
  world.CommitBatch();
  int depth = 0;
  // Follows the first child down to the object without children. It counts steps, not objects: 127
  // objects in a chain give 126.
  for (Transform* t = &copy->GetTransform(); !t->Children().empty(); t = t->Children().front()) ++depth;
  EXPECT_EQ(depth, 126);
  EXPECT_TRUE(files.Refusals().empty());
}

TEST_F(DataErrors, BrokenAssetsAndTemplatesAreRefusedAndNotCached) {
  // A missing template throws; the caller does not get a null pointer.
  EXPECT_THROW(files.LoadTemplate("Prefabs/Missing"), SerializationError);
  Write("Configs/Typo", R"({"kind": "asset", "$type": "Tests.Data.GameConfig, EngineTests", "_slost": 1})");
  Write("Configs/Untyped", R"({"kind": "asset", "_slots": 1})");
  Write("Configs/Component", R"({"kind": "asset", "$type": "Tests.Data.Spawner, EngineTests"})");
  // 1.5 must be refused for an integer field, not cut to 1. The component sits in a child, so the
  // error path has to lead through children[0].
  Write("Prefabs/Broken", R"({"kind": "template", "object": {"children": [{"components": [{)" + kSpawner +
                              R"(, "_count": 1.5}]}]}})");
  const std::pair<const char*, const char*> cases[] = {
      {"Configs/Typo", "Configs/Typo: _slost: unknown member"},
      {"Configs/Untyped", "Configs/Untyped: missing \"$type\""},
      {"Configs/Component",
       "Configs/Component: type 'Tests.Data.Spawner, EngineTests' is not a Engine.ScriptableObject, Engine"},
  };
  for (const auto& [key, message] : cases) {
    SCOPED_TRACE(key);
    try {
      // LoadAsset is given no expected type, so the class comes from the file's "$type" alone.
      // That is why a missing one is an error.
      files.LoadAsset(key);
      ADD_FAILURE() << "no error";
    } catch (const SerializationError& e) {
      EXPECT_STREQ(e.what(), message);
    }
  }
  // The broken template already has its root and child when the bad field is reached; the count
  // shows that they are gone after the failure.
  std::size_t objectsBefore = world.ObjectCount();
  for (int attempt = 0; attempt < 2; ++attempt) {  // a failed read is not cached
    try {
      files.LoadTemplate("Prefabs/Broken");
      ADD_FAILURE() << "no error";
    } catch (const SerializationError& e) {
      EXPECT_STREQ(e.what(), "Prefabs/Broken: object.children[0].components[0]._count: expected an integer");
    }
  }
  EXPECT_EQ(world.ObjectCount(), objectsBefore);
  // The file is valid but its kind is "asset", so it must not load as a template.
  EXPECT_THROW(files.LoadTemplate("Configs/Good"), SerializationError);
}

using DataAssetEntries = DataErrors;

TEST_F(DataAssetEntries, SharedSlotsHoldTheAssetItselfAndWriteItBackAsItsKey) {
  // Shade is both a data asset and an effect, so one object can be reached by key and also sit in
  // effect slots.
  Write("Configs/Shade", R"({"kind": "asset", "$type": "Tests.Data.Shade, EngineTests", "_tone": 2})");
  Write("Configs/Palette", R"({"kind": "asset", "$type": "Tests.Data.Palette, EngineTests", "_effects": [
      {"$asset": "Configs/Shade"}, {"$type": "Tests.Data.Glow, EngineTests", "_strength": 1}, {"$asset": "Configs/Shade"}]})");
  Write("Prefabs/Holder", R"({"kind": "template", "object": {"components": [{)" + kSpawner +
                              R"(, "_effect": {"$asset": "Configs/Shade"}}]}})");

  // Loaded before Shade is asked for by name, so Shade is first read through the palette's
  // references. The load after it must return that same object.
  Ref<Palette> palette = files.LoadDataAsset<Palette>("Configs/Palette");
  Ref<Shade> shade = files.LoadDataAsset<Shade>("Configs/Shade");
  ASSERT_EQ(palette->_effects.size(), 3u);
  // The IEffect part can lie at another address than the Shade itself, so the pointer is converted
  // before the comparison.
  EXPECT_EQ(palette->_effects[0].get(), static_cast<IEffect*>(shade.Get()));
  EXPECT_EQ(palette->_effects[2], palette->_effects[0]);
  EXPECT_EQ(shade->weak_from_this().lock().get(), shade.Get());  // made shared: it can hand out owners

  // A copy of an object keeps the one asset.
  GameObject* copy = files.InstantiateTemplate("Prefabs/Holder");
  world.CommitBatch();
  EXPECT_EQ(copy->GetComponent<Spawner>()->_effect.get(), static_cast<IEffect*>(shade.Get()));

  // A context set up by hand, apart from the one DataFiles uses for its own loads. The callback
  // turns a key back into the shared asset; it captures the fixture, so the context must not
  // outlive the test.
  SerializeContext context;
  context.resolveAsset = [this](const std::string& key, Archive&) -> std::shared_ptr<Trackable> {
    return files.LoadSharedAsset(key);
  };
  // The asset is written as its key, because its content belongs to its own file, while the Glow
  // between the two references has no key and is written out in full.
  Json written = ToJson(palette->_effects, context);
  EXPECT_EQ(written.dump(),
            R"([{"$asset":"Configs/Shade"},{"$type":"Tests.Data.Glow, EngineTests","_strength":1.0},{"$asset":"Configs/Shade"}])");
  auto back = FromJson<std::vector<std::shared_ptr<IEffect>>>(written, context);
  // Reading the text back must find the existing asset through the callback; a new Shade with
  // equal fields would not do.
  EXPECT_EQ(back[0].get(), static_cast<IEffect*>(shade.Get()));

  const std::tuple<const char*, std::string, std::string> refused[] = {
      {"not of the slot's type", R"({"_effects": [{"$asset": "Configs/Good"}]})",
       "x: _effects[0]: asset 'Configs/Good' is a Tests.Data.GameConfig, EngineTests, not a Tests.Data.IEffect, EngineTests"},
      {"an owning slot", R"({"_owned": {"$asset": "Configs/Shade"}})", "x: _owned: a data asset cannot be owned by this field"},
      {"a key that is no text", R"({"_effects": [{"$asset": 3}]})", "x: _effects[0].$asset: expected a string"},
  };
  // Supplies the file name at the start of the messages: with "x", the errors begin "x: ".
  context.file = "x";
  for (const auto& [what, text, message] : refused) {
    SCOPED_TRACE(what);
    // A new target for each case, so that whatever one read filled in before it failed cannot
    // affect the next.
    Palette target;
    try {
      ReadInto(target, ParseJson(text), context);
      ADD_FAILURE() << "no error";
    } catch (const SerializationError& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
  // Saves name no assets.
  EXPECT_THROW(FromJson<std::vector<std::shared_ptr<IEffect>>>(written), SerializationError);
}

}  // namespace
}  // namespace engine
