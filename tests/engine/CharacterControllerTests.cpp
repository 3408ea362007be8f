// Character controller: moves blocked by solid colliders (sliding along walls,
// stopping at them), steps, gravity and ground, hit notices, and its part in triggers.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/World.h"
#include "engine/serialization/DataFiles.h"
#include "engine/serialization/EngineTypes.h"

using namespace engine;

namespace {

// Drives a CharacterController through small scenes of boxes and checks where its capsule ends up,
// which collision flags it reports and which callbacks fire. The fixture's helpers place a
// controller or a box, the tests call Move or SimpleMove directly, and two recorder components
// keep what the engine reports. Move acts at once without a world step, whereas SimpleMove takes a
// speed and trigger callbacks come from stepping, so those tests step the world between calls.
// Expected positions follow from the capsule's radius and the box faces.
class HitRecorder : public Component, public IControllerColliderHitHandler {
 public:
  std::vector<ControllerColliderHit> hits;
  void OnControllerColliderHit(const ControllerColliderHit& hit) override { hits.push_back(hit); }
};

// Sits on the trigger's own object, and counts the notices so that a repeated enter or exit shows
// up as well as a missing one.
class TriggerRecorder : public Component {
 public:
  int enters = 0;
  int exits = 0;

 protected:
  void OnTriggerEnter(Collider&) override { ++enters; }
  void OnTriggerExit(Collider&) override { ++exits; }
};

class CharacterControllerTest : public ::testing::Test {
 protected:
  World world;

  CharacterController* Controller(const Vector3& position) {
    GameObject* o = GameObject::Create("player");
    o->GetTransform().SetPosition(position);
    auto* controller = o->AddComponent<CharacterController>();
    // Raises the capsule so that its lowest point is at the object's position. A controller
    // standing on the ground therefore has y = 0, and one standing on a ledge has the ledge's
    // height.
    controller->SetCenter({0, 1, 0});
    return controller;
  }
  BoxCollider* Box(const std::string& name, const Vector3& center, const Vector3& size, bool trigger = false) {
    GameObject* o = GameObject::Create(name);
    o->GetTransform().SetPosition(center);
    auto* box = o->AddComponent<BoxCollider>();
    box->SetSize(size);
    box->SetIsTrigger(trigger);
    return box;
  }
  static Vector3 Position(CharacterController* c) { return c->GetTransform().Position(); }
};

// A wall whose face is the plane x = 2; the capsule (radius 0.5) stops at x = 1.5.
TEST_F(CharacterControllerTest, SlidesAlongAWallAndStopsAtIt) {
  BoxCollider* wall = Box("wall", {2.5f, 1, 0}, {1, 4, 40});
  CharacterController* controller = Controller({0, 0, 0});
  auto* recorder = controller->GetGameObject().AddComponent<HitRecorder>();

  // Unblocked, ten moves would reach x = 3. The fifth already brings x to 1.5, and the rest press
  // against the wall while z goes on to 10 * 0.3 = 3.
  for (int i = 0; i < 10; ++i) controller->Move({0.3f, 0, 0.3f});
  EXPECT_NEAR(Position(controller).x, 1.5f, 1e-3f);
  EXPECT_NEAR(Position(controller).z, 3.0f, 1e-3f) << "the part along the wall is kept";
  EXPECT_NEAR(Position(controller).y, 0.0f, 1e-3f);
  EXPECT_TRUE(HasFlag(controller->GetCollisionFlags(), CollisionFlags::Sides));
  EXPECT_TRUE(controller->IsGrounded()) << "the ground plane holds it";

  // Has to be fatal, since calling back() on an empty vector is undefined.
  ASSERT_FALSE(recorder->hits.empty());
  const ControllerColliderHit& hit = recorder->hits.back();
  EXPECT_EQ(hit.collider.Get(), wall);
  EXPECT_EQ(hit.gameObject(), &wall->GetGameObject());
  EXPECT_EQ(hit.controller.Get(), controller);
  EXPECT_FALSE(hit.rigidbody);
  EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
  EXPECT_NEAR(hit.point.x, 2.0f, 1e-3f);
  // The direction is that of the requested move, (0.3, 0, 0.3) normalized, and not of the slide
  // along the wall that results from it.
  EXPECT_NEAR(hit.moveDirection.x, 0.7071f, 1e-3f);
  EXPECT_NEAR(hit.moveDirection.z, 0.7071f, 1e-3f);

  // Straight at it, far past it in one move: no tunnelling, no sideways drift.
  controller->GetTransform().SetPosition({-3, 0, 0});
  // Without the wall this would end at x = 7, well beyond the box, which spans x from 2 to 3.
  // Checking only the end position for overlap would let the capsule through.
  controller->Move({10, 0, 0});
  EXPECT_NEAR(Position(controller).x, 1.5f, 1e-3f);
  EXPECT_NEAR(Position(controller).z, 0.0f, 1e-4f);
  // Away from it again, freely.
  CollisionFlags flags = controller->Move({-1, 0, 0});
  EXPECT_NEAR(Position(controller).x, 0.5f, 1e-4f);
  EXPECT_FALSE(HasFlag(flags, CollisionFlags::Sides));
}

// Each move starts from the controller's shape as it is then: a change made to it,
// to its object or to a parent since the last move moves the stopping point at a wall
// whose face is x = 2. One lane along the wall per case.
TEST_F(CharacterControllerTest, AMoveSeesTheControllersShapeAsItIsNow) {
  struct Case {
    const char* change;
    void (*apply)(CharacterController&, Transform& parent);
    float stopX;
  };
  // The stop is 2 minus how far the capsule reaches ahead of the object. A radius of 0.25 gives
  // 1.75, a center 0.5 ahead gives 2 - 0.5 - 0.5 = 1, and a scale of 2 doubles the radius to 1 and
  // also gives 1. The parent's move is along the wall only, so 1.5 stays, and its scale of 0.5
  // halves the radius.
  const Case cases[] = {
      {"radius", [](CharacterController& c, Transform&) { c.SetRadius(0.25f); }, 1.75f},
      {"center", [](CharacterController& c, Transform&) { c.SetCenter({0.5f, 1, 0}); }, 1.0f},
      {"scale", [](CharacterController& c, Transform&) { c.GetTransform().SetLocalScale({2, 1, 2}); }, 1.0f},
      {"parent moved", [](CharacterController&, Transform& p) { p.SetPosition(p.Position() + Vector3(0, 0, 0.5f)); }, 1.5f},
      {"parent scaled", [](CharacterController&, Transform& p) { p.SetLocalScale({0.5f, 1, 0.5f}); }, 1.75f},
  };
  Box("wall", {2.5f, 1, 0}, {1, 4, 60});
  float lane = -20;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.change);
    // Lanes run from z = -15 to 5, inside the wall's -30 to 30. Controllers of earlier cases stay
    // in the world, and the spacing of 5 keeps them out of each other's way.
    lane += 5;
    GameObject* parent = GameObject::Create("parent");
    parent->GetTransform().SetPosition({0, 0, lane});
    CharacterController* controller = Controller({0, 0, lane});
    controller->GetTransform().SetParent(&parent->GetTransform());
    controller->Move({0.1f, 0, 0});  // a first move caches the shape as it was
    test.apply(*controller, parent->GetTransform());
    for (int i = 0; i < 20; ++i) controller->Move({0.3f, 0, 0});
    EXPECT_NEAR(Position(controller).x, test.stopX, 1e-3f);
  }
}

