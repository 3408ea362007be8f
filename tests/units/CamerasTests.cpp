// The camera director: priorities around look-ats (also at a time scale of 0),
// requests made during a look-at, the level change, the view transform's scene, and
// the components that talk to the director through the shared registry.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "economy/zones/InteractionZone.h"
#include "engine/cameras/CameraBlender.h"
#include "engine/cameras/VirtualCamera.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/runtime/World.h"
#include "engine/scene/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "fundamentals/behaviours/IImplementor.h"
#include "fundamentals/services/DataManager.h"
#include "fundamentals/services/Events.h"
#include "fundamentals/services/EventsManager.h"
#include "units/cameras/CameraComponents.h"
#include "units/cameras/CamerasController.h"
#include "units/cameras/SetCameraTargetBehaviour.h"

using namespace units;
using engine::GameObject;
using engine::Ref;
using engine::Transform;
using engine::Vector3;
using engine::VirtualCamera;
namespace math = engine::math;

namespace {

// Drives the director through a simulated world and judges it by the priorities of three virtual
// cameras and by the pose of the blended real camera. Each test starts with the level's main
// camera already active at 10, issues requests, steps frames and compares. Sixty steps make one
// second, so the step counts around a deadline carry the meaning of a test. The registry and the
// events manager handed to the director are also fields of the fixture, so a test can read what is
// published or fire an event and see the director react.
class NoImplementor : public fundamentals::IImplementor {
 public:
  // Finds nothing, so a behaviour performed with it has to work from its own fields and the
  // registry.
  Ref<engine::Object> FindObject(const std::string&) override { return {}; }
};

// The tolerance is a distance between the two points, not a limit per component.
void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-3f) {
  EXPECT_LE(glm::length(a - b), tolerance) << a.x << "," << a.y << "," << a.z << " vs " << b.x << "," << b.y << ","
                                           << b.z;
}

// A base scene with the real camera, the director, its secondary camera and view
// transform; a level scene with the main camera, a zone camera and look-at targets.
class CamerasTest : public ::testing::Test {
 protected:
  // The director's fields are assigned by hand before Construct, and the main camera is handed
  // over last, once the director has its secondary camera, blender and view transform.
  void SetUp() override {
    base = &world.CreateScene("Base");
    level = &world.CreateScene("Level");
    GameObject* real = world.CreateObject("Main Camera", nullptr, base);
    blender = real->AddComponent<engine::CameraBlender>();
    // Half a second is 30 frames, which is why tests step a little more than that before they
    // compare the real camera's position.
    blender->SetBlendTime(0.5f);

    GameObject* directorObject = world.CreateObject("CameraDirector", nullptr, base);
    view = &world.CreateObject("ViewPoint", nullptr, base)->GetTransform();
    secondary = world.CreateObject("LookAtCamera", &directorObject->GetTransform())->AddComponent<VirtualCamera>();
    secondary->SetPriority(-1);
    secondary->SetFollow(Ref<Transform>(view));
    // Places the secondary camera above and behind the view point: for the target at (10, 0, 10)
    // it ends at (10, 10, 0), looking along (0, -1, 1).
    secondary->SetFollowOffset({0, 10, -10});
    secondary->SetLookAt(Ref<Transform>(view));
    director = directorObject->AddComponent<CamerasController>();
    director->_secondaryCamera = Ref<VirtualCamera>(secondary);
    director->_brain = Ref<engine::CameraBlender>(blender);
    director->_viewTransform = Ref<Transform>(view);
    director->Construct(data, events);

    // The priorities given here are only starting values. The director writes 10 to the camera it
    // activates and -1 to the one it leaves, so a test begins at "10 -1 -1".
    main = Camera("LevelCamera", 0, {0, 18, -14});
    zone = Camera("CloseUp", -1, {6, 5, 0});
    target = Target("Target", {10, 0, 10});
    director->SetMainCamera(Ref<VirtualCamera>(main));
    // Lets the real camera take the main camera's pose, so that a test can read it before
    // stepping.
    world.Step();
  }
  // The time scale is global, so a test that stops time would otherwise stop it for the tests
  // after it too.
  void TearDown() override { engine::Time::SetTimeScale(1); }

