// The events bus, the shared registry and the components that publish into it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/di/Container.h"
#include "engine/runtime/World.h"
#include "engine/scene/Camera.h"
#include "engine/serialization/DataFiles.h"
#include "fundamentals/attributes/RegisterTypes.h"
#include "fundamentals/services/CameraProvider.h"
#include "fundamentals/services/DataManager.h"
#include "fundamentals/services/DataManagerInstaller.h"
#include "fundamentals/services/Events.h"
#include "fundamentals/services/EventsManager.h"
#include "fundamentals/services/EventsManagerInstaller.h"
#include "fundamentals/services/TransformProvider.h"
#include "tests/TempFolder.h"

using namespace fundamentals;

namespace {

// A plain receiver that records its calls.
struct Listener {
  // Borrowed, and shared by several listeners, so one list shows the order of calls across them.
  // The tests fill these fields by position, so their order matters.
  std::vector<std::string>* trace = nullptr;
  std::string name;
  EventsManager* bus = nullptr;
  Listener* other = nullptr;  // unsubscribed by UnsubscribeOther

  void OnUnloading(const LevelUnloadingEvent&) { trace->push_back(name); }
  // The "()" suffix tells a call without the event argument apart from one that receives it.
  void OnSurface() { trace->push_back(name + "()"); }
  // Changes the subscriber list of the very event being fired, as the next two methods do for
  // another listener.
  void UnsubscribeSelf(const LevelUnloadingEvent&) {
    trace->push_back(name);
    bus->Unsubscribe<LevelUnloadingEvent, &Listener::UnsubscribeSelf>(this);
  }
  void UnsubscribeOther(const LevelUnloadingEvent&) {
    trace->push_back(name);
    bus->Unsubscribe<LevelUnloadingEvent, &Listener::OnUnloading>(other);
  }
  void SubscribeOther(const LevelUnloadingEvent&) {
    trace->push_back(name);
    bus->Subscribe<LevelUnloadingEvent, &Listener::OnUnloading>(other);
  }
};

using Trace = std::vector<std::string>;

// ---------------------------------------------------------------- events bus

TEST(EventsManagerTest, TwiceSubscribedRunsTwiceAndAFreshlyBoundHandlerRemovesOne) {
  Trace trace;
  EventsManager bus;
  Listener a{&trace, "a"};
  bus.Subscribe<LevelUnloadingEvent, &Listener::OnUnloading>(&a);
  // The explicitly bound handler has the same target and method as the line above, yet it is added
  // as a second entry instead of being merged.
  bus.Subscribe<LevelUnloadingEvent>(EventsManager::Handler<LevelUnloadingEvent>::Bind<&Listener::OnUnloading>(&a));
  bus.Fire<LevelUnloadingEvent>();
  EXPECT_EQ(trace, (Trace{"a", "a"}));

  trace.clear();
  // Removal matches on target and method, so a handler bound anew finds the earlier ones. It takes
  // out one entry per call, leaving one of the two.
  bus.Unsubscribe<LevelUnloadingEvent, &Listener::OnUnloading>(&a);
  bus.Fire(LevelUnloadingEvent{});
  EXPECT_EQ(trace, (Trace{"a"}));
}

TEST(EventsManagerTest, BothHandlerFormsRunAndEventTypesAreIndependent) {
  Trace trace;
  EventsManager bus;
  Listener a{&trace, "a"};
  bus.Subscribe<SurfaceChangedEvent, &Listener::OnSurface>(&a);
  bus.Subscribe<LevelUnloadingEvent, &Listener::OnSurface>(&a);
  bus.Subscribe<LevelUnloadingEvent, &Listener::OnUnloading>(&a);

  // Removes OnSurface for one event type only. The same method stays subscribed to
  // LevelUnloadingEvent, so the trace holds one "a()" and the first fire adds nothing.
  bus.Unsubscribe<SurfaceChangedEvent, &Listener::OnSurface>(&a);
  bus.Fire<SurfaceChangedEvent>();
  bus.Fire<LevelUnloadingEvent>();
  EXPECT_EQ(trace, (Trace{"a()", "a"}));

  trace.clear();
  // The form without an argument is removed through an Action, the form with one through a
  // Handler. Only OnUnloading is left, hence the single "a".
  bus.Unsubscribe<LevelUnloadingEvent>(EventsManager::Action::Bind<&Listener::OnSurface>(&a));
  bus.Fire<LevelUnloadingEvent>();
  EXPECT_EQ(trace, (Trace{"a"}));
}

TEST(EventsManagerTest, UnknownEventTypesAndMissingHandlersDoNothing) {
  Trace trace;
  EventsManager bus;
  Listener a{&trace, "a"};
  bus.Fire<SurfaceChangedEvent>();
  // Removing from an event type that has no subscribers is a no-op, and its count reads 0.
  bus.Unsubscribe<SurfaceChangedEvent, &Listener::OnSurface>(&a);
  EXPECT_EQ(bus.SubscriberCount<SurfaceChangedEvent>(), 0u);

  // An empty handler is kept, as the caller asked, but never called.
  bus.Subscribe<SurfaceChangedEvent>(EventsManager::Action{});
  bus.Fire<SurfaceChangedEvent>();
  EXPECT_EQ(bus.SubscriberCount<SurfaceChangedEvent>(), 1u);
  EXPECT_TRUE(trace.empty());
}

TEST(EventsManagerTest, ChangesDuringFireCountFromTheNextFire) {
  Trace trace;
  EventsManager bus;
  // Declared first because remover and adder keep its address.
  Listener late{&trace, "late"};
  Listener self{&trace, "self", &bus};
  Listener remover{&trace, "remover", &bus, &late};
  Listener adder{&trace, "adder", &bus, &late};
  bus.Subscribe<LevelUnloadingEvent, &Listener::UnsubscribeSelf>(&self);
  bus.Subscribe<LevelUnloadingEvent, &Listener::UnsubscribeOther>(&remover);
  // Has to be subscribed after remover: the case needs a handler that is removed before its turn
  // in the running fire.
  bus.Subscribe<LevelUnloadingEvent, &Listener::OnUnloading>(&late);

  bus.Fire<LevelUnloadingEvent>();
  // Removed during the fire but later in its snapshot: still called this time.
  EXPECT_EQ(trace, (Trace{"self", "remover", "late"}));

  trace.clear();
  // By now self has removed itself and late was removed by remover. Taking remover out leaves
  // adder as the only subscriber, so late can come back only through adder.
  bus.Unsubscribe<LevelUnloadingEvent, &Listener::UnsubscribeOther>(&remover);
  bus.Subscribe<LevelUnloadingEvent, &Listener::SubscribeOther>(&adder);
  bus.Fire<LevelUnloadingEvent>();
  EXPECT_EQ(trace, (Trace{"adder"}));

  trace.clear();
  // Adder subscribes late once more during this fire, but the snapshot holds just the entry from
  // the previous one, so late appears once and not twice.
  bus.Fire<LevelUnloadingEvent>();
  EXPECT_EQ(trace, (Trace{"adder", "late"}));
}

// ---------------------------------------------------------------- shared registry

struct Shared : engine::Trackable {};
// A sibling of Shared with no inheritance between them, so a lookup that asks for this type on a
// Shared object has to fail.
struct OtherShared : engine::Trackable {};
// This type and the next are used only as the type half of a registry key; no object of them is
// created.
struct IUnitKey {};
struct IAttributableKey {};

// A receiver of registry updates.
struct Reader {
  std::vector<const engine::Trackable*> received;
  // Needed only by OnceThenLeave; the tests that use just OnData leave it null.
  DataManager* registry = nullptr;
  void OnData(const DataManager::Value& value) { received.push_back(value.Get()); }
  // Replaces its own subscription with OnData on the same key while the notification is still
  // running. The handler to remove is bound again on the spot, which works because handlers
  // compare by target and method.
  void OnceThenLeave(const DataManager::Value& value) {
    received.push_back(value.Get());
    registry->UnsubscribeToDataUpdates<Shared>("Key", DataManager::Handler::Bind<&Reader::OnceThenLeave>(this));
    registry->SubscribeToDataUpdates<Shared>("Key", DataManager::Handler::Bind<&Reader::OnData>(this));
  }
};

TEST(DataManagerTest, AReaderBeforeThePublisherGetsNullAndThenEveryPublication) {
  DataManager registry;
  Reader reader;
  Shared first, second;
  // One call does two things: it returns the current value, null here, and subscribes the handler
  // for later publications.
  EXPECT_EQ(registry.GetData<Shared>("LevelController", DataManager::Handler::Bind<&Reader::OnData>(&reader)), nullptr);

  registry.SetData<Shared>("LevelController", &first);
  registry.SetData<Shared>("LevelController", &second);
  EXPECT_EQ(reader.received, (std::vector<const engine::Trackable*>{&first, &second}));
  // Both lookups give the latest object, one as a raw pointer and the other through a reference
  // wrapper. Publishing replaces the earlier value.
  EXPECT_EQ(registry.GetDataAs<Shared>("LevelController"), &second);
  EXPECT_EQ(registry.GetDataRef<Shared>("LevelController").Get(), &second);
}

TEST(DataManagerTest, AReaderAfterThePublisherGetsTheObjectAtOnceAndIsNotCalledForIt) {
  DataManager registry;
  Reader reader;
  Shared first;
  registry.SetData<Shared>("Main Camera", &first);
  // The return value already delivers the object, so the handler is not called for it as well.
  EXPECT_EQ(registry.GetData<Shared>("Main Camera", DataManager::Handler::Bind<&Reader::OnData>(&reader)).Get(),
            &first);
  EXPECT_TRUE(reader.received.empty());

  // With the handler removed, publishing again reaches no reader, even under the same id.
  registry.UnsubscribeToDataUpdates<Shared>("Main Camera", DataManager::Handler::Bind<&Reader::OnData>(&reader));
  registry.SetData<Shared>("Main Camera", &first);
  EXPECT_TRUE(reader.received.empty());
}

TEST(DataManagerTest, KeysOfEqualIdUnderDifferentKeyTypesAreIndependent) {
  DataManager registry;
  Reader reader;
  Shared player;
  // The subscription is under IUnitKey and the publication under IAttributableKey. A key is the
  // type together with the id, so the reader hears nothing and its own entry stays null.
  registry.SubscribeToDataUpdates<IUnitKey>("PlayerAttributable", DataManager::Handler::Bind<&Reader::OnData>(&reader));
  registry.SetData<IAttributableKey>("PlayerAttributable", &player);
  EXPECT_EQ(registry.GetData<IUnitKey>("PlayerAttributable"), nullptr);
  // The first type argument selects the key and the second is the type the object is cast to. The
  // extra parentheses keep the comma from splitting the macro's arguments.
  EXPECT_EQ((registry.GetDataAs<IAttributableKey, Shared>("PlayerAttributable")), &player);
  // An object of another type yields null instead of a wrongly typed pointer.
  EXPECT_EQ((registry.GetDataAs<IAttributableKey, OtherShared>("PlayerAttributable")), nullptr);
  EXPECT_TRUE(reader.received.empty());
}

TEST(DataManagerTest, AnEmptyHandlerOnlyCreatesTheKeysList) {
  DataManager registry;
  Shared value;
  // Unlike the events bus, which counts an empty handler as a subscriber, the registry does not
  // add it.
  registry.SubscribeToDataUpdates<Shared>("Key", DataManager::Handler{});
  EXPECT_EQ(registry.SubscriptionCount<Shared>("Key"), 0u);
  registry.SetData<Shared>("Key", &value);
  registry.UnsubscribeToDataUpdates<Shared>("Missing", DataManager::Handler{});
  EXPECT_EQ(registry.GetDataAs<Shared>("Key"), &value);
}

TEST(DataManagerTest, AHandlerMayChangeTheSubscriptionsOfItsKeyDuringTheNotification) {
  DataManager registry;
  Reader reader{{}, &registry};
  Shared first, second;
  registry.SubscribeToDataUpdates<Shared>("Key", DataManager::Handler::Bind<&Reader::OnceThenLeave>(&reader));
  // OnceThenLeave records first and subscribes OnData during this call. OnData is not run for the
  // same publication, otherwise first would be listed twice.
  registry.SetData<Shared>("Key", &first);
  EXPECT_EQ(reader.received, (std::vector<const engine::Trackable*>{&first}));
  // Only OnData is left to receive this one, so second is added once and the subscription count
  // ends at 1.
  registry.SetData<Shared>("Key", &second);
  EXPECT_EQ(reader.received, (std::vector<const engine::Trackable*>{&first, &second}));
  EXPECT_EQ(registry.SubscriptionCount<Shared>("Key"), 1u);
}

// ---------------------------------------------------------------- in a world

// A scene component that listens on both services.
class Listening : public engine::Component {
 public:
  // The counter lives outside the component because the test reads it after the component has been
  // destroyed.
  int* calls = nullptr;
  void OnLevelUnloading(const LevelUnloadingEvent&) { ++*calls; }
  void OnCamera(const DataManager::Value&) { ++*calls; }
};

// Each call builds a separate container with its own managers, so tests do not share subscriptions
// or published values.
std::shared_ptr<engine::di::Container> BuildServices() {
  engine::di::ContainerBuilder builder;
  EventsManagerInstaller().Install(builder);
  DataManagerInstaller().Install(builder);
  return builder.Build();
}

// The order of the members matters: registry and bus are resolved from container in their
// initializers, so container has to be declared before them.
class ServicesWorldTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { fundamentals::RegisterTypes(); }
  engine::World world;
  std::shared_ptr<engine::di::Container> container = BuildServices();
  std::shared_ptr<DataManager> registry = container->Resolve<DataManager>();
  std::shared_ptr<EventsManager> bus = container->Resolve<EventsManager>();
};