// A move that ends where it started leaves the transform alone: no placement notice,
// and a child's local position stays as it was to the bit.
TEST_F(CharacterControllerTest, AMoveThatEndsWhereItStartedLeavesTheTransformAlone) {
  struct Counter : PlacementWatcher {
    int notices = 0;
    void OnPlacementChanged() override { ++notices; }
  } counter;
  // The turned and unevenly scaled parent makes a round trip from local to world space and back
  // likely to change the last bits, so an unneeded write would show in the exact comparison. Its
  // height of 10 keeps the capsule clear of the ground plane.
  GameObject* parent = GameObject::Create("parent");
  parent->GetTransform().SetPosition({0.3f, 10, -0.7f});
  parent->GetTransform().SetLocalEulerAngles({0, 33, 0});
  parent->GetTransform().SetLocalScale({1.3f, 1, 1.3f});
  CharacterController* controller = Controller({0, 0, 0});
  Transform& transform = controller->GetTransform();
  transform.SetParent(&parent->GetTransform(), false);
  transform.SetLocalPosition({0.1f, 0.2f, 0.3f});
  transform.AddWatcher(&counter);
  const Vector3 local = transform.LocalPosition();

  controller->Move({0, 0.0001f, 0});  // too short, and no ground within the skin width
  controller->Move({0, 0, 0});
  EXPECT_EQ(counter.notices, 0);
  EXPECT_EQ(transform.LocalPosition(), local);

  controller->Move({0.5f, 0, 0});
  // A real move writes the transform once, however many steps it takes to work out, so watchers
  // get a single notice.
  EXPECT_EQ(counter.notices, 1);
  EXPECT_NEAR(Position(controller).x - parent->GetTransform().TransformPoint(local).x, 0.5f, 1e-4f);
  // The counter is a local that dies at the end of the test body, before the fixture's world does,
  // so the transform must not keep a pointer to it.
  transform.RemoveWatcher(&counter);
}

