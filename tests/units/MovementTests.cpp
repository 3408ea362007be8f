// Destination handlers and movement strategies: the player's character-controller
// handler (speed share, markers, animator), the visitors' navigation handler, the
// elevator's timing over physics steps, the death handler, the strategies' edge
// rules, paths around obstacles, gravity and pushing, the agent enabler, and the
// classes authored in data files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/World.h"
#include "engine/serialization/DataFiles.h"
#include "fundamentals/attributes/Tags.h"
#include "fundamentals/utilities/AnimatorTools.h"
#include "units/RegisterTypes.h"
#include "units/movement/CharacterControllerExtensions.h"
#include "units/movement/CharacterControllerPhysics.h"
#include "units/movement/DeathAttributeHandler.h"
#include "units/movement/DestinationHandlers.h"
#include "units/movement/MovementStrategies.h"
#include "units/movement/NavMeshAgentHandler.h"
#include "units/units/Unit.h"
#include "units/units/UnitAttributes.h"
#include "tests/TempFolder.h"

using namespace units;
using engine::GameObject;
using engine::Vector3;
using fundamentals::CharacteristicsTag;
using fundamentals::EffectsTag;
using fundamentals::VariablesTag;
namespace math = engine::math;

namespace {

// A unit with the four movement attributes.
Unit* AddUnit(GameObject* o, float movementSpeed, float rotationSpeed = 0) {
  // Gives the unit the attributes that the handlers in these tests read. The destination starts at
  // the object's present position, so a unit counts as arrived until a test writes another point;
  // an object that should start elsewhere has to be placed before this call.
  auto* unit = o->AddComponent<Unit>();
  unit->AddAttribute<VariablesTag, DestinationPointAttribute>(
      nullptr, std::make_shared<DestinationPointAttribute>(o->GetTransform().Position()));
  unit->AddAttribute<VariablesTag, SpeedMultiplierAttribute>(nullptr, std::make_shared<SpeedMultiplierAttribute>(1, 0, 1));
  unit->AddAttribute<CharacteristicsTag, MovementSpeedAttribute>(
      nullptr, std::make_shared<MovementSpeedAttribute>(movementSpeed, 0, 0));
  unit->AddAttribute<CharacteristicsTag, RotationSpeedAttribute>(
      nullptr, std::make_shared<RotationSpeedAttribute>(rotationSpeed, 0, 0));
  return unit;
}

void SetDestination(Unit* unit, const Vector3& point) {
  // Writes into the attribute that AddUnit stored instead of adding a new one, so whatever watches
  // that attribute sees the change. The lookup result is used unchecked: the unit must already
  // carry the attribute under VariablesTag.
  unit->GetAttribute<VariablesTag, DestinationPointAttribute>()->SetValue(point);
}
void SetMultiplier(Unit* unit, float share) {
  unit->GetAttribute<VariablesTag, SpeedMultiplierAttribute>()->SetValue(share);
}
template <class Marker>
bool Has(Unit* unit) {
  // Looks under EffectsTag only. The same attribute class added under another tag does not count
  // as a marker.
  return unit->ContainAttribute<EffectsTag, Marker>();
}
// How often a marker of class M was added to the unit.
template <class M>
std::shared_ptr<int> CountAdds(Unit* unit) {
  // The counter is shared between the caller and the subscription, so it stays valid after this
  // function returns. It sees only additions made after the call, whatever their tag, and removals
  // do not lower it; subscribe before the first event that should count.
  auto count = std::make_shared<int>(0);
  unit->OnAttributeAdded.Subscribe([count](const fundamentals::TagPtr&, const fundamentals::AttributePtr& a) {
    if (dynamic_cast<M*>(a.get())) ++*count;
  });
  return count;
}

// Runs frames until `steps` more physics steps have run.
void StepPhysics(engine::World& world, int steps) {
  const double step = engine::Time::FixedDeltaTime();
  // The target lies half a step before the time of the last wanted step, so rounding in the
  // accumulated time can neither drop a step nor add one. From a fixed time of 1.00 with steps of
  // 0.02, one step gives a target of 1.01, and the loop ends when the time reaches 1.02. The count
  // is exact only while a frame runs at most one physics step.
  const double target = engine::Time::State().fixedTime + steps * step - step * 0.5;
  while (engine::Time::State().fixedTime < target) world.Step();
}

void BuildGround(float size = 40) {
  GameObject* ground = GameObject::Create("ground");
  // The slab is 1 high and centred at -0.5, so its top is at height 0, where the tests place their
  // walkers. The default size of 40 reaches from -20 to 20 on both axes.
  ground->GetTransform().SetPosition({0, -0.5f, 0});
  ground->AddComponent<engine::NavMeshSurface>()->SetSize({size, 1, size});
  // The build comes last because it has to see the surface at its final place and size. Tests that
  // add an obstacle later must build again.
  engine::NavMesh::Build();
}

// ---------------------------------------------------------------- the player's handler

class CCHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The handler gets its unit, controller and animator before the batch is committed, so no test
    // ever steps a half-wired handler.
    world.BeginBatch();
    GameObject* o = GameObject::Create("player");
    unit = AddUnit(o, 5, 10);
    controller = o->AddComponent<engine::CharacterController>();
    controller->SetCenter({0, 1, 0});
    animator = o->AddComponent<engine::Animator>();
    handler = o->AddComponent<CCDestinationAttributeHandler>();
    handler->SetAttributable(engine::Ref<fundamentals::IAttributable>(unit));
    handler->SetController(engine::Ref<engine::CharacterController>(controller));
    handler->SetAnimator(engine::Ref<engine::Animator>(animator));
    handler->SetStopDistance(0.2f);
    handler->SetMinMovementSpeed(0.2f);
    world.CommitBatch();
  }
  Vector3 Position() const { return controller->GetTransform().Position(); }
  // Reads the value last asked for, not the damped one that GetFloat returns. There must have been
  // a request already, since the result is dereferenced unchecked.
  float AnimatorTarget() const { return animator->LastFloatRequest("MovementSpeed")->target; }

  // Declared before the pointers, which only borrow objects created in this world. GoogleTest
  // builds a new fixture for each test, so no state passes from one test to the next.
  engine::World world;
  Unit* unit = nullptr;
  engine::CharacterController* controller = nullptr;
  engine::Animator* animator = nullptr;
  CCDestinationAttributeHandler* handler = nullptr;
};

