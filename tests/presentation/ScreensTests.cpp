// The screen framework and the base screens: showing by class into layered
// containers with pooling, the loading screen's batch and bar, the animated screen
// base, and selectable groups.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assets/Addressables.h"
#include "engine/async/Wait.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/di/LifetimeScope.h"
#include "engine/di/RegisterClass.h"
#include "engine/runtime/World.h"
#include "engine/serialization/DataFiles.h"
#include "frame/assets/AddressableInstantiateProvider.h"
#include "frame/assets/AssetsInstallers.h"
#include "frame/loading/LoadingManagerInstaller.h"
#include "frame/loading/LoadingOperations.h"
#include "presentation/RegisterTypes.h"
#include "presentation/screens/AbstractScreen.h"
#include "presentation/screens/Button.h"
#include "presentation/screens/LoadingScreen.h"
#include "presentation/screens/NextLevelScreen.h"
#include "presentation/screens/SelectablesHandler.h"
#include "presentation/screens/UiConfig.h"
#include "presentation/screens/UiContainer.h"
#include "presentation/screens/UiManager.h"
#include "presentation/screens/UiManagerInstaller.h"

using namespace engine;
using presentation::AbstractScreen;
using presentation::Button;
using presentation::LoadingScreen;
using presentation::NextLevelScreen;
using presentation::SelectablesHandler;
using presentation::UiConfig;
using presentation::UiContainer;
using presentation::UiElement;
using presentation::UiManager;

namespace {

// Empty classes that differ in their type alone. Toast derives from Popup so that the tests can
// tell an exact class match from a match by base class, and Unlisted stands for a class without a
// contract in the config.
class Popup : public AbstractScreen {};
class Toast : public Popup {};
class Sticky : public UiElement {};
class Unlisted : public UiElement {};

// The test data refers to these classes by the names given here. It also names
// Tests.Presentation.Retired, which is left unregistered on purpose: a test below expects the
// warning about it.
void RegisterTestTypes() {
  presentation::RegisterTypes();
  RegisterClass<Popup>("Tests.Presentation.Popup, PresentationTests");
  RegisterClass<Toast>("Tests.Presentation.Toast, PresentationTests");
  RegisterClass<Sticky>("Tests.Presentation.Sticky, PresentationTests");
  RegisterClass<Unlisted>("Tests.Presentation.Unlisted, PresentationTests");
}

WorldSettings Settings(const char* root) {
  WorldSettings s;
  s.assetsRoot = root;
  return s;
}

// Steps until the task is done or the frames run out, and does not report which. Callers check
// IsDone or read the result themselves. It leaves the result alone, so it also serves Task<void>
// and tasks that fail.
template <class T>
void Finish(World& world, Task<T>& task, int frames = 10) {
  for (int i = 0; i < frames && !task.IsDone(); ++i) world.Step();
}

// ---------------------------------------------------------------- showing and pooling

// The screen manager over the real asset pipeline, as the game scope builds it.
class UiManagerTest : public ::testing::Test {
 protected:
  // Runs once, before the first fixture object is made, so the classes are known before any member
  // loads data.
  static void SetUpTestSuite() { RegisterTestTypes(); }

  // Shared by SetUp and by the root scope of a later test, so both containers get the same
  // services, asset manager and screen manager.
  void Install(di::ContainerBuilder& builder) {
    services._assetsProviders = {std::make_shared<frame::AddressableInstantiateProvider>()};
    services.Install(builder);
    frame::AssetsManagerInstaller().Install(builder);
    presentation::UiManagerInstaller installer;
    // Loading the config here, during SetUp, is what logs the warning about the unregistered class
    // name.
    installer._uiConfig = data.LoadDataAsset<UiConfig>("Screens/UiConfig");
    installer.Install(builder);
  }

  void SetUp() override {
    di::ContainerBuilder builder;
    Install(builder);
    scope = builder.Build();
    // The installer object was made by hand, so the container did not build it; it can be injected
    // only once the container exists.
    scope->Inject(services);
    ui = scope->Resolve<UiManager>();
    // Records the announcements in order, so tests can check both that an element was announced
    // and when.
    ui->OnUiElementDisplayed += [this](UiElement& element) { displayed.emplace_back(&element); };
  }
  // Runs before the members are destroyed, so the scope's services are disposed of while the world
  // and its objects still exist.
  void TearDown() override { scope->Dispose(); }

