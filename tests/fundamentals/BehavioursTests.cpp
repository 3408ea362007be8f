// Handlers and behaviours: binding to attributes, the typed reactions, the core
// behaviours, their delayed forms, injection of groups and their data-file form.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "engine/di/Injectors.h"
#include "engine/runtime/World.h"
#include "engine/serialization/DataFiles.h"
#include "engine/serialization/TypeRegistry.h"
#include "fundamentals/attributes/Attributable.h"
#include "fundamentals/attributes/BoolAttribute.h"
#include "fundamentals/attributes/RegisterTypes.h"
#include "fundamentals/behaviours/AttributeHandlers.h"
#include "fundamentals/behaviours/Behaviours.h"
#include "tests/TempFolder.h"

using namespace fundamentals;
using engine::GameObject;
using engine::Ref;

namespace {

// Shared by all Recorder objects, so that calls from nested groups land in one sequence. SetUp
// clears it, as a global would otherwise carry entries from one test into the next.
std::vector<std::string> g_trace;

// An implementor with a table of named objects.
class TableImplementor : public IImplementor {
 public:
  std::map<std::string, Ref<engine::Object>> objects;
  // Uses find, not operator[], so that asking for an unknown key yields an empty reference and
  // leaves the table unchanged.
  Ref<engine::Object> FindObject(const std::string& key) override {
    auto it = objects.find(key);
    return it == objects.end() ? Ref<engine::Object>() : it->second;
  }
};

// GoogleTest builds a new fixture object for each test, so world and implementor start fresh,
// while type registration runs once for the suite. The world is declared before the implementor
// and so outlives the references in its table.
class BehavioursTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterTypes(); }
  void SetUp() override { g_trace.clear(); }

  engine::World world;
  TableImplementor implementor;
  // Tags of one class are equal, so this instance matches attributes added under VariablesTag even
  // though the tests pass no tag object of their own.
  const TagPtr variables = std::make_shared<VariablesTag>();
};

// An attributable scene object with a handler bound to it.
template <class H>
struct Bound {
  explicit Bound(const TagPtr& tag) {
    object = GameObject::Create("unit");
    // The object is switched off before the handler is added, so the handler is not enabled until
    // its attributable and tag are set and the test has added the attributes. A handler enabled
    // too early finds nothing to bind to.
    object->SetActive(false);
    unit = object->AddComponent<AttributableMonoBehaviour>();
    handler = object->AddComponent<H>();
    handler->SetAttributable(Ref<IAttributable>(unit));
    handler->SetTag(tag);
  }
  GameObject* object;
  AttributableMonoBehaviour* unit;
  H* handler;
};

// ---------------------------------------------------------------- handlers

TEST_F(BehavioursTest, StringHandlerShowsTheCurrentTextAtOnceThenEveryNewOne) {
  Bound<StringAttributeHandler> b(variables);
  auto label = GameObject::Create("label")->AddComponent<engine::ui::TextLabel>();
  b.handler->SetText(Ref<engine::ui::TextLabel>(label));
  auto text = std::make_shared<StringAttribute>("Lobby");
  b.unit->AddAttribute<VariablesTag, StringAttribute>(nullptr, text);

  // Enabling does two things: it shows the text already held, and it subscribes for later changes.
  b.object->SetActive(true);
  EXPECT_EQ(label->Text(), "Lobby");
  text->SetValue("Roof");
  EXPECT_EQ(label->Text(), "Roof");

  // While disabled the label keeps "Roof". The text set in the meantime is not lost, because
  // enabling again reads the current value.
  b.object->SetActive(false);
  text->SetValue("Ignored");
  EXPECT_EQ(label->Text(), "Roof");
  b.object->SetActive(true);
  EXPECT_EQ(label->Text(), "Ignored");
}

class CountingIntHandler : public IntAttributeHandler {
 public:
  std::vector<int> seen;
  // Replaces the reaction hook by a recorder, so a double subscription shows up as a repeated
  // number.
  void OnValueChangedHandler(int value) override { seen.push_back(value); }
};