  // Gives the camera no follow or look-at transform, so a test can expect the real camera at
  // exactly this position once the camera is active.
  VirtualCamera* Camera(const std::string& name, int priority, Vector3 at) {
    GameObject* object = world.CreateObject(name, nullptr, level);
    object->GetTransform().SetPosition(at);
    auto* camera = object->AddComponent<VirtualCamera>();
    camera->SetPriority(priority);
    return camera;
  }
  // A null scene means the level scene. A target that has to outlive the level, or belong to
  // another one, needs its scene passed in.
  Transform* Target(const std::string& name, Vector3 at, engine::Scene* scene = nullptr) {
    GameObject* object = world.CreateObject(name, nullptr, scene ? scene : level);
    object->GetTransform().SetPosition(at);
    return &object->GetTransform();
  }
  // Priorities of the main, secondary and zone cameras.
  std::string Priorities() const {
    // Reads as "10 -1 -1" with the main camera active, "-1 10 -1" during a look-at and "-1 -1 10"
    // with the zone camera. It dereferences all three, so it must not be called once one of them
    // has been destroyed.
    return std::to_string(main->Priority()) + " " + std::to_string(secondary->Priority()) + " " +
           std::to_string(zone->Priority());
  }
  Vector3 Real() const { return blender->GetTransform().Position(); }

  // Declared first, so it is destroyed last, after the services below. The raw pointers further
  // down refer to objects created in it and own nothing.
  engine::World world;
  std::shared_ptr<fundamentals::DataManager> data = std::make_shared<fundamentals::DataManager>();
  std::shared_ptr<fundamentals::EventsManager> events = std::make_shared<fundamentals::EventsManager>();
  engine::Scene* base = nullptr;
  engine::Scene* level = nullptr;
  engine::CameraBlender* blender = nullptr;
  CamerasController* director = nullptr;
  VirtualCamera* secondary = nullptr;
  VirtualCamera* main = nullptr;
  VirtualCamera* zone = nullptr;
  Transform* view = nullptr;
  Transform* target = nullptr;
  NoImplementor implementor;
};

TEST_F(CamerasTest, ALookAtSwapsPrioritiesAtOnceShowsItsTargetAndEndsInRealTimeAtTimeScaleZero) {
  EXPECT_EQ(Priorities(), "10 -1 -1");
  ExpectNear(Real(), Vector3(0, 18, -14));  // the first main camera is a cut
  EXPECT_EQ(data->GetDataAs<CamerasController>("CamerasController"), director);

  // With game time stopped, a look-at that waited in scaled time would never end.
  engine::Time::SetTimeScale(0);
  director->SetLookAt(Ref<Transform>(target), 2);
  EXPECT_TRUE(director->IsLooking());
  EXPECT_EQ(Priorities(), "-1 10 -1");
  // The secondary camera follows and looks at the view transform, so moving that under the target
  // is enough to aim it.
  EXPECT_EQ(view->Parent(), target);
  ExpectNear(view->Position(), target->Position());

  world.StepFrames(60);
  ExpectNear(Real(), Vector3(10, 10, 0));
  EXPECT_LT(glm::length(blender->GetTransform().Forward() - math::Normalize(Vector3(0, -1, 1))), 1e-3f);
  world.StepFrames(59);
  EXPECT_TRUE(director->IsLooking());
  world.Step();  // 2 s of real time
  EXPECT_FALSE(director->IsLooking());
  EXPECT_EQ(Priorities(), "10 -1 -1");
  EXPECT_EQ(view->Parent(), nullptr);
  // While under the target the view transform belongs to the level's scene. It has to return, or
  // unloading the level would take it along.
  EXPECT_EQ(view->GetGameObject().GetScene(), base);
  // The 30 frames of the blend back, and one more.
  world.StepFrames(31);
  ExpectNear(Real(), Vector3(0, 18, -14));
}

