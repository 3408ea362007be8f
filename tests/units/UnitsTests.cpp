// Units and player steering: the unit attributes, camera-relative steering from the
// stick, the floating joystick under the pointer event system, and the behaviours
// that switch the input off and on.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/runtime/World.h"
#include "engine/scene/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "fundamentals/attributes/Tags.h"
#include "fundamentals/behaviours/IImplementor.h"
#include "fundamentals/services/DataManager.h"
#include "units/units/InputBehaviours.h"
#include "units/units/JoystickInput.h"
#include "units/units/PlayerController.h"
#include "units/units/Unit.h"
#include "units/units/UnitAttributes.h"

using namespace units;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
using fundamentals::CharacteristicsTag;
using fundamentals::DataManager;
using fundamentals::VariablesTag;
namespace math = engine::math;

namespace {

// A stick driven by the test.
class FakeStick : public engine::Component, public IInputProvider {
 public:
  // Both queries read this field, so setting it to zero is how a test releases the stick.
  Vector2 axis{0.0f};
  // Recorded only: Axis and InputStarted ignore this flag, so a disabled fake stick still reports
  // its axis.
  bool enabled = true;
  bool InputStarted() const override { return axis != Vector2(0.0f); }
  Vector2 Axis() const override { return axis; }
  void EnableInput() override { enabled = true; }
  void DisableInput() override { enabled = false; }
};

// Resolves no name at all, so a behaviour given this implementor can reach the joystick only
// through the registry it was constructed with.
class NoImplementor : public fundamentals::IImplementor {
 public:
  engine::Ref<engine::Object> FindObject(const std::string&) override { return {}; }
};

// ---------------------------------------------------------------- attributes

TEST(UnitAttributesTest, CopiesAndEqualityFollowEachAttributesOwnClass) {
  // The copy keeps the value but not the class. typeid on the dereferenced pointer gives the exact
  // dynamic class, whereas the dynamic cast below would accept a derived class as well.
  DestinationPointAttribute destination({1, 2, 3});
  auto destinationCopy = destination.CopyInstance();
  EXPECT_EQ(typeid(*destinationCopy), typeid(fundamentals::Vector3Attribute));
  EXPECT_EQ(std::dynamic_pointer_cast<fundamentals::Vector3Attribute>(destinationCopy)->Value(), Vector3(1, 2, 3));

  BuildingSpeedMultiplier building(1.5f, 0, 0);
  auto buildingCopy = building.CopyInstance();
  EXPECT_EQ(typeid(*buildingCopy), typeid(fundamentals::FloatAttribute));
  EXPECT_EQ(std::dynamic_pointer_cast<fundamentals::FloatAttribute>(buildingCopy)->Value(), 1.5f);

  // In contrast to the two above, these copies keep their own class.
  SpeedMultiplierAttribute multiplier(0.5f, 0, 1);
  EXPECT_EQ(typeid(*multiplier.CopyInstance()), typeid(SpeedMultiplierAttribute));
  MovementSpeedAttribute speed(4, 0, 0);
  auto speedCopy = speed.CopyInstance();
  EXPECT_EQ(typeid(*speedCopy), typeid(MovementSpeedAttribute));
  EXPECT_EQ(std::dynamic_pointer_cast<MovementSpeedAttribute>(speedCopy)->Value(), 4.0f);

  // Equality by class is one-sided between a base and a class with its own.
  fundamentals::Vector3Attribute plainVector;
  fundamentals::FloatAttribute plainFloat;
  // The receiver's class decides: the derived check refuses a plain vector, while the base check
  // accepts the derived attribute. Swapping receiver and argument therefore changes the result.
  EXPECT_FALSE(destination.Equals(&plainVector));
  EXPECT_TRUE(plainVector.Equals(&destination));
  EXPECT_FALSE(speed.Equals(&plainFloat));
  RotationSpeedAttribute rotation;
  EXPECT_TRUE(rotation.Equals(&plainFloat)) << "it keeps the float attribute's equality";
  EXPECT_TRUE(rotation.Equals(&speed));
  // The two compare equal above, so their hashes have to match, or a hash container would treat
  // equal attributes as different.
  EXPECT_EQ(rotation.GetHashCode(), plainFloat.GetHashCode());

  MovingEffectAttribute moving;
  DestinationReachedEffect reached;
  // The temporary copy lives until the end of the full expression, so the raw pointer from get()
  // stays valid during Equals.
  EXPECT_TRUE(moving.Equals(moving.CopyInstance().get()));
  EXPECT_FALSE(moving.Equals(&reached));
  EXPECT_EQ(typeid(*DeathAttribute().CopyInstance()), typeid(DeathAttribute));
}

// ---------------------------------------------------------------- steering

class SteeringTest : public ::testing::Test {
 protected:
  // A camera 10 back and 10 up from the origin, pitched 45 degrees down, turned by `yaw`.
  engine::Camera* MakeCamera(float yaw) {
    GameObject* o = GameObject::Create("camera");
    engine::Quaternion turn = math::Euler(45, yaw, 0);
    o->GetTransform().SetRotation(turn);
    // 14.142 is about 10 times the square root of 2, so backing off along the 45 degree view line
    // gives 10 back and 10 up. At yaw 0 the camera lands near (2, 10, -7), looking at the player's
    // position (2, 0, 3).
    o->GetTransform().SetPosition(Vector3(2, 0, 3) - turn * math::Forward * 14.142f);
    return o->AddComponent<engine::Camera>();
  }