TEST_F(CharacterControllerTest, ClimbsLedgesUpToTheStepOffsetOnly) {
  struct Case {
    float height;
    bool climbs;
  };
  for (Case c : {Case{0.2f, true}, Case{0.6f, false}}) {
    SCOPED_TRACE(c.height);
    World w;
    // Centered at x = 5 and 6 wide, the ledge runs from 2 to 8, and half its height as the center
    // puts its underside on the ground.
    Box("ledge", {5, c.height * 0.5f, 0}, {6, c.height, 10});  // from x = 2 on
    CharacterController* controller = Controller({0, 0, 0});
    // Both cases rest on this default: 0.2 lies below it and 0.6 above. If it changes, the test
    // stops here instead of failing with puzzling positions.
    ASSERT_EQ(controller->StepOffset(), 0.3f);
    for (int i = 0; i < 20; ++i) controller->Move({0.2f, 0, 0});
    if (c.climbs) {
      // Twenty moves of 0.2 make exactly 4, so climbing costs no distance forward. The ledge that
      // is too high acts as a wall, with the stop at 2 - 0.5.
      EXPECT_NEAR(Position(controller).x, 4.0f, 1e-3f);
      EXPECT_NEAR(Position(controller).y, c.height, 1e-3f);
      EXPECT_TRUE(controller->IsGrounded());
    } else {
      EXPECT_NEAR(Position(controller).x, 1.5f, 1e-3f);
      EXPECT_NEAR(Position(controller).y, 0.0f, 1e-3f);
    }
  }
}

TEST_F(CharacterControllerTest, WalksUpRampsWithinTheSlopeLimitOnly) {
  struct Case {
    float degrees;
    bool climbs;
  };
  for (Case c : {Case{20, true}, Case{40, true}, Case{60, false}}) {
    SCOPED_TRACE(c.degrees);
    World w;
    // A ramp rising along +x from x = 2.
    float radians = c.degrees * math::Deg2Rad;
    Vector3 along{std::cos(radians), std::sin(radians), 0};
    Vector3 normal{-along.y, along.x, 0};
    GameObject* ramp = GameObject::Create("ramp");
    ramp->GetTransform().SetEulerAngles({0, 0, c.degrees});
    // Starts at the foot of the slope, goes half the box's length of 10 up along it and half its
    // thickness of 1 in below the surface. The top face then begins exactly at (2, 0, 0).
    ramp->GetTransform().SetPosition(Vector3(2, 0, 0) + along * 5.0f - normal * 0.5f);
    ramp->AddComponent<BoxCollider>()->SetSize({10, 1, 10});
    CharacterController* controller = Controller({0, 0, 0});
    for (int i = 0; i < 30; ++i) controller->Move({0.1f, -0.05f, 0});
    EXPECT_TRUE(controller->IsGrounded());
    if (c.climbs) {
      // The capsule's round bottom touches the slope off its lowest point.
      float height = std::tan(radians) + 0.5f * (1 / std::cos(radians) - 1);
      // Thirty moves of 0.1 end 1 beyond the foot, so the slope there is tan(angle) high. At 20
      // degrees that is 0.364, and the rounded bottom adds 0.5 * (1.064 - 1) = 0.032, about 0.396
      // in all.
      EXPECT_NEAR(Position(controller).x, 3.0f, 1e-3f);
      EXPECT_NEAR(Position(controller).y, height, 2e-3f);
    } else {
      // A slope that is too steep blocks like a wall and reports Sides. The downward part of each
      // move must not let the capsule creep up it either.
      EXPECT_LT(Position(controller).x, 2.0f);
      EXPECT_NEAR(Position(controller).y, 0.0f, 0.01f);
      EXPECT_TRUE(HasFlag(controller->GetCollisionFlags(), CollisionFlags::Sides));
    }
  }
}

TEST_F(CharacterControllerTest, SimpleMoveFallsOntoAFloorAndKeepsToIt) {
  // Takes away the ground plane, which would otherwise catch the controller at the end of the
  // test, where it has to fall below 0.
  PhysicsWorld::Of(world).SetGroundHeight(std::nullopt);
  Box("floor", {0, 0.5f, 0}, {20, 1, 20});  // top at y = 1
  CharacterController* controller = Controller({0, 4, 0});
  EXPECT_FALSE(controller->SimpleMove({0, 0, 0}));
  // The limit of 120 frames keeps a controller that never lands from hanging the test; the
  // assertion after the loop then reports it.
  for (int i = 0; i < 120 && !controller->IsGrounded(); ++i) {
    world.Step();
    controller->SimpleMove({0, 0, 0});
  }
  ASSERT_TRUE(controller->IsGrounded());
  EXPECT_NEAR(Position(controller).y, 1.0f, 1e-3f);

  // Walking at 3 units per second for a second: along the floor, at its height.
  for (int i = 0; i < 60; ++i) {
    world.Step();
    controller->SimpleMove({3, 5, 0});  // the vertical part is ignored
  }
  EXPECT_NEAR(Position(controller).x, 3.0f, 0.05f);
  EXPECT_NEAR(Position(controller).y, 1.0f, 1e-3f);
  EXPECT_TRUE(controller->IsGrounded());
  EXPECT_NEAR(controller->Velocity().x, 3.0f, 0.05f);
  EXPECT_NEAR(controller->Velocity().y, 0.0f, 0.05f);

  // Off the floor's edge it falls.
  for (int i = 0; i < 200; ++i) {
    world.Step();
    controller->SimpleMove({6, 0, 0});
  }
  EXPECT_FALSE(controller->IsGrounded());
  EXPECT_LT(Position(controller).y, 0.0f);
}