TEST_F(CCHandlerTest, SpeedIsTheForwardShareClampedTimesSpeedAndMultiplier) {
  // The expected speed is the dot product of the forward vector and the offset, limited to between
  // 0.2 and 1, times the speed of 5 and the multiplier. For the point 0.5 ahead that is 0.5 * 5 =
  // 2.5; for the point 8 to the side the dot product is 0, so the minimum gives 0.2 * 5 = 1.
  struct Case {
    Vector3 destination;
    float multiplier;
    float speed;  // expected units per second
  };
  const Case cases[] = {
      {{0, 0, 10}, 1, 5},        // far ahead: the dot product is above 1
      {{0, 0, 10}, 0.5f, 2.5f},  // the multiplier scales it
      {{0, 0, 0.5f}, 1, 2.5f},   // near ahead: the unnormalised dot product is 0.5
      {{8, 0, 0}, 1, 1},         // aside: the minimum share
      {{0, 0, -8}, 1, 1},        // behind: the minimum share
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.destination.x << "," << c.destination.z << " x" << c.multiplier);
    // Each case moves and turns the player, so the pose is reset first. The identity rotation
    // faces +z, and the expected shares rest on that; the zero position lets the distance check
    // below measure a single frame's travel.
    controller->GetTransform().SetPositionAndRotation({0, 0, 0}, math::Identity);
    SetDestination(unit, c.destination);
    SetMultiplier(unit, c.multiplier);
    world.Step();
    // Read after the step, so that it is the length of the frame that has just moved the player.
    const float dt = engine::Time::DeltaTime();
    EXPECT_NEAR(handler->CurrentSpeed(), c.speed, 1e-4f);
    EXPECT_NEAR(math::Distance(Position(), {0, 0, 0}), c.speed * dt, 1e-4f);
    EXPECT_NEAR(math::Dot(math::Normalize(Position()), math::Normalize(c.destination)), 1.0f, 1e-4f)
        << "it steps along the offset, before it has turned";
    EXPECT_TRUE(Has<MovingEffectAttribute>(unit));
    auto request = animator->LastFloatRequest("MovementSpeed");
    ASSERT_TRUE(request);
    // The expected value comes from the same helper that production code can call, so this checks
    // the speeds that go into it and not the formula itself.
    EXPECT_NEAR(request->target, fundamentals::AnimatorTools::GetAnimatorMovementParam(0.5f, 5, c.speed), 1e-5f);
    EXPECT_EQ(request->dampTime, 0.1f);
  }
}

TEST_F(CCHandlerTest, TurnsTowardsTheDestinationAndSpeedsUpWhileTurning) {
  SetDestination(unit, {0, 0, -20});
  world.Step();
  // The destination is directly behind, so the first frame runs at the minimum share: 0.2 * 5 = 1.
  EXPECT_NEAR(handler->CurrentSpeed(), 1.0f, 1e-4f);
  float previous = handler->CurrentSpeed();
  for (int i = 0; i < 60; ++i) {
    // The point is kept 20 behind the player's current position, so the player never arrives and
    // only the turning changes the speed. With an offset that long the share is full once the
    // cosine of the angle reaches 1 / 20 = 0.05, at about 87 degrees, long before the turn is
    // complete.
    SetDestination(unit, Position() + Vector3(0, 0, -20));
    world.Step();
    EXPECT_GE(handler->CurrentSpeed(), previous - 1e-4f);
    previous = handler->CurrentSpeed();
  }
  EXPECT_NEAR(handler->CurrentSpeed(), 5.0f, 1e-4f);
  // A forward z below -0.99 means the player faces within about 8 degrees of the destination.
  EXPECT_LT(controller->GetTransform().Forward().z, -0.99f);
}

TEST_F(CCHandlerTest, StopsOnArrivalOrAZeroMultiplierWithTheAnimatorDampedToZero) {
  // Subscribed before the destination is written, so that the marker added in the first moving
  // frame is counted.
  auto adds = CountAdds<MovingEffectAttribute>(unit);
  SetDestination(unit, {0, 0, 10});
  world.StepFrames(30);
  EXPECT_EQ(*adds, 1) << "one marker for the whole run";
  float running = animator->GetFloat("MovementSpeed");
  EXPECT_GT(running, 0.9f);

  // Released stick: the destination is on the player and the multiplier 0.
  SetDestination(unit, Position());
  SetMultiplier(unit, 0);
  // Taken before the step, so that even one last frame of movement while stopping would fail the
  // position check.
  Vector3 stoppedAt = Position();
  world.Step();
  EXPECT_FALSE(Has<MovingEffectAttribute>(unit));
  EXPECT_EQ(Position(), stoppedAt);
  EXPECT_EQ(AnimatorTarget(), 0.0f);
  EXPECT_GT(animator->GetFloat("MovementSpeed"), 0.0f) << "damped, not cut";
  EXPECT_LT(animator->GetFloat("MovementSpeed"), running);
  world.StepFrames(60);
  EXPECT_NEAR(animator->GetFloat("MovementSpeed"), 0.0f, 1e-3f);

  // A zero multiplier stops it even with the destination far away.
  SetDestination(unit, {0, 0, 50});
  world.StepFrames(5);
  EXPECT_EQ(Position(), stoppedAt);
  // Within the stop distance it counts as arrived.
  SetMultiplier(unit, 1);
  // With the multiplier back at 1, only the distance can hold the player here: 0.15 is less than
  // the stop distance of 0.2.
  SetDestination(unit, Position() + Vector3(0, 0, 0.15f));
  world.Step();
  EXPECT_EQ(Position(), stoppedAt);
  EXPECT_FALSE(Has<MovingEffectAttribute>(unit));

  // Deactivated, it leaves the unit where it stands.
  SetDestination(unit, {0, 0, 50});
  // The destination is far away and the multiplier is 1, so nothing but the deactivation keeps the
  // unit in place.
  handler->Deactivate();
  world.StepFrames(5);
  EXPECT_EQ(Position(), stoppedAt);
  // No new destination is written after this. The handler has to pick up the one still stored in
  // the attribute.
  handler->Activate();
  world.Step();
  EXPECT_GT(Position().z, stoppedAt.z);
}