  // The player at (2, 0, 3) with movement speed 4; constructed before it awakes.
  void MakePlayer() {
    // Uses the current world instead of the fixture's member, because the yaw test builds its own
    // World on each pass and steps that one.
    engine::World& current = engine::World::Current();
    // The batch stays open until the attributes, the attributable and the registry are all in
    // place, so the controller does not awake half configured.
    current.BeginBatch();
    GameObject* o = GameObject::Create("player");
    o->GetTransform().SetPosition({2, 0, 3});
    unit = o->AddComponent<Unit>();
    unit->AddAttribute<VariablesTag, DestinationPointAttribute>();
    unit->AddAttribute<VariablesTag, SpeedMultiplierAttribute>();
    // The expected destinations rest on this 4: a full stick puts the destination 4 units from the
    // player, a half stick 2 units.
    unit->AddAttribute<CharacteristicsTag, MovementSpeedAttribute>(nullptr, std::make_shared<MovementSpeedAttribute>(4, 0, 0));
    unit->AddAttribute<CharacteristicsTag, RotationSpeedAttribute>();
    controller = o->AddComponent<PlayerController>();
    controller->SetAttributable(engine::Ref<fundamentals::IAttributable>(unit));
    controller->Construct(registry);
    current.CommitBatch();
  }
  // Looks the attribute up on each call and dereferences it unchecked, so MakePlayer must have run
  // first.
  Vector3 Destination() { return unit->GetAttribute<VariablesTag, DestinationPointAttribute>()->Value(); }
  float Multiplier() { return unit->GetAttribute<VariablesTag, SpeedMultiplierAttribute>()->Value(); }

