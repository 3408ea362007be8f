// Item containers, the two-sided transfer protocol, reservations and restrictions.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "EconomyTestSupport.h"
#include "economy/containers/SimpleItemProviders.h"
#include "engine/core/Log.h"
#include "engine/di/RegisterClass.h"
#include "frame/saves/NoSaveAttribute.h"

using namespace economy;
using namespace economy::testing;

namespace {

// A category derived from a listed one: it must not match the list.
class ScrapTypeAttribute : public ResourceTypeAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(ScrapTypeAttribute)

 public:
  // Returns this class and not the base, since the category lists compare exact classes and a copy
  // made as ResourceTypeAttribute would match them.
  std::shared_ptr<fundamentals::IAttribute> CopyInstance() const override {
    return std::make_shared<ScrapTypeAttribute>();
  }
};

// Serves both the denying and the allowing restriction, as each keeps its list in a member called
// `_itemTypes`.
template <class R>
std::shared_ptr<R> TypesRestriction(std::vector<ItemTypeClass> types) {
  auto r = std::make_shared<R>();
  r->_itemTypes = std::move(types);
  return r;
}

// Stores only the id; the container is looked up when a check runs. That lets a container be
// created with a restriction naming itself, as in Mono("Bag", {CapacityOf("Bag")}).
std::shared_ptr<CapacityRestrictionAltAttribute> CapacityOf(const std::string& id) {
  auto r = std::make_shared<CapacityRestrictionAltAttribute>();
  r->_itemsContainerId = id;
  return r;
}

// Records "<container>.<event>(<id>,<amount>)".
struct Journal {
  std::vector<std::string> lines;
  // Subscribes to all eight item events, so lines appear in the order they were raised, also
  // across several containers watched by one journal. The handlers keep a pointer to this journal
  // and are not unsubscribed here, so it must stay in place for as long as a watched container may
  // raise events.
  void Watch(IItemsContainer& c, const std::string& name) {
    auto on = [this, name](ItemEvent& event, const std::string& what) {
      // The two names are captured by value because the handler is called long after this function
      // has returned.
      event.Subscribe([this, name, what](const std::string& id, int amount) {
        lines.push_back(name + "." + what + "(" + id + "," + std::to_string(amount) + ")");
      });
    };
    on(c.OnProvidingRequested(), "ProvidingRequested");
    on(c.OnProvidingCanceled(), "ProvidingCanceled");
    on(c.OnItemProvided(), "ItemProvided");
    on(c.OnReceivingRequested(), "ReceivingRequested");
    on(c.OnReceivingCanceled(), "ReceivingCanceled");
    on(c.OnItemReceived(), "ItemReceived");
    on(c.OnItemAdded(), "ItemAdded");
    on(c.OnItemRemoved(), "ItemRemoved");
  }
};

// Gives each test its own data folder, definitions and session, so nothing saved or registered by
// one test reaches another. Tests reach the session through S().
class ContainersTest : public ::testing::Test {
 protected:
  ContainersTest() : folder_("containers") {
    engine::TypeRegistry::Register<ScrapTypeAttribute>("Tests.Economy.ScrapTypeAttribute, EconomyTests");
    scrap_ = MakeDefinition("Scrap", std::make_shared<ScrapTypeAttribute>());
    // The config only refers to the definition, which scrap_ owns. This has to come before the
    // session is built from the config: otherwise "Scrap" would be an unknown id, which gives the
    // same results in the category test and would hide a wrong match on the base class.
    defs.config->_itemsDatas.emplace_back(scrap_.get());
    session_ = std::make_unique<Session>(folder_, defs);
  }
  ~ContainersTest() override {
    // Disposes of the scope through ~Session while the definitions and the folder it was built on
    // still exist.
    session_.reset();
  }
  Session& S() { return *session_; }

  DataFolder folder_;
  Definitions defs;
  std::unique_ptr<ItemData> scrap_;
  std::unique_ptr<Session> session_;
};