  // A container of the layer, injected before it is first enabled, as a scene scope does.
  UiContainer& AddContainer(int layer) {
    GameObject* object = world.CreateObject("Layer" + std::to_string(layer));
    // Adding a component to an active object would enable it at once, before injection has given
    // it what it needs to register with the manager.
    object->SetActive(false);
    auto* container = object->AddComponent<UiContainer>();
    // Set while the object is inactive, so the layer is already right when the container is
    // enabled.
    container->SetLayerOrder(layer);
    scope->InjectGameObject(*object);
    object->SetActive(true);
    return *container;
  }

  // Runs the request to its end and returns the element. A failed request throws from Result, so
  // tests that expect a failure keep the task and call ShowUiElement themselves.
  template <class T>
  Ref<T> Show(int layer = UiManager::kDefaultLayer) {
    Task<Ref<T>> task = ui->ShowUiElement<T>(layer);
    Finish(world, task);
    return task.Result();
  }

  static std::vector<UiElement*> Listed(const UiContainer& container) {
    std::vector<UiElement*> out;
    for (const Ref<UiElement>& element : container.Elements()) out.push_back(element.Get());
    return out;
  }

  // The order of these members matters. The log comes first, so it catches what is logged while
  // the rest is set up; the data files need the world; and the references to the scope and manager
  // are released before both.
  LogCapture log;
  World world{Settings(GAME_TEST_DATA_DIR "/assets")};
  DataFiles data{world};
  frame::AssetsServiceInstaller services;
  std::shared_ptr<di::Container> scope;
  std::shared_ptr<UiManager> ui;
  std::vector<UiElement*> displayed;
};

TEST_F(UiManagerTest, ShowsIntoTheContainerOfItsLayerAndReusesWhatWasHidden) {
  UiContainer& first = AddContainer(1);
  UiContainer& third = AddContainer(3);
  // No container has layer 2, so the request falls back to the one of layer 1 and not to layer 3.
  EXPECT_EQ(ui->GetUiContainer(2).Get(), &first);
  EXPECT_EQ(ui->GetUiContainer(3).Get(), &third);

  Ref<Popup> a = Show<Popup>();
  Ref<Popup> b = Show<Popup>();
  ASSERT_TRUE(a && b);
  EXPECT_NE(a.Get(), b.Get());  // nothing released yet: a second one is made
  EXPECT_EQ(Listed(first), (std::vector<UiElement*>{a.Get(), b.Get()}));
  EXPECT_EQ(displayed, (std::vector<UiElement*>{a.Get(), b.Get()}));
  EXPECT_EQ(a->GetTransform().Parent(), &first.GetTransform());
  // The template's own offset has to survive the change of parent, or screens would shift when
  // shown.
  EXPECT_EQ(a->GetTransform().LocalPosition(), Vector3(0, 40, 0));  // local placement kept
  EXPECT_EQ(a->Container().Get(), &first);

  // Hiding undoes each part of showing: the object is switched off, loses its parent and its
  // container, and leaves the list. The reference stays valid, because the object goes to the pool
  // and is not destroyed.
  ui->HideUiElement(a);
  EXPECT_FALSE(a->GetGameObject().ActiveSelf());
  EXPECT_EQ(a->GetTransform().Parent(), nullptr);
  EXPECT_FALSE(a->Container());
  EXPECT_EQ(Listed(first), (std::vector<UiElement*>{b.Get()}));

  // From the pool, at once, into the layer asked for.
  Task<Ref<Popup>> again = ui->ShowUiElement<Popup>(3);
  // No frame was stepped since the request: a pooled element is handed out within the call.
  ASSERT_TRUE(again.IsDone());
  EXPECT_EQ(again.Result().Get(), a.Get());
  EXPECT_TRUE(a->GetGameObject().ActiveInHierarchy());
  EXPECT_EQ(Listed(third), (std::vector<UiElement*>{a.Get()}));

  // Moving an element takes it out of the container it was in; only AddElement lists it.
  a->SetContainer(Ref<UiContainer>(&first));
  // The third container drops the element although the call was made on the element, so no
  // container lists a screen that now sits elsewhere.
  EXPECT_TRUE(third.Elements().empty());
  EXPECT_EQ(a->GetTransform().Parent(), &first.GetTransform());
  EXPECT_EQ(Listed(first), (std::vector<UiElement*>{b.Get()}));

  // A disabled container is no longer a place to show into.
  first.SetEnabled(false);
  // Layer 1 is now without an enabled container. With nothing lower left, the request goes up to
  // layer 3.
  EXPECT_EQ(ui->GetUiContainer(1).Get(), &third);
  Ref<Popup> c = Show<Popup>();
  // The first popup was moved but not released, so this is a new one, and the third container
  // holds nothing else.
  EXPECT_EQ(Listed(third), (std::vector<UiElement*>{c.Get()}));
}

TEST_F(UiManagerTest, ClassesMatchExactlyAndHidingAllEmptiesTheContainer) {
  UiContainer& first = AddContainer(1);
  UiContainer& second = AddContainer(2);
  // The Toast is shown before the Popup, so a search that accepted derived classes would find it
  // first and fail the check for Popup.
  Ref<Toast> toast = Show<Toast>();
  Ref<Popup> popup = Show<Popup>();
  Ref<Toast> otherToast = Show<Toast>(2);

  // A Toast is a Popup, but not of the class Popup.
  EXPECT_EQ(ui->GetUiElement<Popup>().Get(), popup.Get());
  EXPECT_EQ(ui->GetUiElement<Toast>().Get(), toast.Get());
  // Passing a container limits the search to it. Without one, the Toast in the first container is
  // found.
  EXPECT_EQ(ui->GetUiElement<Toast>(Ref<UiContainer>(&second)).Get(), otherToast.Get());
  // Here the class searched for is given at run time and the template argument is just the type of
  // the returned reference.
  EXPECT_EQ(ui->GetUiElement<UiElement>(&typeid(Popup)).Get(), popup.Get());
  EXPECT_FALSE(ui->ContainsUiElement<Sticky>());

  // No container is named, so Toasts disappear from both layers while the Popup stays.
  ui->HideAllUiElements<Toast>();
  EXPECT_EQ(Listed(first), (std::vector<UiElement*>{popup.Get()}));
  EXPECT_TRUE(second.Elements().empty());

  // With the Popup that was kept, the container now holds three elements of three classes, so
  // emptying it cannot depend on one class.
  Show<Toast>();
  Show<Sticky>();
  ASSERT_EQ(first.Elements().size(), 3u);
  first.HideAllElements();
  EXPECT_TRUE(first.Elements().empty());
  EXPECT_FALSE(popup->GetGameObject().ActiveSelf());
  EXPECT_FALSE(ui->ContainsUiElement<Popup>());
}

TEST_F(UiManagerTest, AnElementWithoutAutoReleaseGoesBackOnlyThroughRelease) {
  AddContainer(1);
  Ref<Sticky> sticky = Show<Sticky>();
  // Hiding switches the object off but leaves it out of the pool, which is why the next show has
  // to make another one.
  ui->HideUiElement(sticky);
  EXPECT_FALSE(sticky->GetGameObject().ActiveSelf());

  Ref<Sticky> fresh = Show<Sticky>();
  EXPECT_NE(fresh.Get(), sticky.Get());

  sticky->Release();
  // The released element is preferred to making a third, although the second is still on screen.
  EXPECT_EQ(Show<Sticky>().Get(), sticky.Get());
  EXPECT_TRUE(sticky->GetGameObject().ActiveSelf());
}

TEST_F(UiManagerTest, ShowsThatCannotPlaceTheirElement) {
  // No contract for the class: the request fails and nothing is announced.
  Task<Ref<Unlisted>> unlisted = ui->ShowUiElement<Unlisted>();
  // The failure arrives through the task and not as an exception from the call above, so the task
  // is run first and then examined.
  Finish(world, unlisted);
  ASSERT_TRUE(unlisted.IsFaulted());
  EXPECT_THROW(unlisted.Result(), std::invalid_argument);
  EXPECT_TRUE(displayed.empty());

  // No container at all: the element is made and announced, and stays where it was made.
  Ref<Popup> loose = Show<Popup>();
  ASSERT_TRUE(loose);
  EXPECT_EQ(loose->GetTransform().Parent(), nullptr);
  EXPECT_FALSE(loose->Container());
  EXPECT_EQ(displayed, (std::vector<UiElement*>{loose.Get()}));

  // A container that is not registered: nothing is requested.
  GameObject* stray = world.CreateObject("Stray");
  auto* unregistered = stray->AddComponent<UiContainer>();
  // Hidden first so that the pool holds a Popup. A request that went ahead would take it and
  // switch it on, which the check below would notice.
  ui->HideUiElement(loose);
  Task<Ref<Popup>> refused = ui->ShowUiElement<Popup>(Ref<UiContainer>(unregistered));
  ASSERT_TRUE(refused.IsDone());
  // The refusal is an empty result and not a failed task, unlike a class without a contract.
  EXPECT_FALSE(refused.Result());
  EXPECT_FALSE(loose->GetGameObject().ActiveSelf());  // still in the pool
  EXPECT_EQ(displayed.size(), 1u);

  // Hiding nothing does nothing; adding twice lists once.
  ui->HideUiElement({});
  UiContainer& layer = AddContainer(1);
  Ref<Popup> shown = Show<Popup>();
  // Showing has already listed the element, so this is the second add and the count has to stay at
  // 1.
  layer.AddElement(*shown);
  // One entry, not two: a second entry would let a hidden element remain in the list.
  EXPECT_EQ(layer.Elements().size(), 1u);

  // A configured name that is no registered class was left out with a warning.
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Tests.Presentation.Retired, PresentationTests"));
}

// The game scope's stand-in: the root that scene scopes take as their parent.
class RootScope : public di::LifetimeScope {
 public:
  // Has to be set before Build, since calling an empty std::function throws.
  std::function<void(di::ContainerBuilder&)> configure;

