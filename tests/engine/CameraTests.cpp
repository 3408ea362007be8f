// Virtual cameras and the blending component: which camera is live, blends in
// unscaled time, cuts, and the hand-over from a camera that goes away.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/cameras/CameraBlender.h"
#include "engine/cameras/VirtualCamera.h"
#include "engine/core/Time.h"
#include "engine/runtime/World.h"
#include "engine/scene/GameObject.h"

using namespace engine;

namespace {

// Checks in two layers which virtual camera drives the view. The plain tests ask VirtualCamera for
// its static Live() choice and its computed Pose(), while the fixture adds a CameraBlender on a
// real object and reads that object's position after stepping the world. Changes to priority or
// enabling show in Live() at once, but the blender notices them only on the next frame, so its
// tests step once to let a change be seen and then count the frames of the blend.
void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-3f) {
  EXPECT_LE(glm::length(a - b), tolerance) << a.x << "," << a.y << "," << a.z << " vs " << b.x << "," << b.y << ","
                                           << b.z;
}

// Ties in priority go to the camera enabled last, and the component is enabled as it is added
// here, so the order of calls to this helper decides which of two equal cameras is live.
VirtualCamera* MakeCamera(World& world, const std::string& name, int priority, Vector3 position = Vector3(0.0f)) {
  GameObject* object = world.CreateObject(name);
  object->GetTransform().SetPosition(position);
  auto* camera = object->AddComponent<VirtualCamera>();
  camera->SetPriority(priority);
  return camera;
}

// Gives "none" when no camera is live, so that a test can compare names without first checking a
// pointer for null.
std::string LiveName() {
  VirtualCamera* live = VirtualCamera::Live();
  return live ? live->GetGameObject().Name() : "none";
}

TEST(VirtualCameraTest, TheEnabledCameraOfHighestPriorityIsLiveAndTiesGoToTheOneEnabledLast) {
  World world;
  EXPECT_EQ(LiveName(), "none");
  VirtualCamera* a = MakeCamera(world, "A", 5);
  VirtualCamera* b = MakeCamera(world, "B", 5);
  VirtualCamera* c = MakeCamera(world, "C", 1);
  struct Case {
    const char* what;
    void (*change)(VirtualCamera*, VirtualCamera*, VirtualCamera*);
    const char* live;
  };
  // The steps build on each other and must keep their order. By the last one A's object is
  // inactive and C is disabled, so B wins even at priority -1. No frame is stepped between them,
  // so Live() has to answer from the current state.
  const std::vector<Case> cases = {
      {"a tie: the one enabled last", [](VirtualCamera*, VirtualCamera*, VirtualCamera*) {}, "B"},
      {"enabled again, A is the last enabled", [](VirtualCamera* a, VirtualCamera*, VirtualCamera*) {
         a->SetEnabled(false);
         a->SetEnabled(true);
       }, "A"},
      {"a higher priority wins whenever enabled", [](VirtualCamera*, VirtualCamera*, VirtualCamera* c) {
         c->SetPriority(6);
       }, "C"},
      {"a disabled camera does not count", [](VirtualCamera*, VirtualCamera*, VirtualCamera* c) {
         c->SetEnabled(false);
       }, "A"},
      {"nor one on an inactive object", [](VirtualCamera* a, VirtualCamera*, VirtualCamera*) {
         a->GetGameObject().SetActive(false);
       }, "B"},
      {"a negative priority is still live when alone", [](VirtualCamera*, VirtualCamera* b, VirtualCamera*) {
         b->SetPriority(-1);
       }, "B"},
  };
  for (const Case& step : cases) {
    step.change(a, b, c);
    EXPECT_EQ(LiveName(), step.live) << step.what;
  }
  // B is the last candidate, with A inactive and C disabled, so once the step carries out the
  // destruction nothing is left to take over.
  Object::Destroy(&b->GetGameObject());
  EXPECT_EQ(LiveName(), "B") << "destruction is deferred";
  world.Step();
  EXPECT_EQ(LiveName(), "none");
}

TEST(VirtualCameraTest, ThePoseFollowsWithTheOffsetAndLooksAtItsTarget) {
  World world;
  VirtualCamera* camera = MakeCamera(world, "Cam", 0, Vector3(9, 9, 9));
  camera->GetTransform().SetEulerAngles(Vector3(30, 0, 0));
  GameObject* target = world.CreateObject("Target");
  target->GetTransform().SetPosition(Vector3(2, 0, 5));

  CameraPose own = camera->Pose();
  ExpectNear(own.position, Vector3(9, 9, 9));
  EXPECT_LT(math::Angle(own.rotation, math::Euler(30, 0, 0)), 0.01f);

  camera->SetFollow(Ref<Transform>(&target->GetTransform()));
  camera->SetFollowOffset(Vector3(0, 10, -10));
  camera->SetLookAt(Ref<Transform>(&target->GetTransform()));
  CameraPose followed = camera->Pose();
  // The target's (2, 0, 5) plus the offset (0, 10, -10) gives (2, 10, -5). From there the target
  // lies along (0, -10, 10), which normalizes to the direction checked next.
  ExpectNear(followed.position, Vector3(2, 10, -5));
  ExpectNear(followed.rotation * math::Forward, math::Normalize(Vector3(0, -1, 1)));

  Object::Destroy(target);
  world.Step();
  // With its target destroyed the camera falls back to its own transform, which still holds (9, 9,
  // 9) because Pose() computes a result without moving the object.
  ExpectNear(camera->Pose().position, Vector3(9, 9, 9));
}