// A request reserves stock without moving it: of 5 bricks with 3 requested, 2 are free.
// ContainsItem with an amount and the possibility check see the free 2, while GetItemAmount still
// reports the whole 5.
TEST_F(ContainersTest, PendingProvidingRequestsReserveStockOfTheirItemIdOnly) {
  auto& heap = S().Mono("Heap");
  heap.AddItem("Bricks", 5, true);
  heap.AddItem("Money", 1, true);
  const std::string request = heap.RequestProviding("Bricks", 3);
  ASSERT_FALSE(request.empty());
  EXPECT_EQ(request.size(), 36u);

  EXPECT_TRUE(heap.ContainsItem("Bricks", 2));
  EXPECT_FALSE(heap.ContainsItem("Bricks", 3));
  EXPECT_FALSE(heap.CheckProvidingPossibility("Bricks", 3));
  // A refused request is reported by an empty id, not by an exception.
  EXPECT_TRUE(heap.RequestProviding("Bricks", 3).empty());
  EXPECT_TRUE(heap.ContainsItem("Money", 1));
  EXPECT_EQ(heap.GetItemAmount("Bricks"), 5);

  // Watching starts only now, so the earlier additions and the request are not in the journal and
  // it must stay empty.
  Journal journal;
  journal.Watch(heap, "heap");
  heap.RemoveItem("Bricks", 3);  // reserved: refused silently
  EXPECT_EQ(heap.GetItemAmount("Bricks"), 5);
  EXPECT_TRUE(journal.lines.empty());

  // Completion takes the reserved 3 out of the 5 and hands them over as a separate stack with its
  // own unique id, while the remaining 2 stay in the stored one.
  ItemPtr handed = heap.CompleteProviding(request);
  ASSERT_NE(handed, nullptr);
  EXPECT_EQ(handed->ItemId(), "Bricks");
  EXPECT_EQ(handed->Amount(), 3);
  EXPECT_NE(handed->UniqueId(), heap.GetItem("Bricks")->UniqueId());
  EXPECT_EQ(heap.GetItemAmount("Bricks"), 2);
  EXPECT_EQ(heap.CompleteProviding(request), nullptr);  // no longer pending
  // Read back from the save store and not from the container, which proves that the completion was
  // written.
  EXPECT_EQ(S().Stored("Heap"), (std::map<std::string, int>{{"Bricks", 2}, {"Money", 1}}));

  // Emptied stacks stay.
  heap.RemoveItem("Bricks", 2);
  EXPECT_TRUE(heap.ContainsItem("Bricks"));
  EXPECT_FALSE(heap.ContainsItem("Bricks", 1));
  EXPECT_EQ(heap.Items().size(), 2u);
}