// ---------------------------------------------------------------- the visitors' handler

TEST(NavigationHandlerTest, AddsOneReachedMarkerPerArrivalAndDropsItWhenMovedAway) {
  engine::World world;
  BuildGround();
  world.BeginBatch();
  GameObject* o = GameObject::Create("visitor");
  // The unit's movement speed is 0 and the visitor is still expected to walk, because its pace
  // comes from the agent's own speed set below.
  Unit* unit = AddUnit(o, 0);
  auto* agent = o->AddComponent<engine::NavMeshAgent>();
  agent->speed = 4;
  agent->stoppingDistance = 0.5f;
  auto* animator = o->AddComponent<engine::Animator>();
  auto* handler = o->AddComponent<NavigationDestinationAttributeHandler>();
  handler->SetAttributable(engine::Ref<fundamentals::IAttributable>(unit));
  handler->SetAgent(engine::Ref<engine::NavMeshAgent>(agent));
  handler->SetAnimator(engine::Ref<engine::Animator>(animator));
  world.CommitBatch();
  // Has to precede the first step: the marker for standing at the starting point is the first of
  // the two counted at the end.
  auto adds = CountAdds<DestinationReachedEffect>(unit);

  world.Step();
  EXPECT_TRUE(Has<DestinationReachedEffect>(unit)) << "standing at its own destination";
  SetDestination(unit, {6, 0, 0});
  EXPECT_TRUE(agent->HasPath()) << "the write reaches the agent at once";
  world.Step();
  EXPECT_FALSE(Has<DestinationReachedEffect>(unit));
  world.StepSeconds(0.5);
  EXPECT_GT(animator->LastFloatRequest("MovementSpeed")->target, 0.5f) << "walking at speed";
  EXPECT_EQ(animator->LastFloatRequest("MovementSpeed")->dampTime, 0.1f);
  // The walk is 6 - 0.5 = 5.5 long, roughly 1.4 s at a speed of 4, so the 3.5 s in total leave
  // ample room for speeding up and braking.
  world.StepSeconds(3);
  EXPECT_TRUE(Has<DestinationReachedEffect>(unit));
  EXPECT_NEAR(agent->RemainingDistance(), 0.5f, 0.05f);
  // Standing still for 30 more frames must not add the marker again. A handler that added it every
  // frame would show up in the count below.
  world.StepFrames(30);
  EXPECT_EQ(*adds, 2) << "once at the start, once per arrival";

  // Every write is passed on, even of the same point.
  agent->ResetPath();
  // The path was dropped just before, and the attribute already holds this point. The agent can
  // only have a path again if a write of an equal value is passed on too.
  SetDestination(unit, {6, 0, 0});
  EXPECT_TRUE(agent->HasPath());

  // Moved off: gone in the first frame beyond the stopping distance + 0.1.
  o->GetTransform().SetPosition({5.3f, 0, 0});  // 0.7 from the end
  // The agent is warped to where the transform was just put, so that the path written next starts
  // there. The remaining 6 - 5.3 = 0.7 is more than 0.5 + 0.1 = 0.6.
  agent->Warp({5.3f, 0, 0});
  SetDestination(unit, {6, 0, 0});
  // Without this the agent would start walking back towards the point, and the distance under test
  // would shrink during the frame.
  agent->isStopped = true;
  world.Step();
  EXPECT_FALSE(Has<DestinationReachedEffect>(unit));
}

// ---------------------------------------------------------------- the elevator

