// Discovering: building by delivery (progress per requirement, the site's receiver),
// the register of built objects with its save and restore, and the reactions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameplayTestSupport.h"
#include "fundamentals/attributes/ReferenceAttributes.h"
#include "fundamentals/behaviours/Behaviours.h"
#include "gameplay/discovering/DiscoverBehaviours.h"
#include "gameplay/discovering/DiscoverableController.h"

using namespace gameplay;
using namespace gameplay::testing;
using engine::GameObject;
using engine::Ref;

namespace {

class Discovering : public ::testing::Test {
 protected:
  Discovering() : folder("discovering"), level(std::make_unique<Level>(folder)) {}
  ~Discovering() override {
    level.reset();
  }

  // A construction site as a scene holds it: its container first, then the object
  // with its controller and receiver.
  struct Site {
    // Plain pointers to components that belong to the level's objects: a Site must not be used
    // after the level is reset.
    economy::MonoItemsContainer* container;
    DiscoverableObject* discoverable;
    DiscoverableController* controller;
    DiscoverableItemReceiver* receiver;
    int discoveries = 0;
  };
  std::unique_ptr<Site> MakeSite(const std::string& guid,
                                 std::vector<std::shared_ptr<economy::RequiredItemAttribute>> requirements,
                                 int capacity = 100) {
    // The result is dropped; the call is there so that the controller is in place before the site
    // is activated.
    level->Controller();
    auto site = std::make_unique<Site>();
    // The container's id is the guid plus "Items", and Describe below is given the same string.
    // The two must match for the site to find its container.
    site->container = &level->Container(guid + "Items", capacity);
    GameObject* object = level->Make(guid);
    site->discoverable = object->AddComponent<DiscoverableObject>();
    Level::Describe(*site->discoverable, guid, guid + "Items", std::move(requirements));
    site->controller = object->AddComponent<DiscoverableController>();
    site->controller->_discoverable = Ref<DiscoverableObject>(site->discoverable);
    site->receiver = object->AddComponent<DiscoverableItemReceiver>();
    site->receiver->_discoverableObject = Ref<DiscoverableObject>(site->discoverable);
    // The listener keeps the address of the Site itself. It stays valid when the unique_ptr is
    // returned, because the Site lives on the heap and only the pointer moves.
    Site* raw = site.get();
    // Subscribed before the object is activated, so a site that is built at the moment of enabling
    // is counted too.
    site->discoverable->OnDiscovered().Subscribe([raw](IDiscoverable&) { ++raw->discoveries; });
    level->Activate(*object);
    return site;
  }

  // A bare registered object.
  DiscoverableObject& Plain(const std::string& name, const std::string& guid) {
    level->Controller();
    GameObject* object = level->Make(name);
    auto* d = object->AddComponent<DiscoverableObject>();
    Level::Describe(*d, guid);
    level->Activate(*object);
    return *d;
  }

  // Stands for leaving the game and starting it again. The old level is destroyed before the new
  // one is created, so the two never use the save folder at the same time; the folder itself
  // stays, and with it the saves.
  void Restart() {
    level.reset();
    level = std::make_unique<Level>(folder);
  }