// The journal checks the order of events across both containers, while `look` notes at three of
// them what is already saved and whether the receiving request is still pending.
TEST_F(ContainersTest, ACompletedTransferRaisesItsEventsInOrderEachAfterItsSave) {
  auto& heap = S().Mono("Heap");
  auto& backpack = S().Mono("Backpack", {CapacityOf("Backpack")}, 10);
  heap.AddItem("Bricks", 6, true);
  Journal journal;
  journal.Watch(heap, "heap");
  journal.Watch(backpack, "backpack");

  // Declared ahead of the handlers, which capture it by reference; it gets its value when the
  // request is made further down.
  std::string receiving;
  std::vector<std::string> inside;
  auto look = [&](const std::string& what) {
    // The flag prints as 0 or 1. Indexing the returned map gives 0 for an item that is not stored
    // yet, which is how the first line comes to say backpack=0.
    inside.push_back(what + ": pending=" + std::to_string(backpack.ReceivingRequests().contains(receiving)) +
                     " heap=" + std::to_string(S().Stored("Heap")["Bricks"]) +
                     " backpack=" + std::to_string(S().Stored("Backpack")["Bricks"]));
  };
  heap.OnItemRemoved().Subscribe([&](const std::string&, int) { look("heap.ItemRemoved"); });
  backpack.OnItemAdded().Subscribe([&](const std::string&, int) { look("backpack.ItemAdded"); });
  backpack.OnItemReceived().Subscribe([&](const std::string&, int) { look("backpack.ItemReceived"); });

  const std::string providing = heap.RequestProviding("Bricks", 4);
  receiving = backpack.RequestReceiving("Bricks", 4);
  ASSERT_FALSE(receiving.empty());
  EXPECT_FALSE(backpack.CheckReceivingPossibility("Bricks", 7));  // 4 of 10 reserved
  // The argument is evaluated first, so the heap saves and raises both its events before the
  // backpack changes. In between the 4 bricks are in neither container: 6 - 4 = 2 on one side, 0
  // on the other.
  backpack.CompleteReceiving(receiving, heap.CompleteProviding(providing));

  EXPECT_EQ(journal.lines, (std::vector<std::string>{
                               "heap.ProvidingRequested(Bricks,4)", "backpack.ReceivingRequested(Bricks,4)",
                               "heap.ItemRemoved(Bricks,4)", "heap.ItemProvided(Bricks,4)",
                               "backpack.ItemAdded(Bricks,4)", "backpack.ItemReceived(Bricks,4)"}));
  // pending=1 on each line shows that the receiving request is dropped only after ItemReceived, so
  // handlers can still look it up.
  EXPECT_EQ(inside, (std::vector<std::string>{"heap.ItemRemoved: pending=1 heap=2 backpack=0",
                                              "backpack.ItemAdded: pending=1 heap=2 backpack=4",
                                              "backpack.ItemReceived: pending=1 heap=2 backpack=4"}));
  EXPECT_TRUE(backpack.ReceivingRequests().empty());

  // A second delivery merges into the stored stack, which keeps its identity.
  ItemPtr stored = backpack.GetItem("Bricks");
  const std::string again = backpack.RequestReceiving("Bricks", 2);
  backpack.CompleteReceiving(again, std::make_shared<Item>(defs.bricks.get(), 2));
  EXPECT_EQ(backpack.GetItem("Bricks"), stored);
  EXPECT_EQ(stored->Amount(), 6);
  // A stack of an absent id is stored as it is.
  auto coins = std::make_shared<Item>(defs.money.get(), 1);
  backpack.CompleteReceiving(backpack.RequestReceiving("Money", 1), coins);
  EXPECT_EQ(backpack.GetItem("Money"), coins);
}

// One container plays both sides here, which shows that a providing and a receiving request are
// tracked and cancelled separately.
TEST_F(ContainersTest, CancellingRaisesOnTheOwningSideOnlyAndForgetsTheRequest) {
  auto& heap = S().Mono("Heap");
  heap.AddItem("Bricks", 3, true);
  Journal journal;
  journal.Watch(heap, "heap");
  const std::string p = heap.RequestProviding("Bricks", 3);
  const std::string r = heap.RequestReceiving("Bricks", 1);
  heap.CancelProviding(p);
  heap.CancelReceiving(r);
  // A spent id and an empty one are both ignored, so callers may cancel twice or pass on the
  // result of a refused request.
  heap.CancelProviding(p);
  heap.CancelReceiving("");
  EXPECT_EQ(journal.lines,
            (std::vector<std::string>{"heap.ProvidingRequested(Bricks,3)", "heap.ReceivingRequested(Bricks,1)",
                                      "heap.ProvidingCanceled(Bricks,3)", "heap.ReceivingCanceled(Bricks,1)"}));
  // The cancelled request gave its reservation back: all 3 bricks are free again.
  EXPECT_TRUE(heap.ContainsItem("Bricks", 3));
}