TEST_F(CamerasTest, RequestsDuringALookAtWaitOrAreDroppedAndAnInterruptedLookAtSkipsItsLastStep) {
  Transform* other = Target("Other", {-10, 0, 0});
  director->SetLookAt(Ref<Transform>(target), 1);
  director->SetLookAt(Ref<Transform>(other), 1);  // dropped, not queued
  // Unlike the second look-at, a camera change is kept and runs when the look-at ends, at the 60th
  // frame.
  director->ChangeCamera(Ref<VirtualCamera>(zone));
  EXPECT_EQ(view->Parent(), target);
  world.StepFrames(59);
  EXPECT_EQ(Priorities(), "-1 10 -1") << "the change waits for the look-at";
  world.Step();
  EXPECT_EQ(Priorities(), "-1 -1 10") << "after the look-at's own switch to the main camera";
  world.StepFrames(30);
  EXPECT_FALSE(director->IsLooking());
  // A queued second look-at would have moved the view transform to (-10, 0, 0) by now.
  ExpectNear(view->Position(), target->Position());  // the dropped request never ran

  // Interrupted half way: the main camera comes back on the frame loop, and the
  // cancelled look-at does not switch to it again when its time would have been up.
  director->SetLookAt(Ref<Transform>(other), 1);
  world.StepFrames(30);
  director->InterruptLooking();
  EXPECT_FALSE(director->IsLooking());
  // The interrupt ends the look-at in the call but leaves the priorities as they are until the
  // next step.
  EXPECT_EQ(secondary->Priority(), 10);
  world.Step();
  EXPECT_EQ(Priorities(), "10 -1 -1");
  director->ChangeCamera(Ref<VirtualCamera>(zone));
  // The interrupted look-at had 30 frames left. 40 frames go past that point, so a late switch to
  // the main camera would show in the next check.
  world.StepFrames(40);
  EXPECT_EQ(Priorities(), "-1 -1 10");
  director->SetLookAt(Ref<Transform>(other), 1);  // a new one can start
  EXPECT_TRUE(director->IsLooking());
}

TEST_F(CamerasTest, ABehaviourWithoutALookTimeLooksForAnHourUntilInterruptedAndReadsTheRegistryEachTime) {
  // A second registry without a director in it; the fixture's own already holds one, which would
  // hide the case of a failed lookup.
  auto registry = std::make_shared<fundamentals::DataManager>();
  SetCameraTargetBehaviour behaviour;
  behaviour._target = Ref<Transform>(target);
  behaviour._lookTime = 0;
  behaviour.Construct(registry);
  behaviour.Perform(implementor);
  behaviour.Interrupt(implementor);
  EXPECT_FALSE(director->IsLooking()) << "no director published there yet";

  // Published after Construct and found without constructing again, which shows that the behaviour
  // looks the director up when it performs.
  registry->SetData<CamerasController>("CamerasController", Ref<engine::Trackable>(director));
  behaviour.Perform(implementor);
  EXPECT_TRUE(director->IsLooking());
  world.StepSeconds(10);
  EXPECT_TRUE(director->IsLooking()) << "not the director's default time either";
  behaviour.Interrupt(implementor);
  EXPECT_FALSE(director->IsLooking());
  world.Step();
  EXPECT_EQ(Priorities(), "10 -1 -1");

  director->_defaultLookTime = 0.5f;
  director->SetLookAt(Ref<Transform>(target));
  // 0.45 s lies inside the default time of 0.5 s, and the 0.55 s reached below lies past it.
  world.StepSeconds(0.45);
  EXPECT_TRUE(director->IsLooking());
  world.StepSeconds(0.1);
  EXPECT_FALSE(director->IsLooking());
}

