// Ridden machines: the machine's speed and turn, the slow-down's fade, and a ride's
// start and end on the player.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/World.h"
#include "engine/scene/Scene.h"
#include "fundamentals/attributes/Tags.h"
#include "gameplay/RegisterTypes.h"
#include "gameplay/devices/DeviceAttributes.h"
#include "gameplay/devices/DeviceHandlers.h"
#include "gameplay/devices/Devices.h"
#include "gameplay/devices/Machines.h"
#include "units/movement/DestinationHandlers.h"
#include "units/units/Unit.h"
#include "units/units/UnitAttributes.h"

using namespace gameplay;
using engine::GameObject;
using engine::Quaternion;
using engine::Ref;
using engine::Vector3;
using fundamentals::CharacteristicsTag;
using fundamentals::EffectsTag;
using fundamentals::VariablesTag;
namespace math = engine::math;

namespace {

// The attributes a machine or a player carries, made in code.
struct Steering {
  // The attributes are held by shared pointer, so a test can go on writing destination and share
  // after On has registered them, and the carrier sees the new values. A rider and its machine
  // need a Steering each; with one between them, the copying from rider to machine could not be
  // observed.
  std::shared_ptr<units::DestinationPointAttribute> destination = std::make_shared<units::DestinationPointAttribute>();
  std::shared_ptr<units::SpeedMultiplierAttribute> share = std::make_shared<units::SpeedMultiplierAttribute>();
  void On(fundamentals::IAttributable& a) {
    a.AddAttribute<VariablesTag, units::DestinationPointAttribute>(nullptr, destination);
    a.AddAttribute<VariablesTag, units::SpeedMultiplierAttribute>(nullptr, share);
  }
};

template <class C>
C& AddInactive(GameObject& object, fundamentals::IAttributable& bound) {
  // The helper deactivates nothing itself: the caller must have switched the object off
  // beforehand. Binding the attributable here leaves the caller free to fill in the handler's
  // other fields before activation, so the handler is not enabled half wired.
  auto* c = object.AddComponent<C>();
  c->SetAttributable(Ref<fundamentals::IAttributable>(&bound));
  return *c;
}

class Machines : public ::testing::Test {
 protected:
  // A plain TEST gets no such suite call, which is why the movement test below registers the types
  // itself.
  static void SetUpTestSuite() { gameplay::RegisterTypes(); }
  engine::World world;
};

// ---------------------------------------------------------------- movement

struct MachineRig {
  GameObject* object = GameObject::Create("Bulldozer");
  units::Unit* unit;
  engine::Rigidbody* body;
  engine::Animator* animator;
  MachineDestinationHandler* handler;
  Steering steering;
  std::shared_ptr<SlowDownEffectAttribute> slowDown = std::make_shared<SlowDownEffectAttribute>();