TEST_F(ContainersTest, CapacityCountsEveryStackAndPendingReceivingRequestAgainstTheMaximum) {
  auto& bag = S().Mono("Bag", {CapacityOf("Bag")}, 10);
  bag.AddItem("Bricks", 4, true);
  bag.AddItem("Money", 3, true);
  // Never completed, so these 2 stay reserved for the rest of the bag's checks: 4 + 3 + 2 = 9 of
  // 10, which leaves room for 1.
  ASSERT_FALSE(bag.RequestReceiving("Gems", 2).empty());
  EXPECT_TRUE(bag.CheckReceivingPossibility("Bricks", 1));
  EXPECT_FALSE(bag.CheckReceivingPossibility("Bricks", 2));

  // Only the maximum counts; above it the room is 0.
  auto capacity = bag.GetAttribute<CharacteristicsTag, fundamentals::CapacityAttribute>();
  capacity->SetValue(0);
  EXPECT_TRUE(bag.CheckReceivingPossibility("Bricks", 1));
  // The arguments are value, minimum and maximum. With a maximum of 5 and 9 already counted the
  // plain difference is -4; taken as 0, it refuses 1 but still lets an amount of 0 through.
  fundamentals::CapacityAttribute lowered(5, 0, 5);
  capacity->SetInstance(&lowered);
  EXPECT_FALSE(bag.CheckReceivingPossibility("Bricks", 1));
  EXPECT_TRUE(bag.CheckReceivingPossibility("Bricks", 0));
  EXPECT_TRUE(bag.CheckReceivingPossibility("", 100));  // an empty id never reaches the restrictions

  // Restricted AddItem is refused silently; ignoring restrictions adds anyway.
  Journal journal;
  journal.Watch(bag, "bag");
  bag.AddItem("Bricks", 1, false);
  EXPECT_TRUE(journal.lines.empty());
  bag.AddItem("Bricks", 20, true);
  // 4 held plus 20 forced in, far past the maximum; the refused 1 is not among them.
  EXPECT_EQ(bag.GetItemAmount("Bricks"), 24);

  // Sums are taken wide: two full stacks do not wrap into free room.
  auto& vault = S().Mono("Vault", {CapacityOf("Vault")}, std::numeric_limits<int>::max());
  vault.AddItem("Bricks", std::numeric_limits<int>::max(), true);
  vault.AddItem("Money", std::numeric_limits<int>::max(), true);
  // Added as 32-bit ints the two stacks would typically wrap to -2, and the full vault would seem
  // to have room for the gem.
  EXPECT_TRUE(vault.RequestReceiving("Gems", 1).empty());
}

TEST_F(ContainersTest, CapacityRestrictionsWithoutTheirContainerRefuse) {
  engine::LogCapture log;
  // The alternative form looks its container up at every check until it exists.
  auto alt = CapacityOf("Later");
  auto& early = S().Mono("Early", {alt});
  EXPECT_FALSE(early.CheckReceivingPossibility("Bricks", 1));
  EXPECT_FALSE(early.CheckReceivingPossibility("Bricks", 1));
  // One message for each of the two checks: a failed lookup is not remembered, which is what lets
  // the container be found once it exists.
  EXPECT_EQ(log.Count("Requested item container doesn't exist!"), 2u);
  S().Mono("Later", {}, 3);
  EXPECT_TRUE(early.CheckReceivingPossibility("Bricks", 3));
  EXPECT_FALSE(early.CheckReceivingPossibility("Bricks", 4));
  // Its copy carries the id and the found container.
  auto copy = std::dynamic_pointer_cast<CapacityRestrictionAltAttribute>(alt->CopyInstance());
  EXPECT_EQ(copy->_itemsContainerId, "Later");
  EXPECT_TRUE(copy->CheckRestrictionPassing("Bricks", 3));

  // The direct form with no container, and a container without a capacity.
  auto direct = std::make_shared<CapacityRestrictionAttribute>();
  // Even an amount of 0 is refused: a missing container is a refusal in itself and is not treated
  // as room of 0.
  EXPECT_FALSE(direct->CheckRestrictionPassing("Bricks", 0));
  // Without a capacity argument Describe adds no CapacityAttribute, so the restriction has a
  // container but no maximum to compare with.
  auto& uncapped = S().Mono("Uncapped");
  direct->_container = engine::Ref<IItemsContainer>(&uncapped);
  EXPECT_FALSE(direct->CheckRestrictionPassing("Bricks", 1));
  auto& capped = S().Mono("Capped", {}, 2);
  direct->_container = engine::Ref<IItemsContainer>(&capped);
  EXPECT_TRUE(direct->CheckRestrictionPassing("Bricks", 2));
  EXPECT_FALSE(std::dynamic_pointer_cast<CapacityRestrictionAttribute>(direct->CopyInstance())->_container);
}