TEST_F(CamerasTest, SwitchesNeverCompleteInTheCallAndAChangeThenAResetInOneFrameLeaveTheMainCamera) {
  director->ChangeCamera(Ref<VirtualCamera>(zone));
  EXPECT_EQ(Priorities(), "10 -1 -1") << "not inside the call, even when idle";
  world.Step();
  EXPECT_EQ(Priorities(), "-1 -1 10");
  EXPECT_TRUE(blender->IsBlending());

  director->ChangeCamera(Ref<VirtualCamera>(zone));
  // The zone camera is active at this point, so the later request decides: had the change won, the
  // priorities would still read "-1 -1 10".
  director->ResetCamera();
  world.Step();
  EXPECT_EQ(Priorities(), "10 -1 -1");

  // The main camera again: a cut, and it stays at 10 when it is already active.
  director->ChangeCamera(Ref<VirtualCamera>(zone));
  world.StepFrames(5);
  // Takes effect within the call, where ChangeCamera waits for a step. It also cuts off the blend
  // to the zone camera, 5 frames into its 30, so a single step puts the real camera at its final
  // position.
  director->SetMainCamera(Ref<VirtualCamera>(main));
  EXPECT_EQ(Priorities(), "10 -1 -1");
  world.Step();
  ExpectNear(Real(), Vector3(0, 18, -14));
  director->SetMainCamera(Ref<VirtualCamera>(main));
  EXPECT_EQ(main->Priority(), 10);

  // A destroyed active camera is not touched; a switch to no camera is skipped.
  director->SetCamera(Ref<VirtualCamera>(zone));
  // From here on the zone pointer is dangling, so the checks below read the main camera's priority
  // directly and not through Priorities().
  engine::Object::Destroy(&zone->GetGameObject());
  world.Step();
  director->SetCamera(Ref<VirtualCamera>(main));
  EXPECT_EQ(main->Priority(), 10);
  director->SetMainCamera({});
  director->ResetCamera();
  world.Step();
  EXPECT_EQ(director->ActiveCamera(), main);
  // A look-at ends by switching back to the main camera; with none known it does not start.
  director->SetLookAt(Ref<Transform>(target), 1);
  EXPECT_FALSE(director->IsLooking()) << "no main camera known";
}

TEST_F(CamerasTest, TheLevelUnloadingEventInterruptsALookAtSoTheNextLevelsRequestsRun) {
  // An hour, so the look-at cannot run out by itself during the test.
  director->SetLookAt(Ref<Transform>(target), 3600);
  // The handler runs inside Fire: the look-at is over and the view transform detached before any
  // step, while the priorities follow one step later.
  events->Fire<fundamentals::LevelUnloadingEvent>();
  EXPECT_FALSE(director->IsLooking());
  EXPECT_EQ(view->Parent(), nullptr);
  world.Step();
  EXPECT_EQ(Priorities(), "10 -1 -1");
  director->ChangeCamera(Ref<VirtualCamera>(zone));
  world.Step();
  EXPECT_EQ(Priorities(), "-1 -1 10");
  director->SetLookAt(Ref<Transform>(target), 1);
  EXPECT_TRUE(director->IsLooking());
}

TEST_F(CamerasTest, TheViewTransformStaysInTheDirectorsSceneAndALostOneIsMadeAnew) {
  director->SetLookAt(Ref<Transform>(target), 0.5f);
  EXPECT_EQ(view->GetGameObject().GetScene(), level) << "attached to a level target";
  world.StepFrames(31);
  EXPECT_EQ(view->GetGameObject().GetScene(), base);

  // A target destroyed during a look-at ends it as if interrupted, and the view
  // transform comes off it first.
  director->SetLookAt(Ref<Transform>(target), 5);
  engine::Object::Destroy(&target->GetGameObject());
  world.Step();
  EXPECT_FALSE(director->IsLooking());
  world.Step();
  EXPECT_EQ(Priorities(), "10 -1 -1");
  ASSERT_NE(director->ViewTransform(), nullptr);
  EXPECT_EQ(director->ViewTransform(), view);
  // Takes the main and zone cameras with it, so the test needs a new main camera below before it
  // can look at anything.
  world.UnloadScene(*level);
  ASSERT_NE(director->ViewTransform(), nullptr) << "not destroyed with the level";

  // Destroyed all the same (its target's scene went at once): the next look-at makes
  // a new one under the director, and the secondary camera follows that.
  engine::Scene& next = world.CreateScene("Next");
  // Placed in the base scene so that it survives the unloading of the next one.
  auto* nextCamera = world.CreateObject("NextCamera", nullptr, base)->AddComponent<VirtualCamera>();
  director->SetMainCamera(Ref<VirtualCamera>(nextCamera));
  Transform* far = Target("Far", {3, 0, 3}, &next);
  director->SetLookAt(Ref<Transform>(far), 5);
  world.UnloadScene(next);
  world.Step();
  EXPECT_FALSE(director->IsLooking());
  EXPECT_EQ(director->ViewTransform(), nullptr);

  engine::LogCapture log;
  Transform* spot = Target("Spot", {-4, 0, 2}, base);
  director->SetLookAt(Ref<Transform>(spot), 5);
  EXPECT_TRUE(director->IsLooking());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "view transform was destroyed"));
  // The old view pointer is dangling now; the new transform has to be read from the director.
  Transform* made = director->ViewTransform();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Parent(), spot);
  EXPECT_EQ(secondary->Follow().Get(), made);
  EXPECT_EQ(secondary->LookAt().Get(), made);
  // The spot at (-4, 0, 2) plus the follow offset (0, 10, -10).
  ExpectNear(secondary->Pose().position, Vector3(-4, 10, -8));
}

