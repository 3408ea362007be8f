// What follows the level's controller: the level-initializing anchor, the start
// tutorial controller with its spawn step, and the level progress view.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../gameplay/LevelTestSupport.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "gameplay/vehicles/Vehicle.h"
#include "presentation/RegisterTypes.h"
#include "presentation/tutorial/StartTutorialController.h"
#include "presentation/tutorial/TutorialAnchors.h"
#include "presentation/tutorial/TutorialManager.h"
#include "presentation/views/LevelViews.h"

using namespace presentation;
using engine::Ref;
using gameplay::Hotel;
using gameplay::testing::HotelWorld;

namespace {

// A hotel world whose game scope has the tutorial, over the sequences given.
class TutorialWorld {
 public:
  // The config is filled before the world is built, since the installer hands a reference to it to
  // the container and the manager is resolved from that container right afterwards. Sequences
  // added later would come after that set-up.
  TutorialWorld(const std::string& name, std::vector<std::pair<std::string, std::vector<std::string>>> sequences) {
    presentation::RegisterTypes();
    config._tutorialDatabaseKey = "Passed";
    for (auto& [id, steps] : sequences) {
      auto sequence = std::make_unique<TutorialSequence>();
      sequence->_id = id;
      sequence->_tutorialSteps = steps;
      config._tutorialSequences.emplace_back(sequence.get());
      // The parameter hides the member of the same name, hence the this->. Moving the unique
      // pointer leaves the sequence at the same address, so the reference just stored in the
      // config stays valid.
      this->sequences.push_back(std::move(sequence));
    }
    world = std::make_unique<HotelWorld>(name, 4, [this](engine::di::ContainerBuilder& builder) {
      TutorialManagerInstaller installer;
      installer._tutorialConfig = Ref<TutorialConfig>(&config);
      installer.Install(builder);
    });
    tutorial = world->level->scope->Resolve<TutorialManager>();
  }

  // Made inactive, configured, then injected and enabled.
  template <class T>
  T& Object(const std::string& name, const std::function<void(T&)>& configure = {}) {
    // The component is configured while its object is still inactive, so injection and enabling
    // find its fields already set.
    engine::GameObject* object = world->level->Make(name);
    T* component = object->AddComponent<T>();
    if (configure) configure(*component);
    world->level->Activate(*object);
    return *component;
  }
  // Gives the current step of a running sequence. Anything not running reads as "passed",
  // including an id that was never configured, so a misspelled id in a test looks like a finished
  // sequence.
  std::string Step(const std::string& sequence) const {
    for (const auto& running : tutorial->RunningSequences())
      if (running.sequence->Id() == sequence) return running.step;
    return "passed";
  }