// Runs the same one-entry list through a denying and an allowing restriction, then checks how the
// lists are copied, compared and read from JSON.
TEST_F(ContainersTest, CategoryListsMatchTheExactClassOfTheDefinitionsCategory) {
  const std::vector<ItemTypeClass> resources{ItemTypeClass::Of<ResourceTypeAttribute>()};
  auto& denying = S().Mono("Denying", {TypesRestriction<IncomatibleItemsTypesRestriction>(resources)});
  auto& allowing = S().Mono("Allowing", {TypesRestriction<RestricktedItemTypesRestriction>(resources)});
  struct Case {
    const char* id;
    bool denyList;
    bool allowList;
  };
  // Bricks is the only id whose category is exactly the listed class. A currency, no category, no
  // definition and a derived category all count as no match, so the denying list passes them and
  // the allowing list refuses them.
  for (const Case& c : {Case{"Bricks", false, true}, Case{"Money", true, false}, Case{"Gems", true, false},
                        Case{"Unknown", true, false}, Case{"Scrap", true, false}}) {
    EXPECT_EQ(denying.CheckReceivingPossibility(c.id, 1), c.denyList) << c.id;
    EXPECT_EQ(allowing.CheckReceivingPossibility(c.id, 1), c.allowList) << c.id;
  }

  auto copy = denying.GetAttribute<StaticsTag, IncomatibleItemsTypesRestriction>()->CopyInstance();
  auto typed = std::dynamic_pointer_cast<IncomatibleItemsTypesRestriction>(copy);
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->_itemTypes, resources);
  EXPECT_TRUE(copy->Equals(typed.get()));
  // Both restrictions hold the same list, so only their class can make them unequal.
  EXPECT_FALSE(copy->Equals(allowing.GetAttribute<StaticsTag, RestricktedItemTypesRestriction>().get()));

  // The lists are data: category names read through the type registry, nothing else.
  auto read = engine::FromJson<std::shared_ptr<fundamentals::IAttribute>>(
      R"({"$type": "Implementations.Economy.RestricktedItemTypesRestriction, Economy",
          "_itemTypes": ["Implementations.Economy.CurrencyTypeAttribute, Economy"]})");
  EXPECT_EQ(std::dynamic_pointer_cast<RestricktedItemTypesRestriction>(read)->_itemTypes,
            std::vector<ItemTypeClass>{ItemTypeClass::Of<CurrencyTypeAttribute>()});
  // An integer attribute is a registered type but no item category, so reading fails as a whole
  // instead of leaving the entry out.
  EXPECT_THROW(engine::FromJson<std::shared_ptr<fundamentals::IAttribute>>(
                   R"({"$type": "Implementations.Economy.RestricktedItemTypesRestriction, Economy",
                       "_itemTypes": ["Implementations.Fundamentals.IntAttribute, Fundamentals"]})"),
               engine::SerializationError);
}

// One row per container class: the refusal event belongs to the asset container only.
template <class C>
struct Standalone {
  // Does by hand what Mono does for scene containers. Describe comes before registration because
  // the inventory finds a container by its id attribute. `keep` owns the container, and since it
  // holds pointers, the returned reference stays valid when the vector grows.
  static C& Make(Session& s, std::vector<std::unique_ptr<C>>& keep, const std::string& id,
                 std::vector<fundamentals::AttributePtr> statics, int capacity) {
    keep.push_back(std::make_unique<C>());
    Describe(*keep.back(), id, std::move(statics), capacity);
    s.scope->Inject(*keep.back());
    s.inventory->RegisterItemContainer(*keep.back());
    return *keep.back();
  }
};

TEST_F(ContainersTest, OnlyTheAssetContainerAnnouncesARefusedReceivingRequest) {
  std::vector<std::unique_ptr<ScriptableItemsContainer>> assets;
  std::vector<std::unique_ptr<SerializedItemContainer>> plains;
  IItemsContainer* containers[] = {
      &Standalone<ScriptableItemsContainer>::Make(S(), assets, "Asset", {CapacityOf("Asset")}, 1),
      &Standalone<SerializedItemContainer>::Make(S(), plains, "Plain", {CapacityOf("Plain")}, 1),
      &S().Mono("Scene", {CapacityOf("Scene")}, 1)};
  const char* names[] = {"Asset", "Plain", "Scene"};
  for (int i = 0; i < 3; ++i) {
    IItemsContainer& c = *containers[i];
    Journal journal;
    journal.Watch(c, names[i]);
    // Each container has a capacity of 1, so a request for 2 is refused by its own restriction.
    EXPECT_TRUE(c.RequestReceiving("Bricks", 2).empty());
    c.AddItem("Bricks", 1, true);
    // Makes and drops a valid request, to show that apart from the refusal the three classes
    // announce the same events.
    c.CancelProviding(c.RequestProviding("Bricks", 1));
    std::vector<std::string> expected;
    if (i == 0) expected.push_back("Asset.ReceivingCanceled(Bricks,2)");
    for (const char* e : {".ItemAdded(Bricks,1)", ".ProvidingRequested(Bricks,1)", ".ProvidingCanceled(Bricks,1)"})
      expected.push_back(names[i] + std::string(e));
    EXPECT_EQ(journal.lines, expected) << names[i];
  }
}