TEST_F(BehavioursTest, IntHandlerSubscribesOncePerEnablingAndRetriesUntilTheAttributeExists) {
  Bound<CountingIntHandler> b(variables);
  // The attribute is looked up on enabling. Adding it afterwards does not wake the handler, so the
  // change to 4 goes unseen until the object is switched off and on.
  b.object->SetActive(true);  // no attribute yet: idle
  auto amount = std::make_shared<IntAttribute>(3, 0, 100);
  b.unit->AddAttribute<VariablesTag, IntAttribute>(nullptr, amount);
  amount->SetValue(4);
  EXPECT_TRUE(b.handler->seen.empty());

  // Each disabling must undo the subscription made by the enabling before it. If subscriptions
  // piled up over the three rounds, the single change to 5 would be recorded as {5, 5, 5}.
  for (int i = 0; i < 3; ++i) {
    b.object->SetActive(false);
    b.object->SetActive(true);
  }
  // Unlike the string handler, this one does not report the value it finds on enabling: the
  // attribute holds 4 here and the hook has not run.
  EXPECT_TRUE(b.handler->seen.empty()) << "the current value is not passed to the hook";
  amount->SetValue(5);
  EXPECT_EQ(b.handler->seen, std::vector<int>{5});
}

TEST_F(BehavioursTest, MaterialHandlerReplacesOnlyAnExistingSlot) {
  engine::Material red("red"), blue("blue"), green("green");
  struct Case {
    int index;
    std::vector<engine::Material*> expected;
  };
  // The renderer starts with {red, blue}. Index 0 or 1 swaps that slot for green; 2 is one past
  // the end and -1 lies before the start, so both leave the list as it was. An index equal to the
  // size must not append a slot.
  const std::vector<Case> cases = {
      {0, {&green, &blue}}, {1, {&red, &green}}, {2, {&red, &blue}}, {-1, {&red, &blue}}};
  for (const Case& c : cases) {
    Bound<MaterialAttributeHandler> b(variables);
    auto* renderer = b.object->AddComponent<engine::MeshRenderer>();
    renderer->SetMaterials({Ref<engine::Material>(red), Ref<engine::Material>(blue)});
    b.handler->SetMaterialIndex(c.index);
    // The handler gets its renderer from this attribute, stored under the same tag as the
    // material, and not from the game object. Both attributes are added before the object is
    // enabled.
    b.unit->AddAttribute<VariablesTag, RendererAttribute>(
        nullptr, std::make_shared<RendererAttribute>(Ref<engine::Renderer>(renderer)));
    auto material = std::make_shared<MaterialAttribute>();
    b.unit->AddAttribute<VariablesTag, MaterialAttribute>(nullptr, material);
    b.object->SetActive(true);

    MaterialAttribute next{Ref<engine::Material>(green)};
    material->SetInstance(&next);
    // Reduced to raw pointers so that the comparison goes by material identity.
    std::vector<engine::Material*> slots;
    for (const auto& m : renderer->Materials()) slots.push_back(m.Get());
    EXPECT_EQ(slots, c.expected) << "index " << c.index;
  }
}

TEST_F(BehavioursTest, MeshHandlersSetTheSharedMeshOfTheirComponent) {
  engine::Mesh hut("hut"), tower("tower");

  Bound<MeshAttributeHandler> plain(variables);
  auto* filter = plain.object->AddComponent<engine::MeshFilter>();
  // The mesh handler needs two attributes under its tag: one that names the filter to write to and
  // one that holds the mesh. Changing the second, after enabling, writes to the first.
  plain.unit->AddAttribute<VariablesTag, MeshFilterAttribute>(
      nullptr, std::make_shared<MeshFilterAttribute>(Ref<engine::MeshFilter>(filter)));
  auto plainMesh = std::make_shared<MeshAttribute>();
  plain.unit->AddAttribute<VariablesTag, MeshAttribute>(nullptr, plainMesh);
  plain.object->SetActive(true);
  MeshAttribute toHut{Ref<engine::Mesh>(hut)};
  plainMesh->SetInstance(&toHut);
  EXPECT_EQ(filter->SharedMesh().Get(), &hut);

  // The skinned handler acts only on a skinned renderer.
  for (bool skinned : {true, false}) {
    Bound<SkinnedMeshAttributeHandler> b(variables);
    // The two branches create unrelated pointer types, so one is cast to the common base to give
    // the conditional expression a type.
    engine::Renderer* renderer = skinned ? static_cast<engine::Renderer*>(b.object->AddComponent<engine::SkinnedMeshRenderer>())
                                         : b.object->AddComponent<engine::MeshRenderer>();
    b.unit->AddAttribute<VariablesTag, SkinnedMeshRendererAttribute>(
        nullptr, std::make_shared<SkinnedMeshRendererAttribute>(Ref<engine::Renderer>(renderer)));
    auto mesh = std::make_shared<MeshAttribute>();
    b.unit->AddAttribute<VariablesTag, MeshAttribute>(nullptr, mesh);
    b.object->SetActive(true);
    MeshAttribute toTower{Ref<engine::Mesh>(tower)};
    mesh->SetInstance(&toTower);
    // In the round with a plain mesh renderer there is no mesh to compare; passing then means that
    // the handler took the change without failing. A handler that cast without checking would
    // break here.
    if (auto* s = dynamic_cast<engine::SkinnedMeshRenderer*>(renderer)) {
      EXPECT_EQ(s->SharedMesh().Get(), &tower);
    }
  }
}