  // Declared before `level`, which is constructed from it and therefore has to be destroyed first.
  Folder folder;
  std::unique_ptr<Level> level;
};

TEST_F(Discovering, EachRequirementCountsUpToItsOwnAmountAndBothRequirementsStayIntact) {
  auto site = MakeSite("floor", {Requirement("Bricks", 4), Requirement("Wood", 2)});
  // The container tells the transfer ramp the first requirement; the site keeps both.
  auto onContainer = site->container->GetAttributes<ParametersTag, economy::RequiredItemAttribute>();
  ASSERT_EQ(onContainer.size(), 1u);
  EXPECT_EQ(onContainer[0]->Value()->Id(), "Bricks");
  auto own = site->discoverable->GetAttributes<ParametersTag, economy::RequiredItemAttribute>();
  ASSERT_EQ(own.size(), 2u);
  EXPECT_EQ(own[0]->Value()->Id(), "Bricks");
  EXPECT_EQ(own[1]->Value()->Id(), "Wood");
  EXPECT_TRUE(site->receiver->CheckReceivingPossibility("Bricks", 4));
  EXPECT_TRUE(site->receiver->CheckReceivingPossibility("Wood", 2));

  // Progress is measured over the sum of both requirements, 4 + 2 = 6, so two bricks make 2/6.
  site->container->AddItem("Bricks", 2, false);
  EXPECT_FLOAT_EQ(site->discoverable->DiscoveringProgress(), 2.0f / 6.0f);
  // Six bricks have now arrived, but they count only up to the four required: 4/6. Without that
  // cap the progress would be 6/6 and the floor would be built without wood.
  site->container->AddItem("Bricks", 4, true);  // two more than needed
  EXPECT_FLOAT_EQ(site->discoverable->DiscoveringProgress(), 4.0f / 6.0f);
  EXPECT_FALSE(site->discoverable->IsDiscovered()) << "a surplus of bricks must not stand in for wood";

  site->container->AddItem("Wood", 2, false);
  EXPECT_TRUE(site->discoverable->IsDiscovered());
  EXPECT_FLOAT_EQ(site->discoverable->DiscoveringProgress(), 1.0f);
  // The delivery has already built the site, so discovering it again must not raise the event a
  // second time.
  site->discoverable->Discover();
  EXPECT_EQ(site->discoveries, 1);
}

TEST_F(Discovering, ASiteWithoutRequirementsIsBuiltWhenItsControllerIsEnabled) {
  // With nothing to deliver, no item event could ever complete the site; the controller has to
  // notice this by itself when it is enabled.
  auto site = MakeSite("empty", {});
  EXPECT_TRUE(site->discoverable->IsDiscovered());
  EXPECT_EQ(site->discoveries, 1);
}

TEST_F(Discovering, TheReceiverAcceptsOnlyWhatIsStillMissingAndWhatTheContainerTakes) {
  auto site = MakeSite("floor", {Requirement("Bricks", 5)});
  // Needs five bricks but has room for three, so that the container's limit is reached before the
  // requirement's.
  auto small = MakeSite("small", {Requirement("Bricks", 5)}, 3);
  struct Case {
    std::string id;
    int amount;
    bool accepted;
  };
  auto check = [&](Site& s, const std::vector<Case>& cases, const char* stage) {
    for (const Case& c : cases)
      EXPECT_EQ(s.receiver->CheckReceivingPossibility(c.id, c.amount), c.accepted) << stage << ": " << c.id << " " << c.amount;
  };
  check(*site, {{"Wood", 1, false}, {"Bricks", 5, true}, {"Bricks", 6, false}}, "empty");
  site->container->AddItem("Bricks", 2, false);
  check(*site, {{"Bricks", 3, true}, {"Bricks", 4, false}}, "two held");
  // Reserves room for two bricks that are on their way. They count like held ones, leaving 5 - 2 -
  // 2 = 1 that may still be accepted; otherwise two carriers could bring the same missing bricks.
  ASSERT_FALSE(site->container->RequestReceiving("Bricks", 2).empty());
  check(*site, {{"Bricks", 1, true}, {"Bricks", 2, false}}, "two held, two coming");
  check(*small, {{"Bricks", 3, true}, {"Bricks", 4, false}}, "the container's capacity");
}

TEST_F(Discovering, BuiltIdsAreSavedAndRestoredAtRegistrationWithoutWritesAndWithOneSurfaceEvent) {
  int announced = 0;
  level->Controller().OnDiscovered.Subscribe([&](IDiscoverable&) { ++announced; });
  DiscoverableObject& a = Plain("A", "guid-a");
  DiscoverableObject& b = Plain("B", "guid-b");
  Plain("C", "guid-c");
  DiscoverableObject& anonymous = Plain("Anonymous", "");
  // Four objects were activated but three are counted. The fourth can still be discovered, yet the
  // three Discover calls below give only two announcements, two surface changes and two saved ids.
  EXPECT_EQ(level->Controller().RegisteredCount(), 3u);
  a.Discover();
  anonymous.Discover();
  b.Discover();
  EXPECT_EQ(announced, 2);
  EXPECT_EQ(level->surfaceChanges, 2);
  EXPECT_EQ(level->DiscoveredIds(),
            (std::vector<std::string>{"guid-a", "guid-b"}));
  // Kept as text, so that any write during the restore would show up as a difference.
  const std::string saved = level->SavedText();

  Restart();
  frame::LoadingBatch batch{std::make_shared<FramesOperation>(3)};
  // Loading has to be under way before the objects are made, since the test is about what is held
  // back during it. Forget lets the load run on while the test goes on.
  level->loading->Load(false, batch).Forget();
  ASSERT_TRUE(level->loading->IsLoading());
  int initialized = 0;
  level->Controller().OnInitialized.Subscribe([&] { ++initialized; });
  // The new level has a new controller, so the test must subscribe again; the count starts from
  // zero to show that restoring announces nothing.
  announced = 0;
  level->Controller().OnDiscovered.Subscribe([&](IDiscoverable&) { ++announced; });
  DiscoverableObject& a2 = Plain("A", "guid-a");
  DiscoverableObject& b2 = Plain("B", "guid-b");
  DiscoverableObject& c2 = Plain("C", "guid-c");
  // Checked without stepping a frame: the state is restored as the object registers, not at the
  // end of loading.
  EXPECT_TRUE(a2.IsDiscovered());
  EXPECT_TRUE(b2.IsDiscovered());
  EXPECT_FALSE(c2.IsDiscovered());
  EXPECT_EQ(level->SavedText(), saved);
  EXPECT_EQ(announced, 0);

  level->StepUntil([&] { return !level->loading->IsLoading(); });
  level->World().Step();
  // Two objects were restored, but the surface change waits until after loading, and one frame
  // later it has still not come.
  EXPECT_EQ(level->surfaceChanges, 0) << "one frame more after loading";
  EXPECT_FALSE(level->Controller().Initialized());
  level->StepUntil([&] { return level->Controller().Initialized(); }, 5);
  // One surface change covers both restored objects. The five further frames below make sure that
  // no second one follows.
  EXPECT_EQ(level->surfaceChanges, 1);
  level->World().StepFrames(5);
  EXPECT_EQ(initialized, 1);
  EXPECT_EQ(level->surfaceChanges, 1);

  // After the restore a new discovery works as usual: it is announced once and its id is added
  // behind the restored ones.
  c2.Discover();
  EXPECT_EQ(announced, 1);
  EXPECT_EQ(level->DiscoveredIds(),
            (std::vector<std::string>{"guid-a", "guid-b", "guid-c"}));
}

TEST_F(Discovering, NothingIsSavedOnceTheLevelIsUnloading) {
  DiscoverableObject& a = Plain("A", "guid-a");
  int announced = 0;
  level->Controller().OnDiscovered.Subscribe([&](IDiscoverable&) { ++announced; });
  // The order matters: the unload is announced, then the saves are deleted, and only then is
  // something discovered. A write at that point would bring the deleted file back.
  level->events->Fire<fundamentals::LevelUnloadingEvent>();
  level->saves->DeleteSaves<frame::GameplaySavesAlias>();
  a.Discover();
  // Listeners are still told; only the saving stops.
  EXPECT_EQ(announced, 1);
  EXPECT_FALSE(fs::exists(folder.path() / "GameplaySavesAlias.save")) << "the next level would start with this floor built";
}

TEST_F(Discovering, ReactionsFollowTheStateAtConstructionAndEveryLaterDiscovery) {
  // Two floors with walls and a roof: the first is restored from the save.
  level->saves->SaveKeyValue<frame::GameplaySavesAlias>("discoveredObjects", std::vector<std::string>{"built"});
  // Comes after the save is written, so that the controller finds "built" in it.
  level->Controller();
  GameObject* roof = level->Make("Roof");
  roof->SetActive(true);
  struct Floor {
    DiscoverableObject* discoverable;
    GameObject* walls;
  };
  auto makeFloor = [&](const std::string& guid, float height) {
    GameObject* object = level->Make(guid);
    object->GetTransform().SetPosition({0, height, 0});
    GameObject* walls = level->Make("Walls", &object->GetTransform());
    // Hidden at the start, so the walls can only become visible through the floor's reaction.
    walls->SetActive(false);
    GameObject* top = level->Make("Top", &object->GetTransform());
    top->GetTransform().SetLocalPosition({0, 3, 0});
    auto* d = object->AddComponent<DiscoverableObject>();
    Level::Describe(*d, guid);
    d->AddAttribute<PointsTag, fundamentals::TopPointAttribute>(
        nullptr, std::make_shared<fundamentals::TopPointAttribute>(Ref<engine::Transform>(&top->GetTransform())));
    auto* handler = object->AddComponent<DiscoverAttributeHandler>();
    handler->SetAttributable(Ref<fundamentals::IAttributable>(d));
    handler->_discoverReactions.push_back(
        std::make_shared<fundamentals::EnableBehaviour>(fundamentals::GameObjectList{Ref<GameObject>(walls)}));
    auto roofing = std::make_shared<AppendRoofToFloorBehaviour>();
    roofing->_discoverable = Ref<DiscoverableObject>(d);
    roofing->_roofTransform = Ref<engine::Transform>(&roof->GetTransform());
    roofing->_positionOffset = {0, 0.5f, 0};
    handler->_discoverReactions.push_back(roofing);
    // Activated last, when the id, the top point and the reactions are in place: a floor restored
    // as built runs its reactions during this call.
    level->Activate(*object);
    return Floor{d, walls};
  };
  Floor built = makeFloor("built", 0);
  Floor next = makeFloor("next", 3);
  EXPECT_TRUE(built.walls->ActiveSelf());
  EXPECT_FALSE(next.walls->ActiveSelf());
  // The built floor stands at 0, its top is 3 higher and the offset adds 0.5, which gives 3.5. The
  // second floor is not built yet and has not touched the roof, although it was created later.
  EXPECT_FLOAT_EQ(roof->GetTransform().Position().y, 3.5f);

  // The roof now moves to the second floor: 3 + 3 + 0.5 = 6.5.
  next.discoverable->Discover();
  EXPECT_TRUE(next.walls->ActiveSelf());
  EXPECT_FLOAT_EQ(roof->GetTransform().Position().y, 6.5f);
}

}  // namespace