// Covers both halves of a transfer going wrong: a provider that can no longer deliver, and a
// receiver that is handed nothing usable.
TEST_F(ContainersTest, ACompletionWithoutStockOrWithoutAStackChangesNoItems) {
  auto& heap = S().Mono("Heap");
  auto& bag = S().Mono("Bag", {CapacityOf("Bag")}, 3);
  heap.AddItem("Bricks", 5, true);
  const std::string p = heap.RequestProviding("Bricks", 4);
  // The stock is changed outside the protocol while the item flies.
  heap.GetItem("Bricks")->ChangeAmount(-3);
  Journal journal;
  journal.Watch(heap, "heap");
  journal.Watch(bag, "bag");
  // The completion hands over nothing, not the 2 that are left, and still uses up the request.
  EXPECT_EQ(heap.CompleteProviding(p), nullptr);
  EXPECT_EQ(heap.GetItemAmount("Bricks"), 2);
  EXPECT_TRUE(heap.ProvidingRequests().empty());

  // The receiver gets nothing, or a stack without an item id: no items, no events, and
  // the reserved room is free again.
  for (ItemPtr arriving : {ItemPtr(), std::make_shared<Item>(3)}) {
    // Takes the whole capacity of 3, so the second round can only succeed if the first one
    // released its reservation.
    const std::string r = bag.RequestReceiving("Bricks", 3);
    ASSERT_FALSE(r.empty());
    // The request itself has just been recorded; only what the completion raises is of interest.
    journal.lines.clear();
    bag.CompleteReceiving(r, arriving);
    EXPECT_TRUE(journal.lines.empty());
    EXPECT_TRUE(bag.Items().empty());
    EXPECT_TRUE(bag.ReceivingRequests().empty());
    EXPECT_TRUE(bag.CheckReceivingPossibility("Bricks", 3));
  }
}

TEST_F(ContainersTest, NegativeAmountsChangeNothingAndARequestOfNoItemsIsANoOpTransfer) {
  auto& heap = S().Mono("Heap", {}, 10);
  heap.AddItem("Bricks", 5, true);
  auto& bag = S().Mono("Bag", {}, 10);
  Journal journal;
  journal.Watch(heap, "heap");
  journal.Watch(bag, "bag");
  // The smallest int has no positive counterpart, so it would catch a check that works by flipping
  // the sign.
  for (int amount : {-1, std::numeric_limits<int>::min()}) {
    EXPECT_TRUE(heap.RequestProviding("Bricks", amount).empty()) << amount;
    EXPECT_TRUE(heap.RequestReceiving("Bricks", amount).empty()) << amount;
    heap.AddItem("Bricks", amount, true);
    heap.RemoveItem("Bricks", amount);
  }
  EXPECT_TRUE(journal.lines.empty());
  EXPECT_TRUE(bag.RequestProviding("Bricks", 0).empty());  // no stack of it to give from

  // Unlike the empty bag above, the heap has a stack of bricks, so a request for 0 gets a real id
  // and runs through the full protocol.
  const std::string p = heap.RequestProviding("Bricks", 0);
  const std::string r = bag.RequestReceiving("Bricks", 0);
  ASSERT_FALSE(p.empty());
  ASSERT_FALSE(r.empty());
  bag.CompleteReceiving(r, heap.CompleteProviding(p));
  EXPECT_EQ(journal.lines, (std::vector<std::string>{
                               "heap.ProvidingRequested(Bricks,0)", "bag.ReceivingRequested(Bricks,0)",
                               "heap.ItemRemoved(Bricks,0)", "heap.ItemProvided(Bricks,0)", "bag.ItemAdded(Bricks,0)",
                               "bag.ItemReceived(Bricks,0)"}));
  EXPECT_EQ(heap.GetItemAmount("Bricks"), 5);
  EXPECT_EQ(bag.GetItemAmount("Bricks"), 0);
  // The transfer of 0 leaves an empty stack behind: the id is present although its amount is 0.
  EXPECT_TRUE(bag.ContainsItem("Bricks"));
  EXPECT_TRUE(heap.ProvidingRequests().empty());
  EXPECT_TRUE(bag.ReceivingRequests().empty());
}