TEST_F(CharacterControllerTest, TriggersChildrenAndDisabledControllersDoNotBlock) {
  BoxCollider* zone = Box("zone", {2.5f, 1, 0}, {1, 2, 4}, /*trigger=*/true);
  auto* zoneRecorder = zone->GetGameObject().AddComponent<TriggerRecorder>();
  CharacterController* controller = Controller({0, 0, 0});
  GameObject* carried = GameObject::Create("carried", &controller->GetTransform());
  // Puts a solid box from x = 0.5 to 1.5, right in front of the capsule. If the controller's own
  // children counted as obstacles, the first move would be stopped at once.
  carried->GetTransform().SetLocalPosition({1, 1, 0});
  carried->AddComponent<BoxCollider>()->SetSize({1, 1, 1});

  controller->Move({5, 0, 0});
  EXPECT_NEAR(Position(controller).x, 5.0f, 1e-4f);
  EXPECT_EQ(controller->GetCollisionFlags(), CollisionFlags::Below) << "only the ground plane touched";

  // It counts as a kinematic body for the trigger it passes through.
  controller->GetTransform().SetPosition({0, 0, 0});
  // Trigger overlaps are looked at while the world steps, so the controller is first seen outside
  // the zone, then inside it at 2.5, then past it at 5.5. The earlier move straight through had no
  // step in between and adds no enter.
  world.StepSeconds(0.1);
  controller->Move({2.5f, 0, 0});
  world.StepSeconds(0.1);
  EXPECT_EQ(zoneRecorder->enters, 1);
  controller->Move({3, 0, 0});
  world.StepSeconds(0.1);
  EXPECT_EQ(zoneRecorder->exits, 1);

  controller->SetEnabled(false);
  EXPECT_EQ(controller->Move({1, 0, 0}), CollisionFlags::None);
  EXPECT_NEAR(Position(controller).x, 5.5f, 1e-4f);
}

TEST_F(CharacterControllerTest, IsAuthoredInDataFiles) {
  // The scene names its component by "$type", so the engine's types must be registered before the
  // file is loaded.
  RegisterEngineTypes();
  // The process id keeps test processes running side by side out of each other's folder.
  auto root = std::filesystem::temp_directory_path() / ("controller_tests_" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "Scenes");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the loader opens it.
  std::ofstream(root / "Scenes" / "Walk.json") << R"({"kind": "scene", "objects": [
    {"name": "walker", "components": [
      {"$type": "Engine.CharacterController, Engine", "center": [0, 0.9, 0], "radius": 0.4, "height": 1.8,
       "slopeLimit": 30, "stepOffset": 0.25, "skinWidth": 0.05, "minMoveDistance": 0}]}
  ]})";
  {
    WorldSettings settings;
    settings.assetsRoot = root;
    World w(settings);
    DataFiles files(w);
    files.LoadSceneInto("Scenes/Walk", *w.ActiveScene());
    w.CommitBatch();
    auto* controller = w.FindObject("walker")->GetComponent<CharacterController>();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->Center(), Vector3(0, 0.9f, 0));
    EXPECT_EQ(controller->Radius(), 0.4f);
    EXPECT_EQ(controller->Height(), 1.8f);
    EXPECT_EQ(controller->SlopeLimit(), 30.0f);
    EXPECT_EQ(controller->StepOffset(), 0.25f);
    EXPECT_EQ(controller->SkinWidth(), 0.05f);
    EXPECT_EQ(controller->MinMoveDistance(), 0.0f);
    physics::WorldShape shape = controller->GetWorldShape();
    // The ends a and b are the centers of the capsule's round caps: 0.9 minus half the height 0.9
    // plus the radius 0.4 gives 0.4, and 0.9 + 0.9 - 0.4 gives 1.4.
    EXPECT_NEAR(shape.a.y, 0.4f, 1e-5f);
    EXPECT_NEAR(shape.b.y, 1.4f, 1e-5f);
  }
  // Runs after the inner block has destroyed the world and its data files, so nothing that was
  // given this folder is still alive when it goes.
  std::filesystem::remove_all(root);
}

}  // namespace