// ---------------------------------------------------------------- core behaviours

TEST_F(BehavioursTest, AddEffectAttributeAddsItsMarkerOnceAndInterruptRemovesIt) {
  Attributable unit;
  int added = 0, removed = 0;
  unit.OnAttributeAdded.Subscribe([&](const TagPtr&, const AttributePtr&) { ++added; });
  unit.OnAttributeRemoved.Subscribe([&](const TagPtr&, const AttributePtr&) { ++removed; });
  auto marker = std::make_shared<BoolAttribute>();
  AddEffectAttribute behaviour(Ref<IAttributable>(unit), marker);

  behaviour.Perform(implementor);
  // The second Perform finds the marker present and adds nothing, so the count stays at 1.
  // Listeners thus see one addition to match the one removal that Interrupt causes.
  behaviour.Perform(implementor);
  EXPECT_EQ(added, 1);
  // The attribute stored is the very object passed in, not a copy, so whoever holds the marker
  // shares its state with the unit.
  EXPECT_EQ((unit.GetAttribute<EffectsTag, BoolAttribute>()), marker);

  behaviour.Interrupt(implementor);
  EXPECT_EQ(removed, 1);
  EXPECT_FALSE((unit.ContainAttribute<EffectsTag, BoolAttribute>()));
}

TEST_F(BehavioursTest, SetBoolAnimatorBehaviourSetsOnPerformAndNegatesOnInterrupt) {
  auto* animator = GameObject::Create("hero")->AddComponent<engine::Animator>();
  // The last argument is the value Perform writes. Interrupt leaves the opposite, so true here
  // ends as false.
  SetBoolAnimatorBehaviour behaviour(Ref<engine::Animator>(animator), "Entered", true);
  behaviour.Perform(implementor);
  EXPECT_TRUE(animator->GetBool("Entered"));
  behaviour.Interrupt(implementor);
  EXPECT_FALSE(animator->GetBool("Entered"));
}

TEST_F(BehavioursTest, ChangeMaterialKeepsTheFirstOriginalAndChangeSpriteTheLatest) {
  engine::Material stone("stone"), glass("glass");
  auto* renderer = GameObject::Create("wall")->AddComponent<engine::MeshRenderer>();
  renderer->SetSharedMaterial(Ref<engine::Material>(stone));
  ChangeMaterialBehaviour material{Ref<engine::Renderer>(renderer), Ref<engine::Material>(glass)};
  material.Perform(implementor);
  // By now the renderer shows glass. The behaviour has to keep the stone it remembered on the
  // first call, or Interrupt would put back glass.
  material.Perform(implementor);
  EXPECT_EQ(renderer->SharedMaterial().Get(), &glass);
  material.Interrupt(implementor);
  EXPECT_EQ(renderer->SharedMaterial().Get(), &stone);

  engine::Sprite idle("idle"), lit("lit");
  auto* image = GameObject::Create("icon")->AddComponent<engine::ui::Image>();
  image->SetSprite(Ref<engine::Sprite>(idle));
  ChangeSpriteBehaviour sprite{Ref<engine::ui::Image>(image), Ref<engine::Sprite>(lit)};
  sprite.Perform(implementor);
  // The sprite behaviour remembers what it finds on every Perform. The first call remembers idle,
  // the second overwrites that with lit, so Interrupt restores lit. To get idle back, pair one
  // Perform with one Interrupt.
  sprite.Perform(implementor);
  sprite.Interrupt(implementor);
  EXPECT_EQ(image->GetSprite().Get(), &lit) << "the second perform remembered the lit sprite";
}