// ---------------------------------------------------------------- the small components

TEST_F(CamerasTest, ProvidersAndSwitchZonesReachTheDirectorWhenItIsPublishedAndReceiversTakeCameras) {
  auto registry = std::make_shared<fundamentals::DataManager>();
  GameObject* providerObject = world.CreateObject("Provider", nullptr, level);
  // Kept inactive while the fields are set and the components constructed, so that they are first
  // enabled with everything in place.
  providerObject->SetActive(false);
  auto* provider = providerObject->AddComponent<MainCameraProvider>();
  provider->_camera = Ref<VirtualCamera>(zone);
  auto* switchZone = providerObject->AddComponent<CameraSwitchZone>();
  auto* interaction = providerObject->AddComponent<economy::InteractionZone>();
  switchZone->_camera = Ref<VirtualCamera>(zone);
  switchZone->_interaction = Ref<economy::InteractionZone>(interaction);
  provider->Construct(registry);
  switchZone->Construct(registry);
  providerObject->SetActive(true);
  interaction->Interact();  // no director known: nothing
  world.Step();
  EXPECT_EQ(Priorities(), "10 -1 -1");

  // Publishing the director is what makes the waiting provider hand over its camera, at once and
  // without a step.
  registry->SetData<CamerasController>("CamerasController", Ref<engine::Trackable>(director));
  EXPECT_EQ(director->MainCamera(), zone);
  EXPECT_EQ(Priorities(), "-1 -1 10");
  // Puts the fixture's main camera back, so that a switch to the zone camera below can only come
  // from the switch zone.
  director->SetMainCamera(Ref<VirtualCamera>(main));
  // Ends the interaction begun above, before the director was known. The stop asks for a reset and
  // the start for a change in the same frame, and the change has to win.
  interaction->ResetTarget();
  interaction->Interact();
  world.Step();
  EXPECT_EQ(Priorities(), "-1 -1 10") << "a stop then a start: reset, then change";
  interaction->ResetTarget();
  world.Step();
  EXPECT_EQ(Priorities(), "10 -1 -1");

  // The canvas takes the registry's camera at injection, and later ones once the
  // receiver has subscribed, from the frame after it was enabled.
  GameObject* cameraObject = world.CreateObject("UiCamera", nullptr, base);
  auto* first = cameraObject->AddComponent<engine::Camera>();
  auto* second = world.CreateObject("Other", nullptr, base)->AddComponent<engine::Camera>();
  registry->SetData<engine::Camera>("UiCamera", Ref<engine::Trackable>(first));
  GameObject* canvasObject = world.CreateObject("Canvas", nullptr, base);
  canvasObject->SetActive(false);
  auto* canvas = canvasObject->AddComponent<engine::ui::Canvas>();
  auto* receiver = canvasObject->AddComponent<CameraReceiver>();
  receiver->_key = "UiCamera";
  receiver->_canvas = Ref<engine::ui::Canvas>(canvas);
  receiver->Construct(registry);
  EXPECT_EQ(canvas->WorldCamera().Get(), first);
  canvasObject->SetActive(true);
  registry->SetData<engine::Camera>("UiCamera", Ref<engine::Trackable>(second));
  EXPECT_EQ(canvas->WorldCamera().Get(), first) << "not subscribed yet";
  world.Step();
  // Set again because the receiver was not yet listening the first time.
  registry->SetData<engine::Camera>("UiCamera", Ref<engine::Trackable>(second));
  EXPECT_EQ(canvas->WorldCamera().Get(), second);
  // The registry accepts the director under this key, so the receiver has to check the type itself
  // and keep the camera it has.
  registry->SetData<engine::Camera>("UiCamera", Ref<engine::Trackable>(director));
  EXPECT_EQ(canvas->WorldCamera().Get(), second) << "not a camera: ignored";
}

}  // namespace