TEST_F(ServicesWorldTest, InstallersRegisterOneInstanceOfEachManager) {
  EXPECT_EQ(container->Resolve<DataManager>(), registry);
  EXPECT_EQ(container->Resolve<EventsManager>(), bus);
}

TEST_F(ServicesWorldTest, ProvidersPublishWhenTheirObjectIsInjected) {
  engine::GameObject* rig = engine::GameObject::Create("Rig");
  auto* camera = rig->AddComponent<engine::Camera>();
  auto* cameraProvider = rig->AddComponent<CameraProvider>();
  cameraProvider->_id = "Main Camera";
  cameraProvider->_object = camera;
  auto* transformProvider = rig->AddComponent<TransformProvider>();
  transformProvider->_id = "Anchor";
  transformProvider->_object = &rig->GetTransform();
  // Adding the providers and filling their fields publishes nothing; injection is what triggers
  // it. The fields must therefore be set before InjectGameObject runs.
  EXPECT_EQ(registry->GetData<engine::Camera>("Main Camera"), nullptr);

  container->InjectGameObject(*rig);
  EXPECT_EQ(registry->GetDataAs<engine::Camera>("Main Camera"), camera);
  EXPECT_EQ(registry->GetDataAs<engine::Transform>("Anchor"), &rig->GetTransform());
  // The camera was published under the same id but with Camera as the key type, so the Transform
  // key stays empty.
  EXPECT_EQ(registry->GetData<engine::Transform>("Main Camera"), nullptr);
}