TEST(ElevatorHandlerTest, ARunTakesItsShareOfTheShaftTimeInPhysicsSteps) {
  engine::World world;
  world.BeginBatch();
  GameObject* bottom = GameObject::Create("bottom");
  GameObject* top = GameObject::Create("top");
  top->GetTransform().SetPosition({0, 10, 0});
  GameObject* cabin = GameObject::Create("cabin");
  Unit* unit = AddUnit(cabin, /*seconds for the whole shaft=*/4);
  auto* handler = cabin->AddComponent<ElevatorDestinationAttributeHandler>();
  handler->SetAttributable(engine::Ref<fundamentals::IAttributable>(unit));
  handler->SetStopDistance(0.001f);
  // The two ends serve to measure the shaft. Its length of 10 over 4 s gives 2.5 units per second,
  // or 0.05 in a physics step of 0.02 s, whatever the length of the single run.
  handler->SetShaft(engine::Ref<engine::Transform>(bottom->GetTransform()), engine::Ref<engine::Transform>(top->GetTransform()));
  // The handler works out the step and this strategy applies it to the cabin's transform.
  handler->SetMovementBehaviour(std::make_shared<TransformMovement>(engine::Ref<engine::Transform>(cabin->GetTransform())));
  world.CommitBatch();

  // Half the shaft: 2 s, i.e. 100 steps of 0.02 s at 0.05 a step.
  SetDestination(unit, {0, 5, 0});
  StepPhysics(world, 1);
  EXPECT_NEAR(cabin->GetTransform().Position().y, 0.05f, 1e-5f);
  EXPECT_TRUE(Has<MovingEffectAttribute>(unit));
  // Together with the step above that makes 99 steps: 99 * 0.05 = 4.95, one step short of the
  // destination.
  StepPhysics(world, 98);
  EXPECT_NEAR(cabin->GetTransform().Position().y, 4.95f, 1e-4f);
  StepPhysics(world, 1);
  EXPECT_NEAR(cabin->GetTransform().Position().y, 5.0f, 1e-5f);
  EXPECT_TRUE(Has<MovingEffectAttribute>(unit)) << "the arrival is seen in the next step";
  // This step starts with the cabin already at its destination, so it moves nothing and only takes
  // the marker away.
  StepPhysics(world, 1);
  EXPECT_FALSE(Has<MovingEffectAttribute>(unit));

  // Back down, then up the whole shaft: the full 4 s.
  SetDestination(unit, {0, 0, 0});
  // One hundred steps cover the 5 units down and one more notices the arrival. The exact
  // comparison below requires the last step to land on the destination, not merely near it.
  StepPhysics(world, 101);
  EXPECT_EQ(cabin->GetTransform().Position().y, 0.0f);
  SetDestination(unit, {0, 10, 0});
  // 199 * 0.05 = 9.95, so the cabin must still be below 9.96; the 200th step completes the 4 s.
  StepPhysics(world, 199);
  EXPECT_LT(cabin->GetTransform().Position().y, 9.96f);
  StepPhysics(world, 1);
  EXPECT_NEAR(cabin->GetTransform().Position().y, 10.0f, 1e-3f);
}

TEST(SimpleHandlerTest, MovesByTheSpeedPerPhysicsStepWithoutMarkers) {
  engine::World world;
  world.BeginBatch();
  GameObject* o = GameObject::Create("crate");
  Unit* unit = AddUnit(o, 2);
  auto* handler = o->AddComponent<SimpleDestinationAttributeHandler>();
  handler->SetAttributable(engine::Ref<fundamentals::IAttributable>(unit));
  handler->SetStopDistance(0.5f);
  handler->SetMovementBehaviour(std::make_shared<TransformMovement>(engine::Ref<engine::Transform>(o->GetTransform())));
  world.CommitBatch();
  SetDestination(unit, {3, 0, 0});
  StepPhysics(world, 50);  // 1 s at 2 units per second
  EXPECT_NEAR(o->GetTransform().Position().x, 2.0f, 1e-4f);
  EXPECT_FALSE(Has<MovingEffectAttribute>(unit));
  StepPhysics(world, 50);
  // From 2.0 the crate goes on by 0.04 a step. At 2.48 it still has 0.52 to go, more than the stop
  // distance, so it takes one more step to 2.52 and then stands for the rest of the 50.
  EXPECT_NEAR(o->GetTransform().Position().x, 2.52f, 1e-4f) << "stops once within the stop distance";
}

// ---------------------------------------------------------------- death

TEST(DeathHandlerTest, DeathSwitchesHandlersAndCollidersOffAndResurrectionOnWhateverTheyWere) {
  engine::World world;
  world.BeginBatch();
  GameObject* o = GameObject::Create("visitor");
  Unit* unit = AddUnit(o, 1);
  auto* animator = o->AddComponent<engine::Animator>();
  auto* mover = o->AddComponent<SimpleDestinationAttributeHandler>();
  auto* idle = o->AddComponent<SimpleDestinationAttributeHandler>();
  auto* body = o->AddComponent<engine::BoxCollider>();
  auto* feet = o->AddComponent<engine::SphereCollider>();
  auto* death = o->AddComponent<DeathAttributeHandler>();
  death->SetAttributable(engine::Ref<fundamentals::IAttributable>(unit));
  death->SetAnimator(engine::Ref<engine::Animator>(animator));
  death->SetHandlers({engine::Ref<fundamentals::AbstractHandler>(mover), engine::Ref<fundamentals::AbstractHandler>(idle)});
  death->SetColliders({engine::Ref<engine::Collider>(body), engine::Ref<engine::Collider>(feet)});
  death->SetDeathReactionParam("Die");
  world.CommitBatch();
  // One handler and one collider are switched off before the death. Both are expected on after the
  // resurrection, which shows that the death handler does not remember earlier states.
  idle->Deactivate();
  feet->SetEnabled(false);
  // A value other than 0 is needed here so that the animator's reset on resurrection can be seen
  // below.
  animator->SetFloat("MovementSpeed", 0.7f);

  unit->AddAttribute<VariablesTag, DeathAttribute>();  // under another tag: not a death
  EXPECT_TRUE(mover->IsActive());
  unit->AddAttribute<EffectsTag, DeathAttribute>();
  EXPECT_FALSE(mover->IsActive());
  EXPECT_FALSE(idle->IsActive());
  EXPECT_FALSE(body->Enabled());
  EXPECT_TRUE(animator->IsTriggerSet("Die"));

  unit->RemoveAttribute<EffectsTag, DeathAttribute>();
  EXPECT_TRUE(mover->IsActive());
  EXPECT_TRUE(idle->IsActive());
  EXPECT_TRUE(body->Enabled());
  EXPECT_TRUE(feet->Enabled());
  EXPECT_FALSE(animator->IsTriggerSet("Die")) << "the animator is back at its initial state";
  EXPECT_EQ(animator->GetFloat("MovementSpeed"), 0.0f);

  // Disabled, it no longer listens.
  death->SetEnabled(false);
  // The mover was switched on again by the resurrection, so it would go off here if the death
  // handler still reacted.
  unit->AddAttribute<EffectsTag, DeathAttribute>();
  EXPECT_TRUE(mover->IsActive());
}

// ---------------------------------------------------------------- strategies