// A stack ends at the int range: what would pass it is refused like any other refusal,
// and nothing announces items that do not exist.
TEST_F(ContainersTest, AmountsPastTheIntRangeAreRefusedWithTheirReceipts) {
  constexpr int kMax = std::numeric_limits<int>::max();
  struct Case {
    const char* what;
    int pending;  // a receiving request made first
    int amount;
    bool ignoreRestrictions;
    bool accepted;
  };
  // Every case starts at kMax - 5. A pending 3 plus 3 more makes kMax + 1 and is refused even with
  // restrictions ignored, while 3 plus 2 lands exactly on kMax and is accepted.
  const Case cases[] = {
      {"up to the last item", 0, 5, true, true},
      {"one past it, restrictions ignored", 0, 6, true, false},
      {"one past it", 0, 6, false, false},
      {"past it with a receipt pending", 3, 3, true, false},
      {"beside a receipt pending", 3, 2, true, true},
  };
  int vault = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new id for each case keeps the amounts and saves of earlier cases out of this one.
    const std::string id = "Vault" + std::to_string(++vault);
    auto& container = S().Mono(id);
    container.AddItem("Money", kMax - 5, true);
    if (c.pending) {
      ASSERT_FALSE(container.RequestReceiving("Money", c.pending).empty());
    }
    EXPECT_EQ(container.CheckReceivingPossibility("Money", c.amount), c.accepted);
    const std::string asked = container.RequestReceiving("Money", c.amount);
    EXPECT_EQ(asked.empty(), !c.accepted);
    // Frees the room just asked for, otherwise AddItem would be measured against it too: in the
    // last case 3 + 2 + 2 would pass the limit. For a refused request the id is empty and this
    // does nothing.
    container.CancelReceiving(asked);
    std::vector<int> added;
    container.OnItemAdded().Subscribe([&](const std::string&, int amount) { added.push_back(amount); });
    container.AddItem("Money", c.amount, c.ignoreRestrictions);
    // A refused addition leaves the amount as it was; it is not filled up to the limit.
    const int expected = c.accepted ? kMax - 5 + c.amount : kMax - 5;
    EXPECT_EQ(container.GetItemAmount("Money"), expected);
    EXPECT_EQ(S().Stored(id).at("Money"), expected);
    EXPECT_EQ(added, c.accepted ? std::vector<int>{c.amount} : std::vector<int>{});
  }
}

// The attribute switches off writing only: adding, removing and events work as usual, while
// neither the key nor the save file appears.
TEST_F(ContainersTest, ANoSaveContainerChangesAndAnnouncesButIsNeverWritten) {
  auto& temp = S().Mono("Scratch", {std::make_shared<frame::NoSaveAttribute>()});
  int added = 0;
  temp.OnItemAdded().Subscribe([&](const std::string&, int) { ++added; });
  temp.AddItem("Bricks", 2, false);
  temp.RemoveItem("Bricks", 1);
  EXPECT_EQ(added, 1);
  EXPECT_EQ(temp.GetItemAmount("Bricks"), 1);
  EXPECT_TRUE(S().saves->LoadKeyData<frame::InventorySavesAlias>("Scratch").empty());
  EXPECT_FALSE(fs::exists(folder_.path() / "InventorySavesAlias.save"));
}

