// Interaction zones: dwell timing and progress against real trigger contacts, one
// target at a time, the mask, targets that vanish inside, and the handler that runs
// behaviours on the zone's interaction.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "economy/RegisterTypes.h"
#include "economy/zones/InteractionZone.h"
#include "engine/di/Container.h"
#include "engine/di/Injectors.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/World.h"

using namespace economy;
using engine::GameObject;
using engine::Vector3;

namespace {

const Vector3 kInside{0, 0, 0};
// Far enough that a walker's sphere of radius 0.4 does not touch the zone.
const Vector3 kOutside{20, 0, 0};

// Drives a zone through a real trigger collider and records its four events in one trace, so a
// test checks both which events came and in what order.
class Zone : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { economy::RegisterTypes(); }

  static engine::WorldSettings Settings() {
    engine::WorldSettings settings;
    settings.frameTime = 0.125;  // exact in binary: eight frames make the default second
    return settings;
  }

  Zone() {
    GameObject* object = GameObject::Create("Zone");
    object->AddComponent<engine::BoxCollider>()->SetIsTrigger(true);
    zone = object->AddComponent<InteractionZone>();
    // Matches the default layer of Walker; a walker put on another layer is one the zone must
    // ignore.
    zone->mask = engine::LayerMask::Of({8});
    zone->OnEntered.Subscribe([this](GameObject* o) { trace.push_back("entered " + Name(o)); });
    zone->OnLeaved.Subscribe([this](GameObject* o) { trace.push_back("leaved " + Name(o)); });
    zone->OnInteractionStarted.Subscribe([this] { trace.push_back("started"); });
    zone->OnInteractionStopped.Subscribe([this] { trace.push_back("stopped"); });
  }

  // The zone can raise its leave event with null, when the target was destroyed inside, so the
  // name has to cope with that.
  static std::string Name(GameObject* o) { return o ? o->Name() : "null"; }

  // Makes a body that can touch the trigger. It is kinematic, so it stays where MoveTo puts it
  // instead of falling or being pushed.
  GameObject* Walker(const std::string& name, int layer = 8, Vector3 at = kOutside) {
    GameObject* o = GameObject::Create(name);
    o->SetLayer(layer);
    o->GetTransform().SetPosition(at);
    o->AddComponent<engine::SphereCollider>()->SetRadius(0.4f);
    o->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    return o;
  }
  static void MoveTo(GameObject* o, const Vector3& at) { o->GetTransform().SetPosition(at); }
  // Returns the events since the last call and empties the trace, so each check covers its own
  // stretch of time.
  std::vector<std::string> Take() { return std::exchange(trace, {}); }

  engine::World world{Settings()};
  InteractionZone* zone;
  std::vector<std::string> trace;
};

using Trace = std::vector<std::string>;

TEST_F(Zone, StartsOnceAfterTheDwellAndReportsProgress) {
  GameObject* player = Walker("player", 8, kInside);
  struct Frame {
    int frames;  // stepped so far
    float progress;
    Trace events;
  };
  const Frame frames[] = {
      {1, 0.0f, {"entered player"}},  // 0.125 s
      {4, 0.0f, {}},                  // 0.5 s: the start delay
      {6, 0.5f, {}},                  // 0.75 s
      {7, 0.75f, {}},                 // 0.875 s: not yet
      {8, 1.0f, {"started"}},         // 1 s
      {16, 1.0f, {}},                 // once per stay
  };
  int stepped = 0;
  for (const Frame& f : frames) {
    // The table counts frames from the start, so only the difference is stepped: going from the
    // row of 4 to the row of 6 takes two steps.
    world.StepFrames(f.frames - stepped);
    stepped = f.frames;
    EXPECT_FLOAT_EQ(zone->Progress(), f.progress) << f.frames;
    EXPECT_EQ(Take(), f.events) << f.frames;
  }
  EXPECT_EQ(zone->Target(), player);

  MoveTo(player, kOutside);
  world.Step();
  // On walking out, the interaction stops before the leave is reported. ResetTarget raises the two
  // the other way round.
  EXPECT_EQ(Take(), (Trace{"stopped", "leaved player"}));
  EXPECT_EQ(zone->Target(), nullptr);
  EXPECT_EQ(zone->Progress(), 0.0f);
}