class StrategyTest : public ::testing::Test {
 protected:
  // Creates the walker outside a batch, with its position set before the controller is added. The
  // raised centre puts the object's origin at the walker's feet, so that positions can be compared
  // with ground points.
  engine::CharacterController* Controller(const Vector3& position) {
    GameObject* o = GameObject::Create("walker");
    o->GetTransform().SetPosition(position);
    auto* controller = o->AddComponent<engine::CharacterController>();
    controller->SetCenter({0, 1, 0});
    return controller;
  }
  engine::World world;
};

TEST_F(StrategyTest, CharacterControllerMovesLandOnTheTargetOrKeepTheirStep) {
  engine::CharacterController* c = Controller({0, 0, 0});
  // Reads the position anew at each call. The moves below form a chain, each starting where the
  // one before it ended, so their order matters to the expected numbers.
  auto at = [&] { return c->GetTransform().Position(); };
  CharacterControllerExtensions::MoveToPoint(*c, at(), {0.3f, 0, 0}, 0.5f);
  EXPECT_NEAR(at().x, 0.3f, 1e-6f) << "lands on a nearer target";
  EXPECT_NEAR(at().y, 0.0f, 1e-6f);
  CharacterControllerExtensions::MoveToPoint(*c, at(), {5.3f, 0, 0}, 0.5f);
  EXPECT_NEAR(at().x, 0.8f, 1e-5f);
  // The offset has no length here, so there is no direction to normalise. The walker must stay
  // put, and a position that is not a number would fail the check.
  CharacterControllerExtensions::MoveToPoint(*c, at(), at(), 0.5f);
  EXPECT_NEAR(at().x, 0.8f, 1e-5f);

  // From 0.8 the target is 0.2 away, which is more than 0.1, so the full 0.5 is taken and ends at
  // 1.3. The next target is only 0.05 away and causes no move.
  CharacterControllerExtensions::MoveTowardsTarget(*c, at(), {1.0f, 0, 0}, 0.5f);
  EXPECT_NEAR(at().x, 1.3f, 1e-5f) << "no landing: it overshoots";
  CharacterControllerExtensions::MoveTowardsTarget(*c, at(), {1.35f, 0, 0}, 0.5f);
  EXPECT_NEAR(at().x, 1.3f, 1e-5f) << "within 0.1 it stays";

  CharacterControllerMovement movement{engine::Ref<engine::CharacterController>(c)};
  // The direction has a length of 10 but the walker moves 0.25: only the heading counts, and the
  // second argument is the distance.
  movement.MoveInDirection({0, 0, 10}, 0.25f);
  EXPECT_NEAR(at().z, 0.25f, 1e-5f);
  movement.MoveToPoint({1.3f, 0, 0.4f}, 1);
  EXPECT_NEAR(at().z, 0.4f, 1e-5f);
}

TEST_F(StrategyTest, TransformMovementMovesTowardsAndAwayByItsSpeed) {
  GameObject* o = GameObject::Create("cabin");
  TransformMovement movement{engine::Ref<engine::Transform>(o->GetTransform())};
  movement.MoveToPoint({0, 1, 0}, 0.4f);
  EXPECT_NEAR(o->GetTransform().Position().y, 0.4f, 1e-6f);
  movement.MoveToPoint({0, 1, 0}, -0.4f);
  EXPECT_NEAR(o->GetTransform().Position().y, 0.0f, 1e-6f) << "a negative speed moves away";
  // The cabin is at 0 and the point at 1, so moving away leads on below the start. There is no
  // limit in that direction, unlike the next call, where a step of 2 over a distance of 1.4 ends
  // exactly on the point.
  movement.MoveToPoint({0, 1, 0}, -0.4f);
  EXPECT_NEAR(o->GetTransform().Position().y, -0.4f, 1e-6f);
  movement.MoveToPoint({0, 1, 0}, 2);
  EXPECT_EQ(o->GetTransform().Position(), Vector3(0, 1, 0));
  // The direction has length 5 and is normalised to (0.6, 0, 0.8); times 2 that gives the 1.2 and
  // 1.6 expected below.
  movement.MoveInDirection({3, 0, 4}, 2);
  EXPECT_NEAR(o->GetTransform().Position().x, 1.2f, 1e-5f);
  EXPECT_NEAR(o->GetTransform().Position().z, 1.6f, 1e-5f);
}

TEST_F(StrategyTest, RigidbodyMovementSetsTheVelocityAndSlowsWithinTheLastUnit) {
  // Gravity is off so that every change of velocity comes from the strategy.
  engine::PhysicsWorld::Of(world).SetGravity({0, 0, 0});
  GameObject* o = GameObject::Create("cart");
  auto* body = o->AddComponent<engine::Rigidbody>();
  body->SetVelocity({0, 0, 7});
  RigidbodyMovement movement{engine::Ref<engine::Rigidbody>(body)};
  movement.MoveToPoint({3, 0, 0}, 4);
  EXPECT_NEAR(body->Velocity().x, 4.0f, 1e-5f);
  EXPECT_NEAR(body->Velocity().z, 0.0f, 1e-5f) << "the old velocity is replaced";
  o->GetTransform().SetPosition({2.5f, 0, 0});
  // Within the last unit the speed is scaled by the remaining distance: 4 * 0.5 = 2. From 3 away,
  // as above, it is the full 4.
  movement.MoveToPoint({3, 0, 0}, 4);
  EXPECT_NEAR(body->Velocity().x, 2.0f, 1e-5f);
  o->GetTransform().SetPosition({3, 0, 0});
  // The remaining distance is 0, and a scaled speed would be 0 as well. The velocity of 2 left
  // from the previous call shows that the strategy returns without writing, so reaching the point
  // does not by itself stop the body.
  movement.MoveToPoint({3, 0, 0}, 4);
  EXPECT_NEAR(body->Velocity().x, 2.0f, 1e-5f) << "at the point nothing changes";

  body->SetIsKinematic(true);
  // A kinematic body is moved by position and not by velocity. The call only hands over a target,
  // 0.5 along the normalised direction, which the physics step then carries out.
  movement.MoveInDirection({0, 0, 2}, 0.5f);
  EXPECT_EQ(o->GetTransform().Position(), Vector3(3, 0, 0)) << "moved in the physics step";
  // Long enough for more than one physics step of 0.02 s. The result stays at 0.5, so one request
  // moves the body once.
  world.StepSeconds(0.05);
  EXPECT_NEAR(o->GetTransform().Position().z, 0.5f, 1e-5f);
}