  // The base speed of 5 and the turn speed of 10 set here are what the expected figures in the
  // movement test build on. minSpeed is a share of the base speed, not a speed: 0.2 stands for 5 *
  // 0.2 = 1 unit per second.
  MachineRig(float minRange, float minSpeed) {
    object->SetActive(false);
    unit = object->AddComponent<units::Unit>();
    steering.On(*unit);
    unit->AddAttribute<CharacteristicsTag, units::MovementSpeedAttribute>(
        nullptr, std::make_shared<units::MovementSpeedAttribute>(5.0f, 0.0f, 0.0f));
    unit->AddAttribute<CharacteristicsTag, units::RotationSpeedAttribute>(
        nullptr, std::make_shared<units::RotationSpeedAttribute>(10.0f, 0.0f, 0.0f));
    unit->AddAttribute<EffectsTag, SlowDownEffectAttribute>(nullptr, slowDown);
    body = object->AddComponent<engine::Rigidbody>();
    // With a kinematic body and no gravity, neither forces nor falling add to the distance
    // measured, so the movement is the handler's doing.
    body->SetIsKinematic(true);
    body->SetUseGravity(false);
    animator = object->AddComponent<engine::Animator>();
    handler = &AddInactive<MachineDestinationHandler>(*object, *unit);
    handler->_rigidbody = body;
    handler->_animator = animator;
    handler->_minMovementRange = minRange;
    handler->_minMovementSpeed = minSpeed;
    handler->SetStopDistance(0.5f);
    object->SetActive(true);
  }
};

TEST(MachinesMovement, SpeedAndTurnFollowTheUnnormalizedOffsetTheShareAndTheSlowDown) {
  gameplay::RegisterTypes();
  struct Case {
    const char* what;
    Vector3 destination;
    float share, slow, minRange, minSpeed;
    float speed;  // expected; 0: stands
  };
  // The speeds derive from the base of 5: slowed by 0.3 gives 5 * 0.7 = 3.5, half share 5 * 0.5 =
  // 2.5, the minimum 5 * 0.2 = 1, and the minimum while slowed 5 * 0.2 * 0.7 = 0.7. The
  // destinations (0.5, 0, 0.5) and (7, 0, 7) lie in the same direction yet differ in speed, so the
  // length of the offset counts and not just its angle.
  const std::vector<Case> cases = {
      {"far ahead", {0, 0, 10}, 1, 0, 0.5f, 0.2f, 5},
      {"one unit behind: the minimum share", {0, 0, -1}, 1, 0, 0.5f, 0.2f, 1},
      {"near, half aside", {0.5f, 0, 0.5f}, 1, 0, 0.5f, 0.2f, 1},
      {"far, half aside: full speed", {7, 0, 7}, 1, 0, 0.5f, 0.2f, 5},
      {"slowed by 0.3", {0, 0, 10}, 1, 0.3f, 0.5f, 0.2f, 3.5f},
      {"half share", {0, 0, 10}, 0.5f, 0, 0.5f, 0.2f, 2.5f},
      {"range 1: always the minimum", {0, 0, 10}, 1, 0, 1, 0.2f, 1},
      {"to the side, slowed", {10, 0, 0}, 1, 0.3f, 0, 0.2f, 0.7f},
      {"within the stop distance", {0, 0, 0.4f}, 1, 0, 0.5f, 0.2f, 0},
      {"joystick released", {0, 0, 10}, 0, 0, 0.5f, 0.2f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new world for each case puts the body back at the origin, so moved is the length of a
    // single physics step.
    engine::World world;
    MachineRig rig(c.minRange, c.minSpeed);
    rig.steering.destination->SetValue(c.destination);
    rig.steering.share->SetValue(c.share);
    rig.slowDown->SetValue(c.slow);
    world.StepFrames(2);  // one physics step (0.02 s) from the origin
    const float moved = math::Distance(rig.body->Position(), Vector3(0));
    // Comparing with == works because the zeros are literals in the table. Standing has to be
    // exact, without any creep, and the animator is sent 0 even within the stop distance, where
    // the share is still 1.
    if (c.speed == 0) {
      EXPECT_EQ(moved, 0.0f);
      EXPECT_EQ(rig.animator->LastFloatRequest("MovementSpeed")->target, 0.0f);
    } else {
      EXPECT_NEAR(rig.handler->CurrentSpeed(), c.speed, 1e-5f);
      EXPECT_NEAR(moved, c.speed * 0.02f, 1e-5f);
      EXPECT_EQ(rig.animator->LastFloatRequest("MovementSpeed")->target, c.share);  // the share, not the speed
      // The normalized linear interpolation toward the flat look rotation.
      const Quaternion expected = math::Lerp(math::Identity, math::LookRotation(math::Normalize(Vector3(
                                                                    c.destination.x, 0, c.destination.z))),
                                             (1 - c.slow) * 10 * 0.02f);
      EXPECT_LT(math::Angle(rig.body->Rotation(), expected), 0.01f);
    }
  }
}

TEST_F(Machines, TheSlowDownFadesEveryFrameToZeroActiveOrNot) {
  auto* object = GameObject::Create("Bulldozer");
  object->SetActive(false);
  auto* unit = object->AddComponent<units::Unit>();
  auto slowDown = std::make_shared<SlowDownEffectAttribute>(0.3f, 0.0f, 0.0f);
  unit->AddAttribute<EffectsTag, SlowDownEffectAttribute>(nullptr, slowDown);
  auto& handler = AddInactive<SlowDownAttributeHandler>(*object, *unit);
  // The value loses 1 per second, so 0.1 s takes it from 0.3 to 0.2.
  handler._slowDownResistance = 1;
  // Switched off on purpose: the fade checked below must run although the handler is not active.
  handler.Deactivate();
  object->SetActive(true);
  world.StepSeconds(0.1);
  EXPECT_NEAR(slowDown->Value(), 0.2f, 1e-4f);
  // The larger value wins instead of the sum: 0.2 and 0.3 give 0.3, so repeated plots do not pile
  // up.
  slowDown->SetValue(std::max(slowDown->Value(), 0.3f));  // the next plot
  EXPECT_EQ(slowDown->Value(), 0.3f);
  // The 0.3 is used up after 0.3 s; the time left over shows that the value stops at exactly 0 and
  // does not go negative.
  world.StepSeconds(0.5);
  EXPECT_EQ(slowDown->Value(), 0.0f);
  // A value that is already below zero is brought back up to zero.
  slowDown->SetValue(-0.05f);
  world.StepSeconds(0.1);
  EXPECT_EQ(slowDown->Value(), 0.0f);
}

// ---------------------------------------------------------------- riding

struct Rider {
  GameObject* object = GameObject::Create("Player");
  units::Unit* unit;
  engine::CharacterController* controller;
  units::CCDestinationAttributeHandler* walking;
  GameObject* shadow;
  DrivingAttributeHandler* driving;
  std::shared_ptr<ActiveDeviceAttribute> held = std::make_shared<ActiveDeviceAttribute>();
  Steering steering;

  // The player is left inactive until Enable. With markedBeforehand the marker is on the unit
  // before that, so the handler has to find it when it is enabled and cannot rely on being told of
  // its arrival.
  explicit Rider(bool markedBeforehand = false) {
    object->SetActive(false);
    unit = object->AddComponent<units::Unit>();
    steering.On(*unit);
    unit->AddAttribute<VariablesTag, ActiveDeviceAttribute>(nullptr, held);
    controller = object->AddComponent<engine::CharacterController>();
    walking = &AddInactive<units::CCDestinationAttributeHandler>(*object, *unit);
    shadow = GameObject::Create("Shadow", &object->GetTransform());
    driving = &AddInactive<DrivingAttributeHandler>(*object, *unit);
    driving->_transform = &object->GetTransform();
    driving->_characterController = controller;
    driving->_handlersToDeactivate = {Ref<fundamentals::AbstractHandler>(walking)};
    driving->_objectsToDisable = {shadow};
    driving->Deactivate();  // as authored
    if (markedBeforehand) unit->AddAttribute<EffectsTag, DrivingEffectAttribute>();
  }
  void Enable() { object->SetActive(true); }
  // The handler's own active state doubles as the ride state, as the marker switches it on and
  // off.
  bool Riding() const { return driving->IsActive(); }
};

// A machine made of a map device with steering attributes, in a scene of its own.
MapDevice& Machine(engine::Scene& scene, Steering& steering) {
  // The scene matters: unloading it takes the machine away together with whatever is still
  // parented to it.
  GameObject* object = engine::World::Current().CreateObject("Machine", nullptr, &scene);
  object->GetTransform().SetPosition({3, 0, 4});
  auto* device = object->AddComponent<MapDevice>();
  steering.On(*device);
  return *device;
}

TEST_F(Machines, ARideSeatsThePlayerCopiesItsSteeringAndSetsItDownAtHome) {
  engine::Scene& level = world.CreateScene("Level2");
  Rider rider;
  rider.Enable();
  engine::Scene* home = rider.object->GetScene();
  Steering machineSteering;
  MapDevice& machine = Machine(level, machineSteering);
  // The held device must be set before the marker is added, because the marker starts the ride at
  // once and this attribute is what ties the player to the machine.
  rider.held->SetValue(&machine);

  rider.unit->AddAttribute<EffectsTag, DrivingEffectAttribute>();
  // No frame has been stepped since the marker was added, so the seating has to be finished within
  // the AddAttribute call.
  EXPECT_TRUE(rider.Riding());
  EXPECT_EQ(rider.object->GetTransform().Parent(), &machine.GetTransform());
  EXPECT_EQ(rider.object->GetTransform().LocalPosition(), Vector3(0));
  EXPECT_FALSE(rider.controller->Enabled());
  EXPECT_FALSE(rider.walking->IsActive());
  EXPECT_FALSE(rider.shadow->ActiveSelf());

  rider.steering.destination->SetValue({9, 0, 9});
  rider.steering.share->SetValue(0.75f);
  // The steering is copied as frames are stepped, hence the step between writing the values and
  // reading them on the machine.
  world.Step();
  EXPECT_EQ(machineSteering.destination->Value(), Vector3(9, 0, 9));
  EXPECT_EQ(machineSteering.share->Value(), 0.75f);

  rider.unit->RemoveAttribute<EffectsTag, DrivingEffectAttribute>();
  EXPECT_FALSE(rider.Riding());
  EXPECT_EQ(rider.object->GetTransform().Parent(), nullptr);
  EXPECT_EQ(rider.object->GetTransform().Position(), Vector3(3, 1, 4));  // one unit above the seat
  EXPECT_EQ(rider.object->GetScene(), home);
  EXPECT_TRUE(rider.controller->Enabled());
  EXPECT_TRUE(rider.walking->IsActive());
  EXPECT_TRUE(rider.shadow->ActiveSelf());

  rider.steering.share->SetValue(0.25f);  // walking: nothing is copied
  world.Step();
  EXPECT_EQ(machineSteering.share->Value(), 0.75f);

  // A player left in the machine's scene would be destroyed with it here, so this also proves that
  // the ride's end brought it home.
  world.UnloadScene(level);
  world.Step();
  EXPECT_TRUE(Ref<GameObject>(rider.object));
}

TEST_F(Machines, AMarkerPresentWhenTheHandlerIsEnabledStartsTheRideAtOnce) {
  engine::Scene& level = world.CreateScene("Level2");
  Rider rider(true);
  Steering machineSteering;
  rider.held->SetValue(&Machine(level, machineSteering));
  rider.Enable();
  EXPECT_TRUE(rider.Riding());
  // Sitting under the machine moves the player into the machine's scene as well.
  EXPECT_EQ(rider.object->GetScene(), &level);
}

}  // namespace