// Records its calls; takes a dependency through Construct.
struct Service {
  std::string name = "service";
};
class Recorder : public IBehaviour {
 public:
  explicit Recorder(std::string name = {}) : name(std::move(name)) {}
  // Runs during container injection, not on construction, so its place in the trace shows when and
  // in which order the group reached this child.
  void Construct(std::shared_ptr<Service> service) { g_trace.push_back("construct " + name + " " + service->name); }
  void Perform(IImplementor& i) override {
    g_trace.push_back("perform " + name);
    // The lookup goes through FindObject of the implementor given to the group. A group that
    // passed a different one would find no "self".
    EXPECT_TRUE(i.Get<GameObject>("self")) << "the group passes its implementor on";
  }
  void Interrupt(IImplementor&) override { g_trace.push_back("interrupt " + name); }
  std::string name;
};

TEST_F(BehavioursTest, BehaviourGroupRunsAndInjectsItsChildrenInListOrder) {
  // Registers how both classes receive their dependencies; this has to happen before Inject is
  // called on the group.
  engine::di::Injectors::Register<Recorder, BehaviourGroup>();
  implementor.objects["self"] = Ref<engine::Object>(GameObject::Create("self"));
  // The tree is a, then a nested group of b and c, then a null entry. A depth-first walk gives a,
  // b, c, and the null has to be skipped in injection, Perform and Interrupt alike.
  auto nested = std::make_shared<BehaviourGroup>(std::vector<std::shared_ptr<IBehaviour>>{
      std::make_shared<Recorder>("b"), std::make_shared<Recorder>("c")});
  BehaviourGroup group({std::make_shared<Recorder>("a"), nested, nullptr});

  engine::di::ContainerBuilder builder;
  builder.RegisterInstance(std::make_shared<Service>());
  auto container = builder.Build();
  // Only the outer group is handed to the container. The group passes the injection on to its
  // children, which is how the nested b and c get their service.
  container->Inject(group);
  group.Perform(implementor);
  group.Interrupt(implementor);

  // Interrupt runs in list order too, not in reverse, so a child cannot count on later ones being
  // undone first.
  EXPECT_EQ(g_trace, (std::vector<std::string>{"construct a service", "construct b service", "construct c service",
                                               "perform a", "perform b", "perform c", "interrupt a", "interrupt b",
                                               "interrupt c"}));
  container->Dispose();
}

// ---------------------------------------------------------------- delayed behaviours

TEST_F(BehavioursTest, DisableDelayedWaitsScaledSecondsAndOutlivesInterruptAndItsOwner) {
  GameObject* door = GameObject::Create("door");
  auto behaviour = std::make_shared<DisableDelayedBehaviour>(GameObjectList{Ref<GameObject>(door)}, 2.0f);
  behaviour->Perform(implementor);
  EXPECT_TRUE(door->ActiveSelf());

  // The waiting time adds up in scaled seconds: 1.0, then 5.0 times 0, then 0.9, which makes 1.9
  // of the 2.0 needed, so the door is still active before the last stretch.
  world.StepSeconds(1.0);
  engine::Time::SetTimeScale(0);
  world.StepSeconds(5.0);
  EXPECT_TRUE(door->ActiveSelf()) << "frozen while the time scale is 0";
  // The time scale is static and not a member of this world, so it is put back to 1 here; the
  // remaining steps would not advance the wait otherwise.
  engine::Time::SetTimeScale(1);
  world.StepSeconds(0.9);
  EXPECT_TRUE(door->ActiveSelf());

  // Neither an interrupt nor the end of the behaviour's owner cancels the wait.
  behaviour->Interrupt(implementor);
  // Drops the last owner while the wait is running. The pending work therefore has to hold its own
  // list of objects and must not reach back into the behaviour.
  behaviour.reset();
  world.StepSeconds(0.1);
  // One more frame lets the wait finish, since sums such as 1.0 + 0.9 + 0.1 need not come out as
  // exactly 2.0 in floating point.
  world.Step();
  EXPECT_FALSE(door->ActiveSelf());
}