 protected:
  void Configure(di::ContainerBuilder& builder) override { configure(builder); }
};

// This test has two screen managers: the fixture's own and the one resolved from the root scope.
// The loaded scene is checked against the second.
TEST_F(UiManagerTest, AContainerOfALoadedSceneIsAPlaceToShowWhileItsSceneIsLoaded) {
  auto* root = world.CreateObject("GameScope")->AddComponent<RootScope>();
  root->configure = [this](di::ContainerBuilder& builder) { Install(builder); };
  // Done before the scene is loaded, because a scene's scope looks for its parent while loading
  // and takes its services from there.
  root->SetAsRoot();
  root->Build();
  auto game = root->Container()->Resolve<UiManager>();

  Ref<Scene> hud = Addressables::LoadSceneNow("Screens/Hud", LoadSceneMode::Additive);
  // Loading alone has registered the scene's container; no call here adds or injects it.
  ASSERT_EQ(game->UiContainers().size(), 1u);
  Task<Ref<Popup>> shown = game->ShowUiElement<Popup>();
  Finish(world, shown);
  ASSERT_TRUE(shown.Result());
  EXPECT_EQ(shown.Result()->Container().Get(), game->UiContainers()[0].Get());

  // Unloading has to take the container out of the manager too, or the next show would place its
  // element in a destroyed scene.
  world.UnloadScene(*hud);
  EXPECT_FALSE(game->GetUiContainer(1));
  // The root scope has its own container, which TearDown does not dispose of, so it is done here
  // while the world still exists.
  root->Container()->Dispose();
}

// ---------------------------------------------------------------- the animated screen

TEST_F(UiManagerTest, AScreenAnimationEndsWithItsClipEventEvenWhenTheGameIsPaused) {
  AddContainer(1);
  Ref<Popup> popup = Show<Popup>();
  int displays = 0, hides = 0;
  popup->OnDisplay += [&] { ++displays; };
  popup->OnHide += [&] { ++hides; };
  auto* animator = popup->GetGameObject().GetComponent<Animator>();

  // With a time scale of 0, scaled time stands still. The animation must run on unscaled time for
  // the steps below to get anywhere.
  Time::SetTimeScale(0);
  popup->Display();
  // Checked before any step, while the trigger is still waiting for the animator to take it.
  EXPECT_TRUE(animator->IsTriggerSet("Show"));
  // The two steps bracket the clip's event: at 0.4 s the state is playing but nothing was raised,
  // and at 0.6 s the event has come.
  world.StepSeconds(0.4);
  EXPECT_EQ(animator->CurrentStateName(0), "Displaying");
  EXPECT_EQ(displays, 0);
  world.StepSeconds(0.2);
  EXPECT_EQ(displays, 1);

  // A hide cuts a running display short.
  popup->Display();
  // Well short of the event, which was still to come at 0.4 s, so the display is cut off before it
  // can report its end.
  world.StepSeconds(0.25);
  popup->Hide();
  EXPECT_TRUE(animator->IsTriggerSet("Close"));
  // Long enough for the hide to finish and for the interrupted display to have reported, had it
  // gone on. Displays stays at 1 and hides becomes 1.
  world.StepSeconds(0.6);
  EXPECT_EQ(displays, 1);
  EXPECT_EQ(hides, 1);

  // A screen hidden by the manager mid-animation raises nothing later.
  popup->Display();
  // One step lets the display begin, so the hide that follows really interrupts a running
  // animation.
  world.Step();
  ui->HideUiElement(popup);
  world.StepSeconds(0.6);
  EXPECT_EQ(displays, 1);

  // Nor does a screen disabled while its object stays active, or one without an animator.
  Ref<Popup> again = Show<Popup>();
  again->OnDisplay += [&] { ++displays; };
  again->Display();
  world.Step();
  // Disables the component alone. The object and its animator stay active, so the clip can still
  // reach its event, yet the screen must not pass it on.
  again->SetEnabled(false);
  world.StepSeconds(0.6);
  EXPECT_EQ(displays, 1);
  Ref<Toast> toast = Show<Toast>();
  toast->OnDisplay += [&] { ++displays; };
  // Without an animator no clip event ever comes, so Display raises nothing; code that waits for
  // OnDisplay on such a screen would wait for good.
  toast->Display();
  world.StepSeconds(0.6);
  EXPECT_EQ(displays, 1);
}

// ---------------------------------------------------------------- selectables

class SelectablesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterTestTypes(); }

  void SetUp() override {
    GameObject* root = Addressables::InstantiateNow("Screens/Tabs");
    handler = root->GetComponent<SelectablesHandler>();
    // Buttons and their state objects are stored in the same order, so one index serves both
    // lists. The state object is the first child of each button, and its active flag shows whether
    // the button looks selected.
    for (const char* name : {"First", "Second", "Third"}) {
      GameObject& child = root->GetTransform().Find(name)->GetGameObject();
      buttons.push_back(child.GetComponent<Button>());
      states.push_back(&child.GetTransform().GetChild(0)->GetGameObject());
    }
  }

  bool Shown(int i) const { return states[static_cast<std::size_t>(i)]->ActiveSelf(); }

  World world{Settings(GAME_TEST_DATA_DIR "/assets")};
  DataFiles data{world};
  SelectablesHandler* handler = nullptr;
  std::vector<Button*> buttons;
  std::vector<GameObject*> states;
};