TEST_F(Zone, LeavingEarlyStopsNothingAndAStayCountsFromZero) {
  GameObject* player = Walker("player", 8, kInside);
  // 0.875 s, one frame short of the dwell: nothing has started, so leaving has nothing to stop.
  world.StepFrames(7);
  MoveTo(player, kOutside);
  world.Step();
  EXPECT_EQ(Take(), (Trace{"entered player", "leaved player"}));

  MoveTo(player, kInside);
  // Had the first stay's seven frames been kept, the interaction would start on the first of
  // these.
  world.StepFrames(7);
  EXPECT_EQ(Take(), (Trace{"entered player"}));
  world.Step();
  EXPECT_EQ(Take(), (Trace{"started"}));
}

// The second walker enters while the first is the target. It is not queued, and its entry leaves
// no event in the trace checked at the end.
TEST_F(Zone, TakesOnlyMaskedObjectsAndOneAtATime) {
  Walker("stranger", 0, kInside);
  GameObject* first = Walker("first");
  GameObject* second = Walker("second");
  world.Step();
  EXPECT_EQ(zone->Target(), nullptr);

  MoveTo(first, kInside);
  world.Step();
  MoveTo(second, kInside);
  world.Step();
  EXPECT_EQ(zone->Target(), first);

  MoveTo(first, kOutside);
  world.StepFrames(3);
  EXPECT_EQ(zone->Target(), nullptr);  // the one still inside has to enter again
  MoveTo(second, kOutside);
  world.Step();
  MoveTo(second, kInside);
  world.Step();
  EXPECT_EQ(zone->Target(), second);
  EXPECT_EQ(Take(), (Trace{"entered first", "leaved first", "entered second"}));
}

// A reset by hand reports the leave first and the stop second. Interact then starts the
// interaction at once, with no dwell and no entry before it.
TEST_F(Zone, ResetTargetAndInteractRaiseInTheirOwnOrder) {
  Walker("player", 8, kInside);
  world.StepFrames(8);
  Take();
  zone->ResetTarget();
  EXPECT_EQ(Take(), (Trace{"leaved player", "stopped"}));
  EXPECT_EQ(zone->Target(), nullptr);
  EXPECT_EQ(zone->DwellTime(), 0.0f);

  zone->Interact();  // without a target
  EXPECT_TRUE(zone->Interacted());
  EXPECT_EQ(Take(), (Trace{"started"}));
}

// Takes the target away in three ways on the same zone. After each, one step must be enough to
// notice the loss, and a newcomer must be accepted, which shows the zone did not stay tied to the
// old target.
TEST_F(Zone, ATargetThatVanishesInsideIsReleasedAndTheNextComerServed) {
  enum class Vanish { Deactivated, Destroyed, ColliderDisabled };
  for (Vanish how : {Vanish::Deactivated, Vanish::Destroyed, Vanish::ColliderDisabled}) {
    GameObject* player = Walker("player", 8, kInside);
    // Runs the full dwell so that an interaction is under way and its stop can be seen.
    world.StepFrames(8);
    ASSERT_EQ(Take(), (Trace{"entered player", "started"}));
    switch (how) {
      case Vanish::Deactivated: player->SetActive(false); break;
      // The object is gone before the next step, so the zone has nothing left to name and the
      // leave carries null.
      case Vanish::Destroyed: engine::Object::DestroyImmediate(player); break;
      case Vanish::ColliderDisabled: player->GetComponent<engine::Collider>()->SetEnabled(false); break;
    }
    world.Step();
    const std::string left = how == Vanish::Destroyed ? "leaved null" : "leaved player";
    EXPECT_EQ(Take(), (Trace{"stopped", left}));
    EXPECT_EQ(zone->Target(), nullptr);

    GameObject* next = Walker("next");
    MoveTo(next, kInside);
    world.Step();
    EXPECT_EQ(zone->Target(), next);
    EXPECT_EQ(Take(), (Trace{"entered next"}));
    GameObject::Destroy(next);
    // In the destroyed case the pointer already dangles and must not be used again.
    if (how != Vanish::Destroyed) GameObject::Destroy(player);
    world.Step();
    // Drops what the clean-up raised, so the next pass starts with an empty trace.
    Take();
  }
}