TEST_F(StrategyTest, NavMeshMovementReissuesTheDestinationAtItsRateOrWhenStopped) {
  BuildGround();
  GameObject* o = GameObject::Create("visitor");
  auto* agent = o->AddComponent<engine::NavMeshAgent>();
  agent->SetEnabled(false);
  // The 300 is the turning speed handed to the agent, and 1.0 is the least time in seconds between
  // two destinations while the agent is moving.
  NavMeshMovement movement{engine::Ref<engine::NavMeshAgent>(agent), 300, 1.0f};
  movement.MoveToPoint({5, 0, 0}, 2);
  EXPECT_FALSE(agent->HasPath()) << "nothing while the agent is disabled";

  agent->SetEnabled(true);
  // A stopped agent gets its destination at once, without waiting for the interval. The call also
  // has to clear this flag, or the agent would keep standing.
  agent->isStopped = true;
  movement.MoveToPoint({5, 0, 0}, 2);  // stopped: at once
  EXPECT_FALSE(agent->isStopped);
  EXPECT_EQ(agent->speed, 2.0f);
  EXPECT_EQ(agent->angularSpeed, 300.0f);
  EXPECT_EQ(agent->Destination(), Vector3(5, 0, 0));
  world.StepSeconds(0.5);
  EXPECT_GT(math::Magnitude(agent->Velocity()), 0.0f);
  movement.MoveToPoint({-5, 0, 0}, 3);  // within the interval while moving
  EXPECT_EQ(agent->Destination(), Vector3(5, 0, 0));
  // With the 0.5 s above, 1.1 s have passed since the last destination was handed over, which is
  // more than the interval of 1 s.
  world.StepSeconds(0.6);
  movement.MoveToPoint({-5, 0, 0}, 3);
  EXPECT_EQ(agent->Destination(), Vector3(-5, 0, 0));
  EXPECT_GT(movement.MovementDirection().x, 0.9f) << "the heading when it was handed over";

  movement.StopMovement();
  EXPECT_TRUE(agent->isStopped);
  EXPECT_EQ(agent->Velocity(), Vector3(0, 0, 0));
  EXPECT_TRUE(movement.IsOnNavMesh({3, 0, 3}, 0.5f));
  // The ground ends at 20, so this point is 10 beyond it on both axes and a search radius of 0.5
  // finds nothing.
  EXPECT_FALSE(movement.IsOnNavMesh({30, 0, 30}, 0.5f));
}

TEST_F(StrategyTest, CCNavigationDropsReachedCornersAndGoesStraightWithoutInnerCorners) {
  BuildGround();
  engine::CharacterController* c = Controller({0, 0, 0});
  CCNavigationMovement movement{engine::Ref<engine::CharacterController>(c)};
  // Asks for a plan on the next move regardless of the time since the last one. The move uses the
  // request up, which the check on the flag below confirms.
  movement.requirePathUpdate = true;
  movement.MoveToPoint({4, 0, 0}, 0.1f);  // an open line: start and end only
  // The path keeps only the corners between start and end. An empty one therefore means walking
  // straight to the target, not that no way was found.
  EXPECT_TRUE(movement.CurrentPath().empty());
  EXPECT_FALSE(movement.requirePathUpdate);
  EXPECT_NEAR(c->GetTransform().Position().x, 0.1f, 1e-4f);

  // Nothing is planned again within 0.5 s unless asked: the way is taken as it was.
  GameObject* wall = GameObject::Create("wall");
  wall->GetTransform().SetPosition({2, 0.5f, 0});
  // The wall covers x from 1.5 to 2.5 and z from -3 to 3, right across the straight line to the
  // target. It only affects the mesh once that is built again below.
  wall->AddComponent<engine::NavMeshObstacle>()->SetSize({1, 1, 6});
  engine::NavMesh::Build();
  // No frame has run since the first plan, so the interval has not passed and the walker keeps its
  // straight line despite the new mesh.
  movement.MoveToPoint({4, 0, 0}, 0.1f);
  EXPECT_TRUE(movement.CurrentPath().empty());
  world.StepSeconds(0.5);
  movement.MoveToPoint({4, 0, 0}, 0.1f);
  // Has to be an ASSERT, because the code below takes the first corner and that must not happen on
  // an empty path.
  ASSERT_FALSE(movement.CurrentPath().empty()) << "re-planned around the wall";

  // A corner within 0.2 is dropped once reached.
  const Vector3 corner = movement.CurrentPath().front();
  std::size_t corners = movement.CurrentPath().size();
  // Puts the walker 0.25 from the corner, on the side it comes from. The move of 0.1 brings it to
  // 0.15, inside the 0.2, so the corner goes in the same call. No time passes in between, so the
  // smaller count cannot come from a new plan.
  c->GetTransform().SetPosition(corner + math::Normalize(c->GetTransform().Position() - corner) * 0.25f);
  movement.MoveToPoint({4, 0, 0}, 0.1f);
  EXPECT_EQ(movement.CurrentPath().size(), corners - 1);
}