  // Declared first, so it is built before the registry and destroyed after it; the registry holds
  // references to objects in this world.
  engine::World world;
  std::shared_ptr<DataManager> registry = std::make_shared<DataManager>();
  // Null until MakePlayer runs; a further call points both at the newest player.
  Unit* unit = nullptr;
  PlayerController* controller = nullptr;
};

// Runs the whole table at four camera yaws. For example, at yaw 90 with the stick at (0, 1), flat
// forward is (1, 0, 0), so the destination is (2, 0, 3) + 4 * (1, 0, 0) = (6, 0, 3) and the
// multiplier is 1.
TEST_F(SteeringTest, StickTurnsIntoACameraRelativeDestinationAndSpeedShare) {
  struct Case {
    Vector2 stick;
    Vector2 direction;  // expected: (along the camera's flat right, along its flat forward)
    float share;
  };
  // The fourth and fifth rows sit on either side of the threshold. (0.6, 0.45) has length 0.75 and
  // leads 3 units away, while (0.76, 0) is stretched to length 1 and leads the full 4 units, so
  // the threshold itself must not count as full.
  const Case cases[] = {
      {{0, 1}, {0, 1}, 1},             // up: away from the camera
      {{1, 0}, {1, 0}, 1},             // right: to the camera's right
      {{0, -0.5f}, {0, -0.5f}, 0.5f},  // half back, unchanged
      {{0.6f, 0.45f}, {0.6f, 0.45f}, 0.75f},  // exactly 0.75 stays
      {{0.76f, 0}, {1, 0}, 1},         // above 0.75 counts as full
      {{0, 0}, {0, 0}, 0},             // released: stand still
  };
  for (float yaw : {0.0f, 90.0f, 180.0f, -45.0f}) {
    engine::World w;
    // A new registry for each yaw, since the old one would still hold the previous pass's camera
    // and stick, and the controller keeps the first ones it finds.
    registry = std::make_shared<DataManager>();
    engine::Camera* camera = MakeCamera(yaw);
    auto* stick = GameObject::Create("stick")->AddComponent<FakeStick>();
    // Both sources are published before the player is made, so construction can find them at once;
    // late publication has its own test below.
    registry->SetData<engine::Camera>("Main Camera", engine::Ref<engine::Trackable>(camera));
    registry->SetData<IInputProvider>("InputProvider", engine::Ref<engine::Trackable>(stick));
    MakePlayer();
    // Checked before any Step: the attribute was added without a position, so the player's own
    // position must already have been written into it.
    EXPECT_EQ(Destination(), Vector3(2, 0, 3)) << "it stands still until steered";

    const float radians = yaw * math::Deg2Rad;
    // Worked out from the yaw alone, so the camera's pitch has no part in the expectation. At yaw
    // 90 forward is (1, 0, 0) and right is (0, 0, -1).
    const Vector3 flatForward{std::sin(radians), 0, std::cos(radians)};
    const Vector3 flatRight{std::cos(radians), 0, -std::sin(radians)};
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "yaw " << yaw << " stick " << c.stick.x << "," << c.stick.y);
      stick->axis = c.stick;
      // Nothing in this test moves the player, so each case starts again from (2, 0, 3) and one
      // step is enough.
      w.Step();
      Vector3 expected = Vector3(2, 0, 3) + (flatRight * c.direction.x + flatForward * c.direction.y) * 4.0f;
      EXPECT_NEAR(Destination().x, expected.x, 1e-4f);
      // The camera looks down, so this would fail if its pitch leaked into the direction.
      EXPECT_NEAR(Destination().y, 0.0f, 1e-5f);
      EXPECT_NEAR(Destination().z, expected.z, 1e-4f);
      EXPECT_NEAR(Multiplier(), c.share, 1e-5f);
      if (c.stick == Vector2(0, 1)) {
        // Multiplying by (1, 0, 1) drops the height, so distances are compared on the ground. At
        // yaw 0 the eye flattens to (2, 0, -7): the player is 10 away and the destination (2, 0,
        // 7) is 14 away.
        Vector3 eye = camera->GetTransform().Position();
        EXPECT_GT(math::Distance(eye * Vector3(1, 0, 1), Destination()), math::Distance(eye * Vector3(1, 0, 1), Vector3(2, 0, 3)))
            << "pushing up walks away from the camera";
      }
    }
  }
}

TEST_F(SteeringTest, ConstructReadsCameraAndInputOncePublishesThePlayerAndWaitsForMissingSources) {
  MakePlayer();  // nothing published yet
  EXPECT_EQ(registry->GetDataAs<Unit>("PlayerUnit"), unit);
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // arguments.
  EXPECT_EQ((registry->GetDataAs<fundamentals::IAttributable, Unit>("PlayerAttributable")), unit);

  engine::LogCapture log;
  // Moving the player makes the wait visible: a controller that wrote "stand still" without its
  // sources would set the destination to (5, 0, 5).
  unit->GetTransform().SetPosition({5, 0, 5});
  world.StepFrames(3);
  EXPECT_EQ(Destination(), Vector3(2, 0, 3)) << "no steering without camera and input";
  EXPECT_TRUE(log.Lines().empty());

  engine::Camera* camera = MakeCamera(0);
  registry->SetData<engine::Camera>("Main Camera", engine::Ref<engine::Trackable>(camera));
  world.Step();
  EXPECT_EQ(Destination(), Vector3(2, 0, 3)) << "the input is still missing";
  auto* stick = GameObject::Create("stick")->AddComponent<FakeStick>();
  stick->axis = {0, 1};
  registry->SetData<IInputProvider>("InputProvider", engine::Ref<engine::Trackable>(stick));
  world.Step();
  // Steering starts from the current position: z is 5 + 4 = 9, with the camera at yaw 0.
  EXPECT_NEAR(Destination().z, 9.0f, 1e-4f);
  EXPECT_EQ(controller->GetCamera(), camera);
  EXPECT_TRUE(log.Lines().empty());

  // Once found, a later publication is not followed.
  engine::Camera* other = MakeCamera(90);
  registry->SetData<engine::Camera>("Main Camera", engine::Ref<engine::Trackable>(other));
  world.Step();
  EXPECT_EQ(controller->GetCamera(), camera);
  // The second camera, at yaw 90, would have given z = 5 and x = 9, so 9 here shows that the first
  // camera still steers.
  EXPECT_NEAR(Destination().z, 9.0f, 1e-4f);
}