TEST_F(SelectablesTest, SelectingAMemberDeselectsTheCurrentOne) {
  // Two start selected: the later one is current.
  EXPECT_EQ(handler->CurrentSelectable().Get(), buttons[1]);

  int secondDeselected = 0;
  buttons[1]->OnDeselected += [&](presentation::ISelectable&) { ++secondDeselected; };
  // Only the new member is selected; the handler reacts to that by deselecting the previous
  // current one, which is counted once.
  buttons[2]->Select();
  EXPECT_EQ(handler->CurrentSelectable().Get(), buttons[2]);
  EXPECT_TRUE(Shown(2));
  EXPECT_FALSE(Shown(1));
  EXPECT_EQ(secondDeselected, 1);
  // The first button also started selected, but the second took its place as current. The handler
  // deselects the current member and does not go through the whole group.
  EXPECT_TRUE(Shown(0));  // never current, never deselected

  // Selecting the current member again deselects it right after: it stays current.
  buttons[2]->Select();
  // The handler deselects its current member on each selection, even when that is the one just
  // selected, so the visual goes off although the member remains current.
  EXPECT_FALSE(Shown(2));
  EXPECT_EQ(handler->CurrentSelectable().Get(), buttons[2]);
  EXPECT_TRUE(buttons[0]->IsSelected());  // the starting flag is never changed

  // A disabled handler no longer keeps the group.
  handler->SetEnabled(false);
  buttons[0]->Select();
  // The handler no longer hears the selection, so its last current member stays as it was.
  EXPECT_EQ(handler->CurrentSelectable().Get(), buttons[2]);
  buttons[1]->Select();
  // With the group no longer kept, selecting the second button leaves the first one selected as
  // well.
  EXPECT_TRUE(Shown(0));
}