TEST_F(ServicesWorldTest, NeitherServiceHandsOutOrCallsADestroyedObject) {
  int calls = 0;
  engine::Scene& level = world.CreateScene("Level");
  // Create is given no scene, so the level is made active first; the rig then belongs to it and
  // goes away when it is unloaded.
  world.SetActiveScene(level);
  engine::GameObject* rig = engine::GameObject::Create("Rig");
  auto* camera = rig->AddComponent<engine::Camera>();
  auto* listener = rig->AddComponent<Listening>();
  listener->calls = &calls;
  bus->Subscribe<LevelUnloadingEvent, &Listening::OnLevelUnloading>(listener);
  registry->SubscribeToDataUpdates<engine::Camera>("Main Camera",
                                                   DataManager::Handler::Bind<&Listening::OnCamera>(listener));
  // Calls the camera handler once. The bus has not fired yet, so this is the only call the test
  // expects in total.
  registry->SetData<engine::Camera>("Main Camera", camera);
  EXPECT_EQ(calls, 1);

  // The step after the unload comes before any lookup, so the checks below see the rig, its camera
  // and its listener as destroyed.
  world.UnloadScene(level);
  world.Step();
  EXPECT_FALSE(registry->GetData<engine::Camera>("Main Camera"));
  EXPECT_EQ(registry->GetDataAs<engine::Camera>("Main Camera"), nullptr);

  bus->Fire<LevelUnloadingEvent>();
  // Publishing needs no match between the object's type and the key type, so a plain Shared can
  // stand under the Camera key and trigger a notification.
  Shared replacement;
  registry->SetData<engine::Camera>("Main Camera", &replacement);
  EXPECT_EQ(calls, 1);
  // The counts are read after a fire and a publication, so they do not show whether the dead
  // entries went at destruction or at the next delivery.
  EXPECT_EQ(bus->SubscriberCount<LevelUnloadingEvent>(), 0u);
  EXPECT_EQ(registry->SubscriptionCount<engine::Camera>("Main Camera"), 0u);
}