TEST_F(SteeringTest, AControllerWithoutASceneObjectPublishesEmptyValues) {
  // Seeds the key with an older unit, so the empty result below proves an overwrite and not merely
  // a key that was never set.
  registry->SetData<Unit>("PlayerUnit", engine::Ref<engine::Trackable>(GameObject::Create("old")->AddComponent<Unit>()));
  // A bare attributable with no game object behind it, so there is no Unit that could be
  // published.
  fundamentals::Attributable plain;
  world.BeginBatch();
  auto* lone = GameObject::Create("lone")->AddComponent<PlayerController>();
  lone->SetAttributable(engine::Ref<fundamentals::IAttributable>(&plain));
  lone->Construct(registry);
  world.CommitBatch();
  EXPECT_FALSE(registry->GetData<Unit>("PlayerUnit"));
  EXPECT_FALSE(registry->GetData<fundamentals::IAttributable>("PlayerAttributable"));
  world.Step();  // no attributes: nothing to steer, and no failure
}

// ---------------------------------------------------------------- joystick

class JoystickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    events = GameObject::Create("events")->AddComponent<engine::ui::EventSystem>();
    GameObject* canvas = GameObject::Create("canvas");
    canvas->AddComponent<engine::ui::Canvas>()->SetScaleFactor(2);  // the radius of 100 is 200 pixels
    // Radius, visuals and registry are set inside the batch, before the joystick awakes.
    world.BeginBatch();
    GameObject* area = GameObject::Create("joystick", &canvas->GetTransform());
    area->AddComponent<engine::ui::Image>();
    GameObject* background = GameObject::Create("background", &area->GetTransform());
    backgroundRect = background->AddComponent<engine::ui::RectTransform>();
    joystick = area->AddComponent<JoystickInput>();
    joystick->SetRadius(100);
    // The second visual is left empty, so all the joystick tests also run with a missing one.
    joystick->SetVisuals(engine::Ref<engine::ui::RectTransform>(backgroundRect), {});
    joystick->Construct(registry);
    world.CommitBatch();
    // Subscribed after the commit, so the counters hold only what the test's own pointer calls
    // cause.
    joystick->OnInputDown.Subscribe([this] { ++downs; });
    joystick->OnInputUp.Subscribe([this] { ++ups; });
  }
  // Plays a single pointer: a first pressed call is a press, further pressed calls are drags, and
  // an unpressed call is the release.
  void Pointer(Vector2 at, bool pressed) { events->ProcessPointer(0, at, pressed); }

  engine::World world;
  std::shared_ptr<DataManager> registry = std::make_shared<DataManager>();
  engine::ui::EventSystem* events = nullptr;
  engine::ui::RectTransform* backgroundRect = nullptr;
  JoystickInput* joystick = nullptr;
  int downs = 0;
  int ups = 0;
};