// The real camera with its blender, and two virtual cameras at different places.
class CameraBlenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    a = MakeCamera(world, "A", 10, Vector3(0, 10, 0));
    b = MakeCamera(world, "B", -1, Vector3(20, 10, 0));
    GameObject* real = world.CreateObject("Main Camera");
    blender = real->AddComponent<CameraBlender>();
    blender->SetBlendTime(0.5f);
    // The first frame makes the blender cut to A, whose 10 beats B's -1, so each test starts from
    // a settled camera at A.
    world.Step();
  }
  // The time scale is static and outlives the world, so a test that sets it to 0 would otherwise
  // freeze scaled time for the tests after it.
  void TearDown() override { Time::SetTimeScale(1); }
  Vector3 Real() const { return blender->GetTransform().Position(); }

  World world;
  VirtualCamera* a = nullptr;
  VirtualCamera* b = nullptr;
  CameraBlender* blender = nullptr;
};

TEST_F(CameraBlenderTest, CutsToTheFirstLiveCameraAndBlendsToTheNextInUnscaledTime) {
  ExpectNear(Real(), Vector3(0, 10, 0));
  EXPECT_FALSE(blender->IsBlending());

  Time::SetTimeScale(0);
  b->SetPriority(20);
  world.Step();  // the change is seen: nothing moved yet
  ExpectNear(Real(), Vector3(0, 10, 0));
  EXPECT_TRUE(blender->IsBlending());
  world.StepFrames(15);  // half the blend: eased in and out, half way
  ExpectNear(Real(), Vector3(10, 10, 0));
  // The blend takes 0.5 seconds, which is 30 frames at 60 a second. After 15 + 14 frames it must
  // still fall short of B, and the next step is the thirtieth.
  world.StepFrames(14);
  EXPECT_LT(Real().x, 20.0f - 1e-3f);
  world.Step();
  ExpectNear(Real(), Vector3(20, 10, 0));
  EXPECT_FALSE(blender->IsBlending());

  // Between changes it holds the live camera's pose as that camera moves.
  b->GetTransform().SetPosition(Vector3(20, 10, 7));
  world.Step();
  ExpectNear(Real(), Vector3(20, 10, 7));
}

TEST_F(CameraBlenderTest, DisablingAndEnablingItAroundAChangeIsACutEvenMidBlend) {
  blender->SetEnabled(false);
  // B becomes live while the blender is disabled, so on enabling there is no earlier view to blend
  // from and one step lands on B.
  b->SetPriority(20);
  blender->SetEnabled(true);
  world.Step();
  ExpectNear(Real(), Vector3(20, 10, 0));

  a->SetPriority(30);
  world.StepFrames(5);
  EXPECT_TRUE(blender->IsBlending());
  blender->SetEnabled(false);
  blender->SetEnabled(true);  // the same live camera: the blend ends at once
  world.Step();
  ExpectNear(Real(), Vector3(0, 10, 0));
  EXPECT_FALSE(blender->IsBlending());

  // Disabled for a while, it does not run; enabled again, it cuts.
  blender->SetEnabled(false);
  a->SetPriority(0);
  world.StepFrames(3);
  ExpectNear(Real(), Vector3(0, 10, 0));
  blender->SetEnabled(true);
  world.Step();
  ExpectNear(Real(), Vector3(20, 10, 0));
}

TEST_F(CameraBlenderTest, ADestroyedLiveCameraHandsOverWithABlend) {
  b->SetPriority(20);
  // One frame to see the change and 30 for the blend, so the camera has settled on B before B is
  // destroyed.
  world.StepFrames(31);
  ExpectNear(Real(), Vector3(20, 10, 0));
  Object::Destroy(&b->GetGameObject());
  world.Step();  // destroyed at the end of this frame
  world.Step();  // the hand-over is seen
  ExpectNear(Real(), Vector3(20, 10, 0));
  EXPECT_EQ(blender->Current(), a);
  EXPECT_TRUE(blender->IsBlending());
  world.StepFrames(30);
  ExpectNear(Real(), Vector3(0, 10, 0));

  // With no live camera left, the real camera stays where it is.
  Object::Destroy(&a->GetGameObject());
  world.StepFrames(3);
  ExpectNear(Real(), Vector3(0, 10, 0));
}

}  // namespace