// ---------------------------------------------------------------- the loading screen

// An operation that reports half-way, then waits for the test to let it finish.
struct GatedOperation : frame::ILoadingOperation {
  // The log is held by reference and must outlive the operation; two operations share one log so
  // that their order can be seen. The bar is optional and only needed to read its fill at the
  // start.
  GatedOperation(std::string description, std::vector<std::string>& log, const ui::Image* bar = nullptr)
      : _description(std::move(description)), _log(log), _bar(bar) {}
  const std::string& Description() const override { return _description; }
  Task<bool> Load(frame::ProgressReceiver onProgress) override {
    _log.push_back("start " + _description);
    // Unscaled time, because the tests pause the game and scaled time would give the same value
    // for start and end.
    startedAt = Time::UnscaledTime();
    // Read before the first report, so it shows what the previous operation left on the bar.
    if (_bar) fillAtStart = _bar->FillAmount();
    onProgress(0.15f);
    co_await NextFrame();
    onProgress(0.5f);
    // Kept in a named local, so the condition lives in the coroutine's frame for the whole wait.
    // It captures this, so the operation has to outlive the wait too.
    auto open = [this] { return released; };
    co_await Until(open);
    onProgress(1.0f);
    _log.push_back("end " + _description);
    endedAt = Time::UnscaledTime();
    co_return true;
  }

