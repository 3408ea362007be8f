// The player's stations: the bricks heap, the money heap, the player's hand-over, the
// full-backpack label and the receiver attribute.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "GameplayTestSupport.h"
#include "economy/containers/ContainerAttributes.h"
#include "economy/interplay/InterplayBehaviour.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "gameplay/pickups/CollectableItemContainer.h"
#include "gameplay/stations/BricksHeap.h"
#include "gameplay/stations/CapacityReachingVisualizer.h"
#include "gameplay/stations/ItemReceiverAttribute.h"
#include "gameplay/stations/ItemsHeapContainer.h"
#include "gameplay/stations/PlayerItemProvidingBehaviour.h"

namespace {

using namespace gameplay;
using namespace gameplay::testing;
using engine::GameObject;
using engine::Ref;
using engine::Transform;
using engine::Vector3;

constexpr int kCollectorLayer = 8;

template <class C>
void AnchorAt(C& attributable, Transform& at, bool receiver) {
  // The template keyword is required because the type of attributable depends on C; without it the
  // compiler would read the < as a comparison. The flag picks the role of the transform: the point
  // where items arrive at a receiver, or the point where they leave a provider.
  if (receiver)
    attributable.template AddAttribute<DynamicsTag, economy::ItemReceiverTransformAttribute>(
        nullptr, std::make_shared<economy::ItemReceiverTransformAttribute>(Ref<Transform>(&at)));
  else
    attributable.template AddAttribute<DynamicsTag, economy::ItemProviderTransformAttribute>(
        nullptr, std::make_shared<economy::ItemProviderTransformAttribute>(Ref<Transform>(&at)));
}

// ---------------------------------------------------------------- BricksHeap

TEST(BricksHeapTest, AnswersEveryRequestWithANewGuidAndMakesTheItemsAtCompletion) {
  Folder folder("bricks-heap");
  Level level(folder);
  GameObject* object = level.Make("Heap");
  auto* heap = object->AddComponent<BricksHeap>();
  level.Activate(*object);
  std::vector<std::string> events;
  // Builds one handler per event kind. The label is captured by value, since the outer parameter
  // is gone by the time an event fires, while the list is captured by reference so that the three
  // handlers write into one sequence.
  auto log = [&](const char* what) {
    return [&events, what](const std::string& id, int amount) {
      events.push_back(std::string(what) + " " + id + " " + std::to_string(amount));
    };
  };
  heap->OnProvidingRequested().Subscribe(log("requested"));
  heap->OnItemProvided().Subscribe(log("provided"));
  heap->OnProvidingCanceled().Subscribe(log("canceled"));

  // The heap has no stock to run out of: a billion is as possible as one.
  EXPECT_TRUE(heap->CheckProvidingPossibility("Bricks", 1'000'000'000));
  const std::string first = heap->RequestProviding("Bricks", 1'000'000'000);
  // An item without a definition gets a request like any other; the difference shows when the
  // request is completed.
  const std::string second = heap->RequestProviding("Unknown", 3);
  EXPECT_NE(first, second);
  for (const std::string& id : {first, second}) {
    // The usual text form of a GUID: 32 digits and 4 hyphens make 36 characters, in lower case.
    // ASSERT stops the test before the indexing below could run past a shorter string.
    ASSERT_EQ(id.size(), 36u);
    for (std::size_t i : {8u, 13u, 18u, 23u}) EXPECT_EQ(id[i], '-');
    // The cast is needed because std::isupper is undefined for negative char values.
    EXPECT_TRUE(std::none_of(id.begin(), id.end(), [](char c) { return std::isupper(static_cast<unsigned char>(c)); }));
  }
  // Requests stay open side by side until they are completed or cancelled.
  EXPECT_EQ(heap->ProvidingRequests().size(), 2u);

  economy::ItemPtr bricks = heap->CompleteProviding(first);
  ASSERT_TRUE(bricks);
  EXPECT_EQ(bricks->ItemId(), "Bricks");
  EXPECT_EQ(bricks->Amount(), 1'000'000'000);
  economy::ItemPtr unknown = heap->CompleteProviding(second);
  ASSERT_TRUE(unknown);  // no definition: a stack without an item id
  EXPECT_FALSE(unknown->HasItemId());
  EXPECT_TRUE(heap->ProvidingRequests().empty());

  const std::string third = heap->RequestProviding("Bricks", 2);
  heap->CancelProviding(third);
  // Ids it does not hold: nothing, and no events.
  EXPECT_EQ(heap->CompleteProviding(first), nullptr);
  // An id is used up by its completion, so asking again for the first one above gives null just as
  // this unknown id does.
  EXPECT_EQ(heap->CompleteProviding("no-such-request"), nullptr);
  heap->CancelProviding(third);
  heap->CancelProviding("");
  // Comparing the whole list checks the order and also that the four calls on ids no longer held
  // raised nothing. The events carry the requested id, so the unknown item is reported as Unknown
  // 3 although its stack has no item id.
  EXPECT_EQ(events, (std::vector<std::string>{"requested Bricks 1000000000", "requested Unknown 3",
                                              "provided Bricks 1000000000", "provided Unknown 3", "requested Bricks 2",
                                              "canceled Bricks 2"}));
}

// ---------------------------------------------------------------- ItemsHeapContainer

class MoneyHeap : public ::testing::Test {
 protected:
  MoneyHeap() {
    engine::PhysicsWorld::Of(level.World()).SetGravity({0, 0, 0});  // no ground: the pickups stay where they land
    level.Controller();
  }

  // Makes a heap with its spawn points 2 units apart, at x = 0, 2, 4 and so on. Every heap gets
  // the same unique id, which is what lets a second one be recognised as the first restored. The
  // fields must be complete before Activate, because the heap starts to throw once it is active.
  ItemsHeapContainer& Heap(int total, int points, const std::string& item = "Bricks") {
    GameObject* object = level.Make("MoneyHeap");
    auto* heap = object->AddComponent<ItemsHeapContainer>();
    heap->_guid = "money-heap";
    heap->AddAttribute<ParametersTag, economy::UniqueIdAttribute>();  // and no progress attribute
    heap->_itemId = item;
    heap->_totalAmount = total;
    heap->_itemContainer = std::make_shared<ItemsHeapContainer::PickupContract>(
        fundamentals::ComponentReference<CollectableItemContainer>("Prefabs/Pickup"));
    for (int i = 0; i < points; ++i) {
      GameObject* point = GameObject::Create("Point", &object->GetTransform());
      point->GetTransform().SetLocalPosition({2.0f * i, 0.5f, 0});
      heap->_spawnPoints.emplace_back(&point->GetTransform());
    }
    level.Activate(*object);
    return *heap;
  }
  // Waits until the heap lists the expected number of pickups and none of them is null or still
  // dropping. The ASSERT leaves only this helper, not the calling test, so a test goes on after a
  // failure here.
  void Spawned(ItemsHeapContainer& heap, std::size_t count) {
    level.StepUntil([&] {
      const auto& pickups = heap.CollectableItemContainers();
      return pickups.size() == count &&
             std::none_of(pickups.begin(), pickups.end(), [](const auto& p) { return !p || p->IsDropping(); });
    });
    ASSERT_EQ(heap.CollectableItemContainers().size(), count);
  }
  // Reads the amounts in the order of the heap's list. It does not check for null, so call Spawned
  // first.
  std::vector<int> Amounts(ItemsHeapContainer& heap) {
    std::vector<int> out;
    for (const auto& pickup : heap.CollectableItemContainers()) out.push_back(pickup->Reward().Amount());
    return out;
  }
  // A receiver whose trigger covers every spawn point; it collects once it is there.
  economy::MonoItemsContainer& Collector(const Vector3& at) {
    economy::MonoItemsContainer& container = level.Container("Collector");
    GameObject& object = container.GetGameObject();
    object.SetLayer(kCollectorLayer);
    object.GetTransform().SetPosition(at);
    object.AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    auto* trigger = object.AddComponent<engine::SphereCollider>();
    trigger->SetIsTrigger(true);
    // From (2, 0, 0) the sphere reaches from x = -6 to x = 10, which takes in the spawn points at
    // 0, 2 and 4 but not a pickup placed at x = 20.
    trigger->SetRadius(8.0f);
    AnchorAt(container, object.GetTransform(), true);
    return container;
  }

  Folder folder{"money-heap"};
  Level level{folder};
};

TEST_F(MoneyHeap, TheTotalIsSplitByIntegerShareWithTheRemainderOnTheLastPickup) {
  const struct {
    int total, points;
    std::vector<int> amounts;
  } cases[] = {{10, 3, {3, 3, 4}}, {2, 3, {0, 0, 2}}, {9, 1, {9}}};
  // With integer division 10 over 3 gives 3, 3 and the remaining 4; 2 over 3 gives 0, 0 and 2.
  // Pickups worth nothing are still thrown, one for each spawn point.
  for (const auto& c : cases) {
    ItemsHeapContainer& heap = Heap(c.total, c.points);
    Spawned(heap, c.amounts.size());
    EXPECT_EQ(Amounts(heap), c.amounts) << c.total << " over " << c.points;
    // ItemsLeft counts pickups, not money: 3 for a total of 10 over 3 points.
    EXPECT_EQ(heap.ItemsLeft(), c.points);
    for (const auto& pickup : heap.CollectableItemContainers()) {
      EXPECT_EQ(pickup->Reward().ItemContainerId(), "");
      EXPECT_EQ(pickup->Reward().ItemDataId(), "Bricks");
    }
    // The next case uses the same unique id, so this heap must not stay around beside it.
    engine::Object::Destroy(&heap.GetGameObject());
  }
}

TEST_F(MoneyHeap, CollectingEveryPickupIncludingEmptyOnesDiscoversTheHeapOnceAndItPaysOnlyOnce) {
  // A total of 2 over 3 points gives the amounts 0, 0 and 2, so the heap can reach zero only if
  // the empty pickups count as well.
  ItemsHeapContainer& heap = Heap(2, 3);
  Spawned(heap, 3);
  EXPECT_FALSE(heap.IsDiscovered());
  int discoveries = 0;
  // Subscribed before a collector exists, so the discovery cannot be missed.
  heap.OnDiscovered().Subscribe([&](IDiscoverable&) { ++discoveries; });
  economy::MonoItemsContainer& collector = Collector({2, 0, 0});
  level.StepUntil([&] { return heap.IsDiscovered(); });
  // Further frames would show a second discovery or a late payment.
  level.World().StepFrames(10);
  EXPECT_EQ(discoveries, 1);
  EXPECT_EQ(heap.ItemsLeft(), 0);
  EXPECT_EQ(collector.GetItemAmount("Bricks"), 2);
  EXPECT_EQ(level.DiscoveredIds(), std::vector<std::string>{"money-heap"});

  // The next run restores it as discovered: nothing is thrown again.
  engine::Object::Destroy(&heap.GetGameObject());
  // The old collector goes too, so that nothing could collect a pickup thrown by mistake; the list
  // of the restored heap would then stay filled and fail the check.
  engine::Object::Destroy(&collector.GetGameObject());
  level.World().Step();
  ItemsHeapContainer& restored = Heap(2, 3);
  level.World().StepFrames(60);
  EXPECT_TRUE(restored.IsDiscovered());
  EXPECT_TRUE(restored.CollectableItemContainers().empty());
  EXPECT_EQ(restored.ItemsLeft(), 0);
}

// A pickup given back to its pool uncollected is taken out of the count: reused (as a
// floor reward, say) and collected, it no longer counts down this heap.
TEST_F(MoneyHeap, APickupReleasedUncollectedAndReusedElsewhereDoesNotCountForTheHeap) {
  // A total of 3 over 2 points gives 1 and 2. The pickup worth 1 is released, which leaves the one
  // worth 2 for the collector.
  ItemsHeapContainer& heap = Heap(3, 2);
  Spawned(heap, 2);
  Ref<CollectableItemContainer> released = heap.CollectableItemContainers()[0];
  released->Release();
  level.World().Step();

  // Taking the contract from the heap itself makes the request go to the same pool.
  auto contract = heap._itemContainer;
  engine::Task<Ref<CollectableItemContainer>> reuse = level.assets->GetAsset<CollectableItemContainer>(frame::ContractRef(contract));
  level.StepUntil([&] { return reuse.IsDone(); });
  // The rest of the test means something only if this is the very pickup the heap threw, so the
  // test stops here if it is not.
  ASSERT_EQ(reuse.Result().Get(), released.Get()) << "the pool hands the same pickup out again";
  auto* model = GameObject::Create("Model")->AddComponent<economy::ItemInstance>();
  // At x = 20 it lies beyond the collector's reach of x = 10, so the heap's own pickup is
  // collected first and this one after the collector has moved.
  released->GetTransform().SetPosition({20, 0.5f, 0});
  released->Initialize(*model, economy::ItemReward("", "Bricks", 5));
  released->Drop({20, 0.5f, 0});

  economy::MonoItemsContainer& collector = Collector({2, 0, 0});
  level.World().StepFrames(120);
  collector.GetTransform().SetPosition({20, 0, 0});
  level.World().StepFrames(120);
  EXPECT_EQ(collector.GetItemAmount("Bricks"), 2 + 5);  // both were collected
  // The count started at 2 and only the pickup worth 2 took it down by one. The released one never
  // does, so this heap stays undiscovered.
  EXPECT_EQ(heap.ItemsLeft(), 1);
  EXPECT_FALSE(heap.IsDiscovered());
}

TEST_F(MoneyHeap, MoneyWithoutAModelIsLoggedAndSuchAHeapIsNeverDiscovered) {
  // Must exist before the heap is made, or messages logged while it starts would be missed.
  engine::LogCapture log;
  ItemsHeapContainer& heap = Heap(6, 2, "Plain");
  level.World().StepFrames(30);
  // One message for each of the two spawn points. With no pickup to collect, the count stays at 2
  // and can never reach the zero that discovery needs.
  EXPECT_EQ(log.Count("Cannot present item instance!"), 2u);
  EXPECT_TRUE(heap.CollectableItemContainers().empty());
  EXPECT_EQ(heap.ItemsLeft(), 2);
}

// ---------------------------------------------------------------- PlayerItemProvidingBehaviour

// A receiver that may say no to the check, or say yes and then refuse the request.
class FussyReceiver : public economy::MonoItemsContainer, public virtual economy::IInterplayObject {
 public:
  // A listed id is refused before the base class is asked; other ids still go through the ordinary
  // capacity check.
  bool CheckReceivingPossibility(const std::string& id, int amount) override {
    return !refusedChecks.contains(id) && MonoItemsContainer::CheckReceivingPossibility(id, amount);
  }
  std::string RequestReceiving(const std::string& id, int amount) override {
    // An empty id is how a container says no to a request. As the check above ignores this set,
    // such an item passes the check and fails only here, after the provider has been asked.
    return refusedRequests.contains(id) ? std::string() : MonoItemsContainer::RequestReceiving(id, amount);
  }
  std::set<std::string> refusedChecks, refusedRequests;
};

// A heap that never runs dry is the provider, so whatever limits a transfer comes from the
// behaviour or the receiver. The fixture records what the heap is asked for, and when, which makes
// the transfers visible before their carriers arrive.
class PlayerHandOver : public ::testing::Test {
 protected:
  PlayerHandOver() {
    GameObject* object = level.Make("Heap");
    heap = object->AddComponent<BricksHeap>();
    AnchorAt(*heap, object->GetTransform(), false);
    level.Activate(*object);
    heap->OnProvidingRequested().Subscribe([this](const std::string& id, int amount) {
      requested.push_back(id + " " + std::to_string(amount));
      // Runs parallel to requested: entry i is the time of request i, from which the gaps between
      // transfers are measured.
      times.push_back(engine::Time::TimeSinceStart());
    });
    heap->OnProvidingCanceled().Subscribe([this](const std::string& id, int) { canceled.push_back(id); });
  }

  FussyReceiver& Receiver(const std::string& id, int capacity) {
    GameObject* object = GameObject::Create(id);
    // Away from the heap at the origin, so the carriers have a way to travel and requests stay
    // open for a while.
    object->GetTransform().SetPosition({3, 0, 0});
    auto* receiver = object->AddComponent<FussyReceiver>();
    receiver->AddAttribute<StaticsTag, fundamentals::IdAttribute>(nullptr, std::make_shared<fundamentals::IdAttribute>(id));
    receiver->AddAttribute<StaticsTag, frame::NoSaveAttribute>();
    // The capacity is also what scales the size of later transfers, so tests choose 100 for a
    // factor of one and 300 for a factor of three.
    receiver->AddAttribute<CharacteristicsTag, fundamentals::CapacityAttribute>(
        nullptr, std::make_shared<fundamentals::CapacityAttribute>(capacity, 0, capacity));
    AnchorAt(*receiver, object->GetTransform(), true);
    level.scope->Inject(*receiver);
    return *receiver;
  }
  // Items are offered in the order of the ids. The behaviour is handed to no object that would
  // drive it: the tests call Interplay and Break themselves.
  std::shared_ptr<PlayerItemProvidingBehaviour> Behaviour(std::vector<std::string> ids) {
    auto b = std::make_shared<PlayerItemProvidingBehaviour>();
    for (auto& id : ids) b->_itemsToTransmit.push_back(std::make_shared<economy::ItemAttribute>(id));
    // A straight line from (0, 0) to (10, 10), so the curve returns the number it is given and the
    // expected amounts can be worked out by hand.
    b->_stackSizeCurve = engine::Curve::Linear(0, 0, 10, 10);
    b->_container = std::make_shared<fundamentals::AddressableInstantiateContract<economy::TradeItemContainer>>(
        fundamentals::ComponentReference<economy::TradeItemContainer>("Prefabs/TradeItemContainer"));
    b->_provider = Ref<economy::IItemProvider>(heap);
    level.scope->Inject(*b);
    return b;
  }
  void Settle(economy::IItemsContainer& receiver) {
    // Waits until neither side has an open request, that is, until the goods on their way have
    // arrived or been cancelled. Only then are the receiver's amounts final.
    level.StepUntil([&] { return heap->ProvidingRequests().empty() && receiver.ReceivingRequests().empty(); });
  }

  Folder folder{"hand-over"};
  Level level{folder};
  BricksHeap* heap;
  std::vector<std::string> requested, canceled;
  std::vector<float> times;
};

// One transfer per transmit delay, however often the controller calls; from the third
// on the curve sets the amount, scaled by the receiver's capacity (300: three times).
TEST_F(PlayerHandOver, OneTransferPerDelayRampingWithTheReceiversCapacity) {
  FussyReceiver& floor = Receiver("Floor", 300);
  auto b = Behaviour({"Bricks"});
  // The loop ends with the fourth request; 36 frames of 1/60 s are 0.6 s, enough for four
  // transfers at a delay of 0.1 s, and they keep a stalled behaviour from looping forever.
  for (int frame = 0; frame < 36 && requested.size() < 4; ++frame) {
    b->Interplay(floor);
    b->Interplay(floor);  // the same frame: nothing more
    level.World().Step();
  }
  Settle(floor);
  // The first two transfers carry 1. The third comes after two transfers and carries 2 * 3 = 6,
  // the fourth 3 * 3 = 9, which makes 17 in total.
  EXPECT_EQ(requested, (std::vector<std::string>{"Bricks 1", "Bricks 1", "Bricks 6", "Bricks 9"}));
  // Only a lower bound is checked, because a transfer waits for the next frame after its delay has
  // run out. The small allowance is for float rounding.
  for (std::size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], 0.1f - 1e-4f) << i;
  EXPECT_EQ(floor.GetItemAmount("Bricks"), 17);
  EXPECT_EQ(b->_lastReceiverId, "Floor");
  // Leaving the receiver resets the ramp, so a later visit starts with single items again.
  b->Break(floor);
  EXPECT_EQ(b->_transactionsAmount["Bricks"], 0);
  EXPECT_EQ(b->_lastReceiverId, "");
}

// Both sides are asked first: a receiver that does not want the first item costs no
// request and the next item goes in the same call. One that says yes and then refuses
// the request has the provider's request cancelled, nothing lands, and it counts as a
// refusal of that item.
TEST_F(PlayerHandOver, AReceiverIsAskedFirstAndARefusedRequestCancelsTheOtherSide) {
  FussyReceiver& floor = Receiver("Floor", 100);
  auto b = Behaviour({"Bricks", "Wood"});
  floor.refusedChecks = {"Bricks"};
  // A call made before the delay is over would do nothing, so the test waits until the behaviour
  // is ready.
  level.StepUntil([&] { return b->IsDue(); });
  b->Interplay(floor);
  Settle(floor);
  EXPECT_EQ(requested, std::vector<std::string>{"Wood 1"});
  EXPECT_EQ(floor.GetItemAmount("Wood"), 1);

  // Moves the refusal from the check to the request, so this time the provider has already made
  // its reservation when the receiver says no.
  floor.refusedChecks.clear();
  floor.refusedRequests = {"Bricks"};
  // Any value above zero would do: it only has to be seen going back to 0.
  b->_transactionsAmount["Bricks"] = 5;  // the remembered receiver's refusal resets it
  level.StepUntil([&] { return b->IsDue(); });
  b->Interplay(floor);
  // Checked before any step, so the provider's request has to be cancelled inside the same
  // Interplay call.
  EXPECT_EQ(canceled, std::vector<std::string>{"Bricks"});
  EXPECT_EQ(b->_transactionsAmount["Bricks"], 0);
  Settle(floor);
  EXPECT_EQ(floor.GetItemAmount("Bricks"), 0);
  // One Wood from the first call and one from this call, which went on to it after Bricks was
  // refused.
  EXPECT_EQ(floor.GetItemAmount("Wood"), 2) << "the refused item gave way to the next";
  EXPECT_TRUE(heap->ProvidingRequests().empty());

  b->Interplay(*GameObject::Create("Space")->AddComponent<economy::GameObjectSpace>());  // no receiver: ignored
  // Wood from the first call, then Bricks and Wood from the second; the object that cannot receive
  // adds none.
  EXPECT_EQ(requested.size(), 3u);
}

TEST_F(PlayerHandOver, TheAnimatorTriggerFiresAsEachCarrierTakesOff) {
  FussyReceiver& floor = Receiver("Floor", 100);
  auto b = Behaviour({"Bricks"});
  auto* animator = GameObject::Create("Player")->AddComponent<engine::Animator>();
  b->_animator = Ref<engine::Animator>(animator);
  b->_animationKey = "Give";
  level.StepUntil([&] { return b->IsDue(); });
  b->Interplay(floor);
  // The request is already made at this point, but the trigger waits for the carrier, so the
  // animation does not run ahead of the goods.
  EXPECT_EQ(animator->TriggerCount("Give"), 0) << "the carrier is still on its way";
  Settle(floor);
  EXPECT_EQ(animator->TriggerCount("Give"), 1);
}

// ---------------------------------------------------------------- CapacityReachingVisualizer

class FullLabel : public ::testing::Test {
 protected:
  FullLabel() {
    // Not a component but a plain object owned by the fixture, so the references to it below hold
    // only while the fixture lives.
    backpack = std::make_unique<economy::ScriptableItemsContainer>();
    backpack->AddAttribute<StaticsTag, fundamentals::IdAttribute>(nullptr,
                                                                 std::make_shared<fundamentals::IdAttribute>("Backpack"));
    backpack->AddAttribute<StaticsTag, frame::NoSaveAttribute>();
    backpack->AddAttribute<CharacteristicsTag, fundamentals::CapacityAttribute>(
        nullptr, std::make_shared<fundamentals::CapacityAttribute>(5, 0, 5));
    auto restriction = std::make_shared<economy::CapacityRestrictionAttribute>();
    // The restriction points back at the container it sits on: the backpack's own content is
    // measured against its capacity of 5.
    restriction->_container = Ref<economy::IItemsContainer>(backpack.get());
    backpack->AddAttribute<StaticsTag, economy::CapacityRestrictionAttribute>(nullptr, restriction);
    level.scope->Inject(*backpack);

    GameObject* player = level.Make("Player");
    head = &GameObject::Create("Head", &player->GetTransform())->GetTransform();
    visualizer = player->AddComponent<CapacityReachingVisualizer>();
    // The visualizer watches the container from outside. The tests never call it; they make the
    // backpack refuse and look for labels under the head.
    visualizer->_itemsContainer = Ref<economy::IItemsContainer>(backpack.get());
    visualizer->_labelContract = std::make_shared<CapacityReachingVisualizer::LabelContract>(
        fundamentals::ComponentReference<fundamentals::GameObjectInstance>("Prefabs/CapacityLabel"), Ref<Transform>(head));
    // A label stays for one second, longer than the half second that must pass between refusals,
    // so both times can be told apart in the tests.
    visualizer->_releaseTime = 1;
    visualizer->_itemId = "Bricks";
    level.Activate(*player);
    level.World().StepSeconds(1);  // past the first half second
  }
  // Labels on show, under the head.
  int Labels() const {
    // Inactive children are left out, so a label that was released but still hangs under the head
    // does not count as shown.
    int shown = 0;
    for (int i = 0; i < head->ChildCount(); ++i)
      if (head->GetChild(i)->GetGameObject().ActiveInHierarchy()) ++shown;
    return shown;
  }
  // Also checks that the request really was refused, since an accepted one would return an id and
  // change the backpack's content.
  void Refuse(const std::string& id = "Bricks") { EXPECT_EQ(backpack->RequestReceiving(id, 1), ""); }
  void Wait(double seconds) { level.World().StepSeconds(seconds); }

  Folder folder{"full-label"};
  Level level{folder};
  std::unique_ptr<economy::ScriptableItemsContainer> backpack;
  Transform* head;
  CapacityReachingVisualizer* visualizer;
};

// Full counts the pending receipts; a refusal within half a second of the last shows
// nothing and starts the half second again; other items are not watched.
TEST_F(FullLabel, AFullBackpackShowsOneLabelPerQuietHalfSecondForTheWatchedItem) {
  backpack->AddItem("Bricks", 3, false);
  // The request is left open on purpose: 3 Bricks and 2 reserved Wood fill the capacity of 5
  // although only 3 items are inside.
  const std::string pending = backpack->RequestReceiving("Wood", 2);
  ASSERT_FALSE(pending.empty());
  // Time 0 for the steps below: the label comes now and is due to go at 1.0 s.
  Refuse();
  Wait(0.2);
  EXPECT_EQ(Labels(), 1);
  Transform* label = head->GetChild(0);
  EXPECT_EQ(label->LocalPosition(), engine::math::Zero);

  Refuse();  // 0.2 s after the last
  Wait(0.4);
  // At 0.6 s. Had the refusal at 0.2 s not restarted the half second, 0.6 s would have passed
  // since the first and a second label would appear.
  Refuse();  // 0.4 s after the last
  Wait(0.3);
  Refuse("Wood");  // not watched: does not restart the half second
  Wait(0.15);
  // At 1.05 s the first label has just expired, so a second one raised by the refusals in between
  // would be seen here.
  EXPECT_EQ(Labels(), 0) << "the first one went after its second; no second one";
  Wait(0.15);
  // At 1.2 s. The Wood refusal at 0.9 s lies only 0.3 s back, so the label appears only because
  // that one did not count.
  Refuse();  // 0.6 s after the last of its item
  Wait(0.2);
  EXPECT_EQ(Labels(), 1);
  // At 2.4 s, past the end of the second label at 2.2 s.
  Wait(1);
  EXPECT_EQ(Labels(), 0);
}

TEST_F(FullLabel, ARefusalWithRoomLeftShowsNothing) {
  backpack->AddItem("Bricks", 3, false);
  // 3 + 4 = 7 exceeds the capacity of 5, so the request fails, but with 3 of 5 places taken the
  // backpack is not full.
  EXPECT_EQ(backpack->RequestReceiving("Bricks", 4), "");  // too many, yet not full
  Wait(0.5);
  EXPECT_EQ(Labels(), 0);
}

// The player outlives the level: its label goes at the unload, and the next level
// still gets labels that stay their time.
TEST_F(FullLabel, ALevelChangeTakesTheLabelAwayAndLaterOnesStillShowTheirTime) {
  backpack->AddItem("Bricks", 5, false);
  Refuse();
  Wait(0.2);
  EXPECT_EQ(Labels(), 1);
  // Only the event is fired and no scene is unloaded, so the label has to go because of the event
  // and not because its parent was destroyed.
  level.events->Fire(fundamentals::LevelUnloadingEvent());
  level.World().Step();
  EXPECT_EQ(Labels(), 0);
  // Lets the half second since the last refusal run out, or the next one would show nothing.
  Wait(1);
  Refuse();
  // Half way through the label's second it must still be there; at 1.5 s it must be gone.
  Wait(0.5);
  EXPECT_EQ(Labels(), 1);
  Wait(1);
  EXPECT_EQ(Labels(), 0);
}

// ---------------------------------------------------------------- ItemReceiverAttribute

TEST(ItemReceiverAttributeTest, HoldsAReceiverAndTellsOnlyOfChanges) {
  Folder folder("receiver-attribute");
  Level level(folder);
  economy::MonoItemsContainer& a = level.Container("A");
  economy::MonoItemsContainer& b = level.Container("B");
  ItemReceiverAttribute attribute;
  int changes = 0;
  attribute.OnValueChanged.Subscribe([&](const Ref<economy::IItemReceiver>&) { ++changes; });
  attribute.SetValue(Ref<economy::IItemReceiver>(&a));
  // Setting the same receiver again raises no event, so the count stays at 1.
  attribute.SetValue(Ref<economy::IItemReceiver>(&a));
  EXPECT_EQ(changes, 1);
  ItemReceiverAttribute other{Ref<economy::IItemReceiver>(&b)};
  // Takes over the value of the other attribute and reports it like a normal change, since b
  // differs from a.
  attribute.UpdateInstance(&other);
  EXPECT_EQ(attribute.Value().Get(), &b);
  EXPECT_EQ(changes, 2);
  // Equality goes by the receiver held: the copy is an object of its own and still equal.
  EXPECT_EQ(attribute.CopyInstance()->Equals(&attribute), true);
  // The cast is needed because CopyInstance returns a pointer to a base type, through which the
  // receiver cannot be read.
  EXPECT_EQ(std::static_pointer_cast<ItemReceiverAttribute>(attribute.CopyInstance())->Value().Get(), &b);
  EXPECT_FALSE(attribute.Equals(nullptr));
}

}  // namespace