// Follows a provider from JSON to registry. It stays outside the fixture because its world needs a
// temporary assets root, and so it has to call RegisterTypes itself.
TEST(DataProviderTest, AProviderFromADataFileFindsTheCameraOfTheObjectItNames) {
  fundamentals::RegisterTypes();
  const testing_support::TempFolder root("services-tests");
  std::filesystem::create_directories(root.path() / "Scenes");
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // loaded. The provider's "$ref" of 1 names the object with "id" 1, from which its camera is
  // taken.
  std::ofstream(root.path() / "Scenes" / "Cameras.json") << R"({"kind": "scene", "objects": [
    {"name": "Main Camera", "id": 1, "components": [
      {"$type": "Engine.Camera, Engine", "fieldOfView": 40, "farClipPlane": 300},
      {"$type": "Implementations.Fundamentals.CameraProvider, Fundamentals", "_id": "Main Camera",
       "_object": {"$ref": 1}}]}]})";

  engine::WorldSettings settings;
  settings.assetsRoot = root;
  engine::World world(settings);
  engine::DataFiles files(world);
  auto container = BuildServices();
  engine::Scene& scene = world.CreateScene("Cameras", "Scenes/Cameras");
  files.LoadSceneInto("Scenes/Cameras", scene);
  // Receives the objects of the batch and injects only those without a parent, so objects further
  // down depend on the call made for their root. Without this step the provider would not publish.
  world.CommitBatch([&](const std::vector<engine::GameObject*>& objects) {
    for (engine::GameObject* object : objects)
      if (!object->GetTransform().Parent()) container->InjectGameObject(*object);
  });

  auto* camera = container->Resolve<DataManager>()->GetDataAs<engine::Camera>("Main Camera");
  ASSERT_NE(camera, nullptr);
  // The published camera must be the very component on the loaded root object, not an equal copy.
  EXPECT_EQ(camera, scene.RootObjects().at(0)->GetComponent<engine::Camera>());
  EXPECT_FLOAT_EQ(camera->FieldOfView(), 40.0f);
  // The file gives no near plane, so this is the component's default, while 40 and 300 come from
  // the data.
  EXPECT_FLOAT_EQ(camera->NearClipPlane(), 0.3f);
  EXPECT_FLOAT_EQ(camera->FarClipPlane(), 300.0f);
}

}  // namespace