TEST_F(StrategyTest, CCNavigationFindsItsWayAroundAnObstacle) {
  BuildGround();
  GameObject* block = GameObject::Create("block");
  block->GetTransform().SetPosition({0, 1, 3});
  block->AddComponent<engine::NavMeshObstacle>()->SetSize({6, 2, 1});
  // The obstacle only shapes the mesh, while the collider stops the controller physically. Both
  // have the same size, so a strategy that ignored the path would get stuck at the block.
  block->AddComponent<engine::BoxCollider>()->SetSize({6, 2, 1});  // straight ahead is a wall
  engine::NavMesh::Build();
  engine::CharacterController* c = Controller({0, 0, 0});
  CCNavigationMovement movement{engine::Ref<engine::CharacterController>(c)};
  movement.requirePathUpdate = true;
  const Vector3 target{0, 0, 6};
  float closest = 1e9f;
  // The limit of 600 frames makes a walker that gets stuck fail the distance check below, where
  // otherwise the loop would never end.
  for (int i = 0; i < 600 && math::Distance(c->GetTransform().Position(), target) > 1e-3f; ++i) {
    movement.MoveToPoint(target, 4 * engine::Time::DeltaTime());
    world.Step();
    Vector3 p = c->GetTransform().Position();
    // Distance from the walker to the block's outline, seen from above: on each axis the part
    // beyond the half size, or 0 inside it. At the start the block's centre is 3 away along z, so
    // dz is 3 - 0.5 = 2.5 and dx is 0.
    float dx = std::max(std::fabs(p.x) - 3.0f, 0.0f), dz = std::max(std::fabs(p.z - 3) - 0.5f, 0.0f);
    closest = std::min(closest, std::hypot(dx, dz));
  }
  EXPECT_NEAR(math::Distance(c->GetTransform().Position(), target), 0.0f, 1e-3f);
  EXPECT_GE(closest, 0.45f) << "it kept the agent radius from the block";
}

TEST_F(StrategyTest, CCNavigationMovesInADirectionOnlyOverTheMesh) {
  BuildGround(10);  // from -5 to 5
  engine::CharacterController* c = Controller({0, 0, 0});
  CCNavigationMovement movement{engine::Ref<engine::CharacterController>(c)};
  engine::LogCapture log;
  movement.MoveInDirection({1, 0, 0}, 0.5f);
  EXPECT_NEAR(c->GetTransform().Position().x, 0.5f, 1e-3f);
  EXPECT_FALSE(log.Contains("Can't go in that direction!"));

  c->GetTransform().SetPosition({4.2f, 0, 0});
  // The wanted point is 4.7, still over the ground that ends at 5, but the walkable mesh ends
  // further in. The walker goes to the nearest mesh point instead, and the lower bound below makes
  // sure it is not sent backwards.
  movement.MoveInDirection({1, 0, 0}, 0.5f);  // beyond the rim: the nearest mesh point
  EXPECT_LT(c->GetTransform().Position().x, 4.7f);
  EXPECT_GE(c->GetTransform().Position().x, 4.2f - 1e-3f);

  c->GetTransform().SetPosition({0, 0, 0});
  // The wanted point lies 4 beyond the ground's edge, with no mesh close by. The move is refused
  // as a whole and logged, and not shortened to the rim.
  movement.MoveInDirection({1, 0, 0}, 9);  // far off the mesh
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Can't go in that direction!"));
  EXPECT_EQ(c->GetTransform().Position(), Vector3(0, 0, 0));
}

// ---------------------------------------------------------------- gravity, pushing, the agent enabler

TEST_F(StrategyTest, ControllerPhysicsFallsSettlesAndPushesBodies) {
  engine::CharacterController* c = Controller({0, 3, 0});
  auto* physics = c->GetGameObject().AddComponent<CharacterControllerPhysics>();
  // Nobody handed the controller over, so the component has to find it on its own object.
  EXPECT_EQ(physics->Controller(), c);
  world.StepSeconds(1.5);
  // The test creates no ground object, so the height of 0 at which the fall ends does not come
  // from a collider set up here.
  EXPECT_NEAR(c->GetTransform().Position().y, 0.0f, 1e-3f);
  EXPECT_TRUE(c->IsGrounded());
  EXPECT_GT(physics->FallVelocity().y, 0.0f) << "a grounded controller keeps a small upward speed";
  world.StepSeconds(1);
  EXPECT_NEAR(c->GetTransform().Position().y, 0.0f, 1e-3f) << "and stays on the ground";

  GameObject* crate = GameObject::Create("crate");
  // Slightly off to the side, so the push may have a sideways part. That is why the checks below
  // look at the whole length of the velocity and ask only for most of it along x.
  crate->GetTransform().SetPosition({2, 0.5f, 0.3f});
  crate->AddComponent<engine::BoxCollider>();
  auto* body = crate->AddComponent<engine::Rigidbody>();
  // Keeps the crate from gaining downward speed, so that the vertical velocity checked below can
  // only come from the push.
  body->SetUseGravity(false);
  physics->pushStrength = 2;
  // A single direct move with no world step after it, so the velocity read below is the one the
  // push wrote, before any simulation could change it.
  c->Move({3, 0, 0});
  EXPECT_NEAR(c->GetTransform().Position().x, 1.0f, 1e-3f) << "blocked by the crate";
  Vector3 pushed = body->Velocity();
  EXPECT_NEAR(pushed.y, 0.0f, 1e-6f);
  EXPECT_NEAR(math::Magnitude(pushed), 2.0f, 1e-4f);
  EXPECT_GT(pushed.x, 0.9f * 2) << "away from the controller";
}