// ---------------------------------------------------------------- the handler

struct Marker {};

// Writes into the fixture's own trace, which puts its calls in one sequence with the zone's
// events. The trace must outlive it.
class Recording : public fundamentals::IBehaviour {
 public:
  Recording(std::string name, std::vector<std::string>* trace) : name_(std::move(name)), trace_(trace) {}
  // Stays false unless the container calls this with a marker it could resolve.
  void Construct(std::shared_ptr<Marker> marker) { constructed = marker != nullptr; }
  void Perform(fundamentals::IImplementor&) override { trace_->push_back("perform " + name_); }
  void Interrupt(fundamentals::IImplementor&) override { trace_->push_back("interrupt " + name_); }
  bool constructed = false;

 private:
  std::string name_;
  std::vector<std::string>* trace_;
};

TEST_F(Zone, AHandlerPerformsAndInterruptsItsBehavioursInOrderWhileEnabled) {
  engine::di::Injectors::Register<Recording>();
  auto* handler = GameObject::Create("Handler")->AddComponent<InteractionHandler>();
  // Kept disabled while its zone and reactions are filled in, and until the first Interact has
  // shown that nothing is performed.
  handler->SetEnabled(false);
  handler->_interactionZone = engine::Ref<InteractionZone>(zone);
  for (const char* name : {"a", "b", "c"})
    handler->_interactionReaction.push_back(std::make_shared<Recording>(name, &trace));
  engine::di::ContainerBuilder builder;
  builder.RegisterInstance(std::make_shared<Marker>());
  auto container = builder.Build();
  container->Inject(*handler);
  // Injecting the handler must reach the behaviours in its list; the last one is checked.
  EXPECT_TRUE(std::static_pointer_cast<Recording>(handler->_interactionReaction[2])->constructed);

  zone->Interact();
  EXPECT_EQ(Take(), (Trace{"started"}));  // disabled: nothing performed

  handler->SetEnabled(true);
  zone->Interact();
  // There is no target, so no leave is raised, but the stop still comes and interrupts the
  // behaviours, in the order they were performed.
  zone->ResetTarget();
  EXPECT_EQ(Take(), (Trace{"started", "perform a", "perform b", "perform c", "stopped", "interrupt a", "interrupt b",
                           "interrupt c"}));

  handler->SetEnabled(false);
  zone->Interact();
  zone->ResetTarget();
  EXPECT_EQ(Take(), (Trace{"started", "stopped"}));
  container->Dispose();
}

// An object is stored under a name as the base type and handed out only if it is of the type asked
// for. A wrong type and an unknown name both give an empty reference.
TEST_F(Zone, AHandlerHandsOutItsNamedObjectsByType) {
  auto* handler = GameObject::Create("Handler")->AddComponent<InteractionHandler>();
  engine::Collider* box = zone->GetGameObject().GetComponent<engine::Collider>();
  handler->_objects["box"] = engine::Ref<engine::Object>(box);
  fundamentals::IImplementor& implementor = *handler;
  EXPECT_EQ(implementor.Get<engine::BoxCollider>("box").Get(), box);
  EXPECT_FALSE(implementor.Get<engine::SphereCollider>("box"));
  EXPECT_FALSE(implementor.Get<engine::BoxCollider>("missing"));
}

}  // namespace