  std::string _description;
  std::vector<std::string>& _log;
  const ui::Image* _bar;
  bool released = false;
  // A value of -1 means not reached yet, which no real time or fill gives; the test loops on
  // startedAt until it turns non-negative.
  float startedAt = -1, endedAt = -1, fillAtStart = -1;
};

// Fails one frame after it started, so the error reaches the batch through the awaited task and
// not directly out of the call to Load.
struct FailingOperation : frame::ILoadingOperation {
  std::string description = "Failing...";
  const std::string& Description() const override { return description; }
  Task<bool> Load(frame::ProgressReceiver) override {
    co_await NextFrame();
    throw std::runtime_error("scene missing");
  }
};

// The screens of the game's sample data.
class SampleScreensTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterTestTypes(); }

  // Same members as the other fixtures, but reading the game's own assets instead of the test
  // data.
  World world{Settings(GAME_ASSETS_DIR)};
  DataFiles data{world};
};

class LoadingScreenTest : public SampleScreensTest {
 protected:
  void SetUp() override {
    GameObject* root = Addressables::InstantiateNow("Prefabs/LoadingScreen");
    screen = root->GetComponent<LoadingScreen>();
    ASSERT_NE(screen, nullptr);
    // The argument includes inactive objects. It is needed because the bar and label sit under a
    // container that is switched off until a batch runs.
    bar = root->GetComponentInChildren<ui::Image>(true);
    label = root->GetComponentInChildren<ui::TextLabel>(true);
    ASSERT_TRUE(bar && label);
    // The bar's parent is the object the screen switches on and off, while the screen's own object
    // stays active between batches.
    container = &bar->GetTransform().Parent()->GetGameObject();
  }

  LoadingScreen* screen = nullptr;
  ui::Image* bar = nullptr;
  ui::TextLabel* label = nullptr;
  GameObject* container = nullptr;
};