  // Declaration order matters: members are destroyed in reverse, so the manager handle and the
  // world go before the sequences and the config they refer to.
  TutorialConfig config;
  std::vector<std::unique_ptr<TutorialSequence>> sequences;
  std::unique_ptr<HotelWorld> world;
  std::shared_ptr<TutorialManager> tutorial;
};

std::shared_ptr<gameplay::VehicleTemplate> Car() {
  return std::make_shared<gameplay::VehicleTemplate>(fundamentals::ComponentReference<gameplay::Vehicle>("Prefabs/Vehicles/Car"));
}

// Searches the scenes of the whole world rather than the level's alone, so the result does not
// depend on which scene a spawned vehicle lands in.
std::vector<gameplay::Vehicle*> Vehicles(engine::World& world) {
  std::vector<gameplay::Vehicle*> out;
  for (engine::Scene* scene : world.Scenes())
    for (engine::GameObject* root : scene->RootObjects())
      for (auto* vehicle : root->GetComponentsInChildren<gameplay::Vehicle>(true)) out.push_back(vehicle);
  return out;
}

// ---------------------------------------------------------------- tutorial

TEST(TutorialLevelTest, TheLevelAnchorCompletesOnceTheControllerHasStartedEvenWhenItCameAfterTheAnchor) {
  // The second step makes completion visible as a move to "next". With one step the sequence would
  // leave the running list and read as "passed".
  TutorialWorld run("level-ready", {{"S", {"levelReady", "next"}}});
  HotelWorld& world = *run.world;
  world.Settle();
  Hotel& hotel = world.MakeHotel(1);
  // Made before the controller publishes itself, activated a frame after it did.
  run.Object<TutorialStepLevelInitializingAnchor>("LevelReady", [](auto& anchor) { anchor._id = "levelReady"; });
  auto& controller = world.Controller([&](gameplay::LevelController& lc) { lc._hotels = {Ref<gameplay::Hotel>(&hotel)}; });
  EXPECT_FALSE(controller.Initialized());
  world.Step();
  EXPECT_EQ(run.Step("S"), "levelReady");
  // The wait ends when the step changes or its limit runs out. The expectations after it therefore
  // describe the moment of completion, and the one on "next" also fails if the wait timed out.
  world.level->StepUntil([&] { return run.Step("S") != "levelReady"; }, 10);
  EXPECT_TRUE(controller.Initialized());
  EXPECT_EQ(run.Step("S"), "next");
}

TEST(TutorialLevelTest, TheSpawnStepBringsTheStartVehicleTenUnitsBeforeTheHotelsStop) {
  TutorialWorld run("spawn", {{"Visitor", {"spawn", "after"}}});
  HotelWorld& world = *run.world;
  world.Settle();
  // The stop is put at 35.5, so that the expected spawn position, ten units earlier, is 25.5 and
  // cannot be mistaken for a default such as 0.
  Hotel& hotel = world.MakeHotel(1, 35.5f);
  world.Controller([&](gameplay::LevelController& lc) { lc._hotels = {Ref<gameplay::Hotel>(&hotel)}; });
  run.Object<StartTutorialController>("StartTutorial", [&](StartTutorialController& controller) {
    controller._startVehicle = Car();
    controller._targetHotel = Ref<gameplay::Hotel>(&hotel);
  });
  // The step itself is given neither vehicle nor hotel; both are set on the
  // StartTutorialController made above, which is why that object must exist before the anchor
  // runs.
  auto spawn = std::make_shared<TutorialStepSpawnVehicle>();
  run.Object<TutorialStepAnchor>("Spawn", [&](TutorialStepAnchor& anchor) {
    anchor._id = "spawn";
    anchor._tutorialStepBehaviors = {spawn};
  });
  world.level->StepUntil([&] { return !Vehicles(world.World()).empty(); }, 30);
  const auto vehicles = Vehicles(world.World());
  // An assertion rather than an expectation, because the lines below index the first vehicle. It
  // also catches a step that spawns twice.
  ASSERT_EQ(vehicles.size(), 1u);
  EXPECT_EQ(vehicles[0]->TargetHotel().Get(), &hotel);
  auto traveled = vehicles[0]->GetAttribute<fundamentals::VariablesTag, gameplay::TraveledDistanceAttribute>();
  // 35.5 - 10 = 25.5. The tolerance of 0.2 admits a short distance driven before the check.
  EXPECT_NEAR(traveled->Value(), 25.5f, 0.2f);
}

TEST(TutorialLevelTest, TheElevatorHintShowsOnceTheVisitorSequenceHasPassedAndNeverForAControllerGone) {
  for (bool passedBefore : {false, true}) {
    TutorialWorld run("hint", {{"Visitor", {"roomDone"}}});
    // The sequence has a single step, so completing it passes the whole sequence before either
    // controller exists.
    if (passedBefore) run.tutorial->CompleteTutorialStep("roomDone");
    // Neither hint is activated by the test, so an active hint can come from a controller alone.
    engine::GameObject* hint = run.world->level->Make("ElevatorHint");
    engine::GameObject* otherHint = run.world->level->Make("OtherHint");
    // Both controllers watch the same sequence and differ in the object they show, which tells
    // their reactions apart.
    auto make = [&](engine::GameObject* shown) {
      return &run.Object<StartTutorialController>("StartTutorial", [&](StartTutorialController& controller) {
        controller._visitorSequence = Ref<TutorialSequence>(run.sequences[0].get());
        controller._elevatorTutorialObject = Ref<engine::GameObject>(shown);
      });
    };
    make(hint);
    StartTutorialController* gone = make(otherHint);
    EXPECT_EQ(hint->ActiveSelf(), passedBefore);
    // A controller that finds the sequence passed does not subscribe. Otherwise each of the two
    // holds one subscription, giving 2.
    EXPECT_EQ(run.tutorial->OnSequenceCompleted.Count(), passedBefore ? 0u : 2u);
    if (passedBefore) continue;
    // The frame that follows lets the destruction take effect before the step is completed.
    engine::Object::Destroy(&gone->GetGameObject());
    run.world->Step();
    run.tutorial->CompleteTutorialStep("roomDone");
    EXPECT_TRUE(hint->ActiveSelf());
    // The destroyed controller must not react to the event, while the surviving one still does:
    // losing one subscriber leaves the other in place.
    EXPECT_FALSE(otherHint->ActiveSelf());
  }
}

// ---------------------------------------------------------------- level progress

TEST(LevelProgressTextTest, TheProgressReadsAsARoundedPercentageWithHalvesToEven) {
  // Eighths are exact in binary, so they land on true halves: 12.5 goes down to 12, 37.5 up to 38,
  // 62.5 down to 62 and 87.5 up to 88. Rounding halves upwards would fail on 12 and 62.
  const std::vector<std::pair<float, const char*>> cases = {
      {0.0f, "0%"},        {1.0f / 8, "12%"}, {3.0f / 8, "38%"}, {5.0f / 8, "62%"}, {7.0f / 8, "88%"},
      {1.0f / 3, "33%"}, {2.0f / 3, "67%"}, {0.5f, "50%"},      {1.0f, "100%"}};
  for (const auto& [progress, text] : cases) EXPECT_EQ(ProgressText(progress), text) << progress;
}

TEST(LevelProgressViewTest, TheViewFollowsEachLevelsControllerAndRewritesTheLevelFromItsTemplate) {
  presentation::RegisterTypes();
  HotelWorld world("progress");
  world.Settle();
  // Eight floors make each discovery worth 1/8, which again puts the text on exact halves.
  Hotel& first = world.MakeHotel(8, 20.0f, "first");
  auto& controller = world.Controller([&](gameplay::LevelController& lc) { lc._hotels = {Ref<gameplay::Hotel>(&first)}; });

  engine::GameObject* object = world.level->Make("LevelProgress");
  auto label = [&](const char* name, const char* text) {
    auto* made = world.level->Make(name, &object->GetTransform())->AddComponent<engine::ui::TextLabel>();
    made->SetText(text);
    return made;
  };
  // Two placeholders check that every occurrence is replaced, not just the first.
  engine::ui::TextLabel* level = label("Level", "Level <val> (<val>)");
  engine::ui::TextLabel* progress = label("Progress", "");
  auto* bar = world.level->Make("Bar", &object->GetTransform())->AddComponent<engine::ui::Image>();
  auto* view = object->AddComponent<LevelProgressView>();
  view->_levelLabel = Ref<engine::ui::TextLabel>(level);
  view->_progressLabel = Ref<engine::ui::TextLabel>(progress);
  view->_progressBar = Ref<engine::ui::Image>(bar);
  // The controller was published before the view woke up, so the view has to pick up the current
  // one as well as later ones; both labels are filled without a frame passing.
  world.level->Activate(*object);
  EXPECT_EQ(level->Text(), "Level 1 (1)");
  EXPECT_EQ(progress->Text(), "0%");

  HotelWorld::Floor(first, 0).Discover();
  // One floor of eight is 0.125. The label rounds 12.5 to 12, while the bar keeps the unrounded
  // fraction.
  EXPECT_EQ(progress->Text(), "12%");
  EXPECT_EQ(bar->FillAmount(), 0.125f);
  HotelWorld::Floor(first, 1).Discover();
  HotelWorld::Floor(first, 2).Discover();
  EXPECT_EQ(progress->Text(), "38%");

  // The level changes: the controller goes with its level; a publication of nothing
  // keeps what is shown; the next level's controller takes over.
  ASSERT_TRUE(world.levels->IncreaseLevel());
  // The shown "Level 1 (1)" has no placeholder left, so the new text must be built from the stored
  // template. It also changes before any new controller exists.
  EXPECT_EQ(level->Text(), "Level 2 (2)");
  engine::Object::Destroy(&controller.GetGameObject());
  world.Step();
  world.level->data->SetData<gameplay::LevelController>(gameplay::LevelController::DataId, nullptr);
  EXPECT_EQ(progress->Text(), "38%");
  Hotel& second = world.MakeHotel(2, 20.0f, "second");
  // The new controller replaces the old progress as it is published, with no frame in between: 38%
  // becomes 0%.
  world.Controller([&](gameplay::LevelController& lc) { lc._hotels = {Ref<gameplay::Hotel>(&second)}; });
  EXPECT_EQ(progress->Text(), "0%");
  HotelWorld::Floor(second, 0).Discover();
  EXPECT_EQ(progress->Text(), "50%");
  // The first hotel still exists although its controller is gone. A discovery there must not move
  // a view that now follows the second hotel.
  HotelWorld::Floor(first, 3).Discover();
  EXPECT_EQ(progress->Text(), "50%");
  HotelWorld::Floor(second, 1).Discover();
  EXPECT_EQ(progress->Text(), "100%");
  EXPECT_EQ(level->Text(), "Level 2 (2)");
}

}  // namespace