TEST_F(StrategyTest, AgentHandlerEnablesTheAgentOnceTheMeshIsThereAndStopsWaitingWhenDisabled) {
  world.BeginBatch();
  GameObject* o = GameObject::Create("visitor");
  auto* agent = o->AddComponent<engine::NavMeshAgent>();
  // The agent starts switched off. Turning it on is the handler's task, once there is a mesh near
  // the object.
  agent->SetEnabled(false);
  auto* handler = o->AddComponent<NavMeshAgentHandler>();
  handler->SetAgent(engine::Ref<engine::NavMeshAgent>(agent));
  handler->SetCheckRadius(1);
  world.CommitBatch();
  world.StepFrames(3);
  EXPECT_FALSE(agent->Enabled());

  handler->SetEnabled(false);
  // The mesh appears only after the handler was disabled. A wait that was still running would
  // switch the agent on in the frames below.
  BuildGround();
  world.StepFrames(3);
  EXPECT_FALSE(agent->Enabled()) << "the wait was cancelled";

  // The mesh must be gone before the handler is enabled again, or it would find one straight away
  // and the second wait would not be tested.
  engine::NavMesh::Clear();
  handler->SetEnabled(true);
  world.StepFrames(3);
  EXPECT_FALSE(agent->Enabled());
  // The surface object is still in the world, so building again is enough to bring the mesh back;
  // one frame later the agent must be on.
  engine::NavMesh::Build();
  world.Step();
  EXPECT_TRUE(agent->Enabled());
  EXPECT_TRUE(agent->IsOnNavMesh());
  EXPECT_TRUE(handler->IsOnNavMesh({0, 0, 0}, 0.5f));

  // Disabling the handler takes the agent with it, also when the wait ended long ago.
  handler->SetEnabled(false);
  EXPECT_FALSE(agent->Enabled());
}

// ---------------------------------------------------------------- data files

TEST(MovementDataTest, HandlersAndStrategiesAreAuthoredInDataFiles) {
  // Must come before the load, so that the type names in the scene text can be matched to classes.
  units::RegisterTypes();
  const testing_support::TempFolder root("movement-tests");
  std::filesystem::create_directories(root.path() / "Scenes");
  // The stream is a temporary, so the file is written and closed at the end of this statement,
  // before it is loaded. References to id 1, 2 and 3 name whole objects, although the fields want
  // a transform or a handler: the loader has to pick the fitting component. The cabin has no speed
  // multiplier, and the elevator must run without one.
  std::ofstream(root.path() / "Scenes" / "Shaft.json") << R"({"kind": "scene", "objects": [
    {"name": "bottom", "id": 1},
    {"name": "top", "id": 2, "position": [0, 10, 0]},
    {"name": "cabin", "id": 3, "components": [
      {"$type": "Implementations.Units.Unit, Units", "id": 4, "_attributes": [
        {"Key": {"$type": "Implementations.Fundamentals.VariablesTag, Fundamentals"}, "Value": [
          {"$type": "Implementations.Units.DestinationPointAttribute, Units", "_value": [0, 10, 0]}]},
        {"Key": {"$type": "Implementations.Fundamentals.CharacteristicsTag, Fundamentals"}, "Value": [
          {"$type": "Implementations.Units.MovementSpeedAttribute, Units", "_value": 2, "_minValue": 0, "_maxValue": 0}]}]},
      {"$type": "Implementations.Units.ElevatorDestinationAttributeHandler, Units", "_attributable": {"$ref": 4},
       "_stopDistance": 0.01, "_startPoint": {"$ref": 1}, "_endPoint": {"$ref": 2},
       "_movementBehaviour": {"$type": "Implementations.Units.TransformMovement, Units", "_transform": {"$ref": 3}}},
      {"$type": "Implementations.Units.DeathAttributeHandler, Units", "_attributable": {"$ref": 4},
       "_abstractHandlers": [{"$ref": 3}], "_colliders": [], "_deathReactionParam": "Die"}]},
    {"name": "player", "components": [
      {"$type": "Engine.CharacterController, Engine", "id": 10},
      {"$type": "Implementations.Units.CCDestinationAttributeHandler, Units", "_controller": {"$ref": 10},
       "_minMovementSpeed": 0.3, "_stopDistance": 0.2},
      {"$type": "Implementations.Units.CharacterControllerPhysics, Units", "pushStrength": 3},
      {"$type": "Implementations.Units.SimpleDestinationAttributeHandler, Units", "enabled": false,
       "_movementBehaviour": {"$type": "Implementations.Units.CCNavigationMovement, Units", "_controller": {"$ref": 10}}}]}
  ]})";
  {
    // The world lives in an inner block, so it is gone before the temporary folder that holds its
    // files.
    engine::WorldSettings settings;
    settings.assetsRoot = root;
    engine::World world(settings);
    engine::DataFiles files(world);
    files.LoadSceneInto("Scenes/Shaft", *world.ActiveScene());
    world.CommitBatch();
    GameObject* cabin = world.FindObject("cabin");
    // The authored movement speed of 2 is again the time for the whole shaft: 10 / 2 * 0.02 = 0.1
    // a step, and 50 steps make 5.
    StepPhysics(world, 50);  // the shaft of 10 in 2 s: halfway after 1 s
    EXPECT_NEAR(cabin->GetTransform().Position().y, 5.0f, 1e-3f);
    auto* death = cabin->GetComponent<DeathAttributeHandler>();
    ASSERT_NE(death, nullptr);
    cabin->GetComponent<Unit>()->AddAttribute<EffectsTag, DeathAttribute>();
    EXPECT_FALSE(cabin->GetComponent<ElevatorDestinationAttributeHandler>()->IsActive());
    // Still running, the cabin would climb another 10 * 0.1 = 1 here, far outside the tolerance.
    StepPhysics(world, 10);
    EXPECT_NEAR(cabin->GetTransform().Position().y, 5.0f, 1e-3f) << "dead, it stands";
    GameObject* player = world.FindObject("player");
    EXPECT_EQ(player->GetComponent<CharacterControllerPhysics>()->pushStrength, 3.0f);
    EXPECT_NE(player->GetComponent<CCDestinationAttributeHandler>(), nullptr);
  }
}

}  // namespace