TEST_F(LoadingScreenTest, RunsTheOperationsInOrderWithTheBarFollowingTheirReportsWhilePaused) {
  EXPECT_FALSE(container->ActiveSelf());
  // The screen is made in the persistent scene so that it survives the scene changes it covers.
  EXPECT_TRUE(screen->GetGameObject().GetScene()->IsPersistent());
  Time::SetTimeScale(0);

  std::vector<std::string> log;
  auto first = std::make_shared<GatedOperation>("Unloading level...", log);
  auto second = std::make_shared<GatedOperation>("Loading level...", log, bar);
  Task<void> batch = screen->Load({first, second});
  // Checked before any step: the call itself shows the container, sets the scale and starts the
  // first operation.
  EXPECT_TRUE(container->ActiveSelf());
  // Each operation gets an equal share of the bar: 1 / 2 operations = 0.5.
  EXPECT_FLOAT_EQ(screen->BarScale(), 0.5f);
  EXPECT_EQ(label->Text(), "Unloading level...");

  // The first half of the bar belongs to the first operation: a report of 0.5 is a quarter.
  world.StepSeconds(2);
  EXPECT_FLOAT_EQ(screen->TargetProgress(), 0.25f);
  // The fill moves towards the target over time. Two seconds are enough to cover 0.25, and the
  // operation is still held, so it stays there.
  EXPECT_FLOAT_EQ(bar->FillAmount(), 0.25f);
  EXPECT_EQ(log, (std::vector<std::string>{"start Unloading level..."}));

  first->released = true;
  // Ends when the second operation starts, or after 600 steps if it does not; the label check then
  // fails.
  for (int i = 0; i < 600 && second->startedAt < 0; ++i) world.Step();
  EXPECT_EQ(label->Text(), "Loading level...");
  // The first operation's last report is 1.0 * 0.5 = 0.5, and the bar has to reach it before the
  // second one starts.
  EXPECT_FLOAT_EQ(second->fillAtStart, 0.5f);  // the first half filled before going on
  // Besides the time the bar needs to fill, the screen waits at least this long between two
  // operations.
  EXPECT_GE(second->startedAt - first->endedAt, LoadingScreen::kWaitAfterOperation);

  second->released = true;
  Finish(world, batch, 600);
  ASSERT_TRUE(batch.IsDone());
  // There is no value to read, but an error in the batch would be thrown here and not go
  // unnoticed.
  batch.Result();
  EXPECT_EQ(log, (std::vector<std::string>{"start Unloading level...", "end Unloading level...",
                                           "start Loading level...", "end Loading level..."}));
  EXPECT_FLOAT_EQ(bar->FillAmount(), 1.0f);
  EXPECT_FALSE(container->ActiveSelf());

  // The next batch starts from an empty bar.
  auto third = std::make_shared<GatedOperation>("Loading...", log);
  Task<void> next = screen->Load({third});
  // The bar stood at 1.0 after the last batch, so the reset must happen within the call, before
  // any frame could show the old fill.
  EXPECT_FLOAT_EQ(bar->FillAmount(), 0.0f);
  third->released = true;
  Finish(world, next, 600);
  EXPECT_TRUE(next.IsDone());
}

TEST_F(LoadingScreenTest, AFailingOperationEndsTheBatchWithItsError) {
  std::vector<std::string> log;
  auto after = std::make_shared<GatedOperation>("Loading...", log);
  Task<void> batch = screen->Load({std::make_shared<FailingOperation>(), after});
  Finish(world, batch, 60);
  ASSERT_TRUE(batch.IsFaulted());
  EXPECT_THROW(batch.Result(), std::runtime_error);
  // The second operation writes to the log as soon as it starts, so an empty log proves that it
  // did not run after the failure.
  EXPECT_TRUE(log.empty());
  // The container must be hidden on failure as well, or the loading screen would stay over the
  // game.
  EXPECT_FALSE(container->ActiveSelf());
}