TEST_F(BehavioursTest, DelayedBehavioursSkipObjectsDestroyedDuringTheWait) {
  engine::LogCapture log;
  GameObject* kept = GameObject::Create("kept");
  GameObject* gone = GameObject::Create("gone");
  kept->SetActive(false);
  gone->SetActive(false);
  // The object about to be destroyed comes first in the list, so the test also shows that skipping
  // it does not end the loop before "kept" is reached.
  EnableDelayedBehaviour enable(GameObjectList{Ref<GameObject>(gone), Ref<GameObject>(kept)}, 0.5);
  enable.Perform(implementor);
  engine::Object::Destroy(gone);
  world.StepSeconds(0.6);
  EXPECT_TRUE(kept->ActiveSelf());
  // Skipping a destroyed object is an expected case and must leave no message in the log.
  EXPECT_TRUE(log.Lines().empty());
}

// ---------------------------------------------------------------- data files

class DataProbe : public engine::Component {
 public:
  std::vector<std::shared_ptr<IBehaviour>> _behaviours;
  // The field name is the key looked up in the data file, so it has to match "_behaviours" in the
  // JSON below.
  void Serialize(engine::Archive& a) override { a.Field("_behaviours", _behaviours); }
};
class Counter : public engine::Component {
 public:
  int hits = 0;
  void Hit() { ++hits; }
};

TEST_F(BehavioursTest, BehavioursAndInspectorEventsReadFromADataFile) {
  // These names must equal the "$type" strings in the scene file, and "Hit" must equal its
  // "method" entries. All three registrations have to precede the loading.
  engine::TypeRegistry::Register<DataProbe>("Tests.Fundamentals.DataProbe, FundamentalsTests");
  engine::TypeRegistry::Register<Counter>("Tests.Fundamentals.Counter, FundamentalsTests");
  engine::InspectorEvent::RegisterMethod<&Counter::Hit>("Hit");

  const testing_support::TempFolder root("behaviours-tests");
  std::filesystem::create_directories(root.path() / "Scenes");
  // Ids of objects and components share one numbering: 1 is the lamp, 2 its counter component. The
  // event calls refer to the component, while the disabling behaviour refers to the object.
  std::ofstream(root.path() / "Scenes" / "Stage.json") << R"({"kind": "scene", "objects": [
    {"name": "lamp", "id": 1, "components": [{"$type": "Tests.Fundamentals.Counter, FundamentalsTests", "id": 2}]},
    {"name": "stage", "components": [{"$type": "Tests.Fundamentals.DataProbe, FundamentalsTests", "_behaviours": [
      {"$type": "Implementations.Fundamentals.BehaviourGroup, Fundamentals", "_behaviours": [
        {"$type": "Implementations.Fundamentals.UnityEventBehaviour, Fundamentals",
         "OnPerformedEvent": {"calls": [{"target": {"$ref": 2}, "method": "Hit"}, {"target": {"$ref": 2}, "method": "Hit"}]}},
        {"$type": "Implementations.Fundamentals.DisableBehaviour, Fundamentals", "_objectsToDisable": [{"$ref": 1}]}]}]}]}]})";

  engine::WorldSettings settings;
  settings.assetsRoot = root;
  // A second world next to the fixture's one, because the assets root is given through the
  // settings at construction.
  engine::World dataWorld(settings);
  engine::DataFiles files(dataWorld);
  engine::Scene& scene = dataWorld.CreateScene("Stage");
  files.LoadSceneInto("Scenes/Stage", scene);
  dataWorld.CommitBatch();

  GameObject* lamp = dataWorld.FindObject("lamp");
  auto* probe = dataWorld.FindObject("stage")->GetComponent<DataProbe>();
  // The list holds one entry, the group; the event and the disabling behaviour are its children.
  // ASSERT stops the test here, as the next lines index element 0.
  ASSERT_EQ(probe->_behaviours.size(), 1u);
  probe->_behaviours[0]->Perform(implementor);
  // The same target and method are listed twice and run twice, so repeated calls are not merged.
  EXPECT_EQ(lamp->GetComponent<Counter>()->hits, 2);
  EXPECT_FALSE(lamp->ActiveSelf());
  // Interrupting the group reaches the disabling behaviour inside it, which switches the lamp back
  // on.
  probe->_behaviours[0]->Interrupt(implementor);
  EXPECT_TRUE(lamp->ActiveSelf());
}

}  // namespace
