// Start-up: the game scope, the installers' order and the game manager's relays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/Addressables.h"
#include "engine/core/Log.h"
#include "engine/di/Injectors.h"
#include "engine/runtime/World.h"
#include "engine/serialization/DataFiles.h"
#include "frame/RegisterTypes.h"
#include "frame/composition/GameManager.h"
#include "frame/composition/GameManagerInstaller.h"
#include "frame/composition/GameScope.h"

using namespace engine;

namespace {

// Builds real game scopes and checks what start-up leaves behind: the order in which managers are
// made and initialized, and how pause and quit travel from the world to the manager's events. The
// small managers append to this list as they are constructed and initialized, so one comparison
// shows the order of both steps. Tests take a scope from the fixture, fill its installer lists and
// only then call Build. The list is global and outlives each test, so SetUp clears it.
std::vector<std::string> g_order;

struct FirstManager : di::IInitializable {
  void Initialize() override { g_order.push_back("first"); }
};
struct SecondManager : di::IInitializable {
  // The parameter is not used; asking for it forces the container to make FirstManager first.
  void Construct(std::shared_ptr<FirstManager>) { g_order.push_back("second.Construct"); }
  void Initialize() override { g_order.push_back("second"); }
};
struct ThrowingManager : di::IInitializable {
  void Initialize() override { throw std::runtime_error("broken manager"); }
};

template <class T>
struct EntryInstaller : di::IInstaller {
  void Install(di::ContainerBuilder& builder) override { builder.RegisterEntryPoint<T>(); }
};

struct RecordingInstaller : di::IInstaller {
  // Stays false unless injection calls Construct, since Install leaves it alone.
  bool constructed = false;
  void Install(di::ContainerBuilder&) override {}
  void Construct(di::IObjectResolver&) { constructed = true; }
};

class CompositionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame::RegisterTypes();
    // This type exists only in this test, so it needs its own registration before injection can
    // call its Construct.
    di::Injectors::Register<RecordingInstaller>();
    g_order.clear();
  }

  frame::GameScope& MakeScope() {
    GameObject* o = GameObject::Create("GameScope");
    auto* scope = o->AddComponent<frame::GameScope>();
    // Puts the scope's own object on the list to inject, which is how its installers come to be
    // injected.
    scope->AutoInjectObjects.push_back(Ref<GameObject>(o));
    return *scope;
  }

  // A scope whose only installer is the game manager's, with its relay template.
  frame::GameScope& MakeGameManagerScope() {
    frame::GameScope& scope = MakeScope();
    GameObject* templateRoot = world.CreateObject("GameEvents", nullptr, nullptr, true);
    templateRoot->AddComponent<frame::GameEventsProvider>();
    auto installer = std::make_shared<frame::GameManagerInstaller>();
    installer->_prefab = Ref<GameObject>(templateRoot);
    scope._managersInstallers.push_back(installer);
    return scope;
  }

  World world;
  DataFiles data{world};
};

TEST_F(CompositionTest, InitializeRunsInInstallerOrderAndAFailingOneDoesNotStopTheOthers) {
  frame::GameScope& scope = MakeScope();
  auto late = std::make_shared<RecordingInstaller>();
  scope._servicesInstallers.push_back(late);
  scope._managersInstallers.push_back(std::make_shared<EntryInstaller<ThrowingManager>>());
  scope._managersInstallers.push_back(std::make_shared<EntryInstaller<SecondManager>>());
  // Registered after the manager that needs it, so the order of making and the order of Initialize
  // differ.
  scope._managersInstallers.push_back(std::make_shared<EntryInstaller<FirstManager>>());
  LogCapture log;
  scope.Build();
  // SecondManager is made first (it is registered first) and needs FirstManager on the way;
  // the Initialize steps then follow the registration order.
  EXPECT_EQ(g_order, (std::vector<std::string>{"second.Construct", "second", "first"}));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "broken manager"));
  // The installers are injected last, through the scope's own object.
  EXPECT_TRUE(late->constructed);
}

TEST_F(CompositionTest, GameManagerRelaysQuitAndPauseUntilTheScopeIsDisposed) {
  frame::GameScope& scope = MakeGameManagerScope();
  LogCapture log;
  scope.Build();
  EXPECT_EQ(log.Count("Game Manager Installed"), 1u);

  auto manager = scope.Container()->Resolve<frame::GameManager>();
  int quits = 0, pauses = 0;
  Event<>::Handler onQuit([&] { ++quits; });
  Event<>::Handler onPause([&] { ++pauses; });
  manager->OnApplicationQuit.Subscribe(onQuit);
  manager->OnApplicationPause.Subscribe(onPause);
  world.SetPaused(true);
  world.SetPaused(false);
  // Pausing and resuming each raise the event, so one pair gives 2.
  EXPECT_EQ(pauses, 2);

  Object::DestroyImmediate(&scope.GetGameObject());  // disposes the container
  world.Quit();
  // The manager is still held by the local pointer, so zero calls mean that its relay was cut, not
  // that the manager is gone.
  EXPECT_EQ(quits, 0);
}

TEST_F(CompositionTest, QuitRaisesTheProviderThenTheManagerOnce) {
  frame::GameScope& scope = MakeGameManagerScope();
  scope.Build();
  auto manager = scope.Container()->Resolve<frame::GameManager>();
  // Relies on Build having added the relay object last to the persistent scene. The template is a
  // different object, and handlers on it would not be called.
  auto* provider = world.PersistentScene().RootObjects().back()->GetComponent<frame::GameEventsProvider>();
  ASSERT_NE(provider, nullptr);
  int providerQuits = 0, managerQuits = 0;
  Event<>::Handler p([&] {
    ++providerQuits;
    EXPECT_EQ(managerQuits, 1);  // the manager's relay subscribed first
  });
  Event<>::Handler m([&] { ++managerQuits; });
  provider->OnQuitApplication.Subscribe(p);
  manager->OnApplicationQuit.Subscribe(m);
  world.Quit();
  // A second quit must not reach the handlers again, so both counts stay at 1.
  world.Quit();
  EXPECT_EQ(providerQuits, 1);
  EXPECT_EQ(managerQuits, 1);
}

}  // namespace