TEST_F(ContainersTest, SimpleProviderAndReceiverForwardToTheirContainerAndImposeTheirAttributes) {
  auto& heap = S().Mono("Heap", {}, 4);
  heap.AddItem("Bricks", 8, true);
  // Held on to so that the test can tell a changed attribute from a replaced one.
  auto kept = heap.GetAttribute<CharacteristicsTag, fundamentals::CapacityAttribute>();

  engine::GameObject* object = engine::GameObject::Create("Station");
  auto* provider = object->AddComponent<SimpleItemProvider>();
  auto* receiver = object->AddComponent<SimpleItemReceiver>();
  provider->_itemContainerId = "Heap";
  receiver->_itemContainerId = "Heap";
  auto anchor = std::make_shared<ItemProviderTransformAttribute>(engine::Ref<engine::Transform>(&object->GetTransform()));
  provider->_overrideAttributes[std::make_shared<CharacteristicsTag>()] = {
      std::make_shared<fundamentals::CapacityAttribute>(20, 0, 20)};
  provider->_overrideAttributes[std::make_shared<DynamicsTag>()] = {anchor};
  auto limit = std::make_shared<CapacityRestrictionAttribute>();
  // The limit measures the heap itself, so once it is attached the heap checks its own stock
  // against its own maximum.
  limit->_container = engine::Ref<IItemsContainer>(&heap);
  receiver->_overrideAttributes[std::make_shared<StaticsTag>()] = {limit};

  int relayed = 0;
  // Subscribed before injection, because the attributes are passed on to the container while it
  // runs.
  provider->OnAttributeAdded.Subscribe([&](const fundamentals::TagPtr&, const fundamentals::AttributePtr&) { ++relayed; });
  S().scope->Inject(*provider);
  S().scope->Inject(*receiver);

  // A class the container holds takes the configured value; others are added as they are.
  EXPECT_EQ((heap.GetAttribute<CharacteristicsTag, fundamentals::CapacityAttribute>()), kept);
  EXPECT_EQ(kept->MaxValue(), 20);
  EXPECT_EQ((heap.GetAttribute<DynamicsTag, ItemProviderTransformAttribute>()), anchor);
  EXPECT_EQ((provider->GetAttribute<DynamicsTag, ItemProviderTransformAttribute>()), anchor);
  // The capacity is not counted: the heap already had one, so its value was changed and nothing
  // was added. The receiver's restriction reaches the provider's event because both are bound to
  // the same heap.
  EXPECT_EQ(relayed, 2);  // the anchor, then the receiver's restriction, both added to the container

  int provided = 0;
  provider->OnItemProvided().Subscribe([&](const std::string&, int) { ++provided; });
  const std::string p = provider->RequestProviding("Bricks", 5);
  EXPECT_EQ(heap.ProvidingRequests().size(), 1u);
  // 8 bricks less the 5 reserved through the provider leave 3 free, so the reservation is really
  // made in the container.
  EXPECT_FALSE(heap.ContainsItem("Bricks", 4));
  EXPECT_EQ(provider->CompleteProviding(p)->Amount(), 5);
  EXPECT_EQ(provided, 1);
  EXPECT_EQ(heap.GetItemAmount("Bricks"), 3);

  // The receiver's requests pass through the container's own restrictions.
  EXPECT_TRUE(receiver->RequestReceiving("Bricks", 18).empty());
  const std::string r = receiver->RequestReceiving("Bricks", 17);
  EXPECT_EQ(receiver->ReceivingRequests().size(), 1u);
  receiver->CompleteReceiving(r, std::make_shared<Item>(defs.bricks.get(), 17));
  EXPECT_EQ(heap.GetItemAmount("Bricks"), 20);

  // Unbound: logged once at injection, then inert.
  engine::LogCapture log;
  auto* lost = object->AddComponent<SimpleItemProvider>();
  lost->_itemContainerId = "Nowhere";
  S().scope->Inject(*lost);
  EXPECT_TRUE(log.Contains("Requested item container doesn't exist!"));
  EXPECT_TRUE(lost->RequestProviding("Bricks", 1).empty());
  // An unbound provider answers any request id with null, so callers have to expect an empty
  // result here.
  EXPECT_EQ(lost->CompleteProviding("x"), nullptr);
  EXPECT_FALSE(lost->CheckProvidingPossibility("Bricks", 1));
  EXPECT_FALSE((lost->ContainAttribute<CharacteristicsTag, fundamentals::CapacityAttribute>()));
}

}  // namespace