TEST_F(JoystickTest, DirectionIsTheDragOffsetOverTheRadiusClampedToOne) {
  EXPECT_EQ(registry->GetDataAs<IInputProvider>("InputProvider"), joystick);
  // The press position becomes the centre, so the axis is zero until the pointer moves. The next
  // call is 100 pixels up, and 100 / 200 = 0.5.
  Pointer({400, 600}, true);
  EXPECT_TRUE(joystick->InputStarted());
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(joystick->Axis(), Vector2(0, 0));
  Pointer({400, 700}, true);
  EXPECT_NEAR(joystick->Axis().y, 0.5f, 1e-5f);
  EXPECT_NEAR(joystick->Axis().x, 0.0f, 1e-5f);
  // 600 pixels over 200 would be 3, so the length is cut to 1.
  Pointer({1000, 600}, true);
  EXPECT_NEAR(joystick->Axis().x, 1.0f, 1e-5f) << "clamped to length 1";
  // The offset from the press is (-300, -400) with length 500, which clamps to (-0.6, -0.8). The
  // direction survives, so the clamp is not per axis, and the centre has not followed the earlier
  // drag beyond the radius.
  Pointer({100, 200}, true);
  EXPECT_NEAR(joystick->Axis().x, -0.6f, 1e-5f);
  EXPECT_NEAR(joystick->Axis().y, -0.8f, 1e-5f);
  Pointer({100, 200}, false);
  EXPECT_EQ(joystick->Axis(), Vector2(0, 0));
  EXPECT_FALSE(joystick->InputStarted());
  EXPECT_EQ(ups, 1);
}

TEST_F(JoystickTest, DisablingWhileHeldReleasesOnceAndIgnoresTouchesUntilEnabled) {
  Pointer({400, 600}, true);
  Pointer({400, 800}, true);
  EXPECT_TRUE(backgroundRect->GetGameObject().ActiveSelf()) << "shown while held";
  // Disabling during a hold has to act as a release: one up event, zero axis and hidden visuals,
  // although the pointer is still pressed.
  joystick->DisableInput();
  EXPECT_EQ(ups, 1);
  EXPECT_EQ(joystick->Axis(), Vector2(0, 0));
  EXPECT_FALSE(joystick->InputStarted());
  EXPECT_FALSE(backgroundRect->GetGameObject().ActiveSelf());
  joystick->DisableInput();
  EXPECT_EQ(ups, 1) << "nothing held any more";

  // First the rest of the interrupted press, then a complete new one; neither may reach the
  // disabled joystick.
  Pointer({400, 900}, true);
  Pointer({400, 600}, false);
  Pointer({300, 300}, true);
  Pointer({300, 500}, true);
  EXPECT_EQ(joystick->Axis(), Vector2(0, 0));
  EXPECT_EQ(downs, 1);
  // Ends the ignored press, so that the first pressed call after enabling is a new press and not a
  // drag.
  Pointer({300, 500}, false);

  joystick->EnableInput();
  EXPECT_EQ(downs, 1) << "enabling presses nothing";
  Pointer({300, 300}, true);
  Pointer({300, 400}, true);
  EXPECT_EQ(downs, 2);
  // Measured from the new press at (300, 300): 100 / 200 = 0.5, with nothing left over from the
  // earlier centre.
  EXPECT_NEAR(joystick->Axis().y, 0.5f, 1e-5f);
}

TEST_F(JoystickTest, InputBehavioursSwitchThePublishedProvider) {
  NoImplementor implementor;
  DisableInputBehaviour disable(/*autoReset=*/true);
  EnableInputBehaviour enable(/*autoReset=*/false);
  disable.Construct(registry);
  enable.Construct(registry);

  Pointer({400, 600}, true);
  disable.Perform(implementor);
  EXPECT_EQ(ups, 1);
  // Release and press again, so the check below tests the disabled state and not just the end of
  // the interrupted hold.
  Pointer({400, 600}, false);
  Pointer({400, 600}, true);
  EXPECT_FALSE(joystick->InputStarted());
  Pointer({400, 600}, false);
  disable.Interrupt(implementor);  // auto reset: enabled again
  Pointer({400, 600}, true);
  EXPECT_TRUE(joystick->InputStarted());
  Pointer({400, 600}, false);

  // Disabled directly, so that the enabling behaviour has something to change.
  joystick->DisableInput();
  enable.Perform(implementor);
  enable.Interrupt(implementor);  // no auto reset: stays enabled
  Pointer({400, 600}, true);
  EXPECT_TRUE(joystick->InputStarted());

  // Without a published provider they do nothing.
  auto empty = std::make_shared<DataManager>();
  DisableInputBehaviour lone(true);
  lone.Construct(empty);
  lone.Perform(implementor);
  lone.Interrupt(implementor);
  // The last press is still held, so a behaviour that reached this joystick without its registry
  // would have ended it.
  EXPECT_TRUE(joystick->InputStarted());
}

}  // namespace