// The loading manager of the game frame runs its batches on this screen and pools it.
TEST_F(SampleScreensTest, TheLoadingManagerRunsItsBatchesOnThePooledScreenWhilePaused) {
  di::ContainerBuilder builder;
  frame::AssetsServiceInstaller services;
  services._assetsProviders = {std::make_shared<frame::AddressableInstantiateProvider>()};
  services.Install(builder);
  frame::AssetsManagerInstaller().Install(builder);
  frame::LoadingManagerInstaller loading;
  // Set before Install, which needs the contract to know which screen to request for its batches.
  loading._loadingScreenContract = std::make_shared<frame::LoadingScreenContract>(
      fundamentals::ComponentReference<frame::ILoadingScreen>("Prefabs/LoadingScreen"));
  loading.Install(builder);
  std::shared_ptr<di::Container> scope = builder.Build();
  auto manager = scope->Resolve<frame::LoadingManager>();
  Time::SetTimeScale(0);

  Ref<LoadingScreen> used;
  // The first round makes the screen and the second must reuse it, which is why the same checks
  // run twice.
  for (int batchNumber = 0; batchNumber < 2; ++batchNumber) {
    Task<bool> batch = manager->Load(true, {std::make_shared<frame::DelayFramesOperation>(5),
                                            std::make_shared<frame::DelayFramesOperation>(3)});
    Finish(world, batch, 600);
    ASSERT_TRUE(batch.IsDone());
    EXPECT_TRUE(batch.Result());
    EXPECT_FALSE(manager->IsLoading());
    // Looks through the root objects of all scenes, the persistent one included, so a second
    // screen would be found wherever it was made. The search is at root level because the pooled
    // screen has no parent.
    std::vector<LoadingScreen*> screens;
    for (Scene* scene : world.Scenes())
      for (GameObject* root : scene->RootObjects())
        if (auto* found = root->GetComponent<LoadingScreen>()) screens.push_back(found);
    ASSERT_EQ(screens.size(), 1u);  // the second batch took the first one's screen
    if (batchNumber == 0) used = Ref<LoadingScreen>(screens[0]);
    EXPECT_EQ(screens[0], used.Get());
    EXPECT_FALSE(screens[0]->GetGameObject().ActiveSelf());  // back in its pool
  }
  // The scope is disposed of here because the fixture has no TearDown for it, and the world it
  // works on is still alive.
  scope->Dispose();
}

TEST_F(SampleScreensTest, TheNextLevelScreenDisplaysAndHidesWhileTheGameIsPaused) {
  GameObject* root = Addressables::InstantiateNow("Prefabs/NextLevelScreen");
  auto* screen = root->GetComponent<NextLevelScreen>();
  std::vector<std::string> ends;
  screen->OnDisplay += [&] { ends.push_back("display"); };
  screen->OnHide += [&] { ends.push_back("hide"); };
  Time::SetTimeScale(0);
  screen->Display();
  // Each wait of 0.3 s has to be enough for one animation to reach its end event, again on
  // unscaled time.
  world.StepSeconds(0.3);
  screen->Hide();
  world.StepSeconds(0.3);
  // Comparing the whole list checks the order and also that each end was raised exactly once.
  EXPECT_EQ(ends, (std::vector<std::string>{"display", "hide"}));
}

TEST_F(SampleScreensTest, TheNextLevelButtonRequestsTheLevelOnlyWhileTheScreenIsShown) {
  // Opened before the config is loaded, so an empty log shows that every class the game's config
  // names is registered, unlike in the test data.
  LogCapture log;
  Ref<UiConfig> config = data.LoadDataAsset<UiConfig>("Configs/UiConfig");
  EXPECT_TRUE(log.Lines().empty());
  Ref<UiConfig::Contract> contract = config->GetUiElementContract<NextLevelScreen>();
  ASSERT_TRUE(contract);
  // The screen is made from the reference in the config and not from a fixed path, so a wrong
  // reference there would fail the test.
  GameObject* root = Addressables::InstantiateNow(contract->AssetReference().AssetGUID());
  auto* screen = root->GetComponent<NextLevelScreen>();
  auto* button = root->GetComponentInChildren<Button>();
  ASSERT_TRUE(screen && button);
  int requests = 0;
  screen->OnLoadLevelRequested += [&] { ++requests; };

  // A click is a press followed by a release on the same button; both carry default touch data.
  auto press = [&] {
    units::InputData touch;
    button->PointerDown(touch);
    button->PointerUp(touch);
  };
  press();
  EXPECT_EQ(requests, 1);

  // Losing its container counts as being hidden: the screen stops listening to the button,
  // although the button can still be pressed directly.
  screen->SetContainer(nullptr);  // hidden
  press();
  EXPECT_EQ(requests, 1);

  screen->SetActive(true);  // shown again: one subscription, not two
  press();
  // One more request, from 1 to 2. If showing again had added a second subscription, the press
  // would count twice and give 3.
  EXPECT_EQ(requests, 2);
}

}  // namespace
