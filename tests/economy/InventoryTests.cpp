// The inventory registry: restore and start items, persistence across runs, waiting
// lookups, duplicates, the temporary clean-up, the older stored form and damaged saves.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "EconomyTestSupport.h"
#include "engine/core/Log.h"
#include "frame/saves/NoSaveAttribute.h"
#include "fundamentals/services/Events.h"

using namespace economy;
using namespace economy::testing;

namespace {

// The store's file on disk, which File and PutFile open directly instead of going through a
// Session. Its stem is the name of the alias type the tests pass to SaveKeyData and LoadKeyData,
// and the copy of a damaged file is looked for under this name plus ".damaged".
const char kInventoryFile[] = "InventorySavesAlias.save";

// Simulates several program runs inside one test: the data folder and the definitions live as long
// as the fixture, while Run replaces the session. References into a session, such as containers
// from Mono, must not be used after the next Run.
class InventoryTest : public ::testing::Test {
 protected:
  InventoryTest() : folder_("inventory") {}
  ~InventoryTest() override {
    // Ends the last run while the folder and the definitions still exist. The member order gives
    // the same sequence, because session_ is declared last and so destroyed first.
    session_.reset();
  }

  // A new run over the same data folder; the previous one ends first.
  Session& Run(std::vector<ItemsContainerSlot> listed = {}) {
    // Without this reset, make_unique would build the new session while the old one was still
    // alive, and two runs would share one folder.
    session_.reset();
    session_ = std::make_unique<Session>(folder_, defs, std::move(listed));
    return *session_;
  }
  // Returns the raw bytes of the store, or an empty string when the file cannot be opened. A
  // search that finds nothing therefore does not prove that the file exists.
  std::string File() const {
    std::ifstream in(folder_.path() / kInventoryFile, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Replaces the whole file. The temporary stream closes at the end of the statement, so the text
  // is complete before a later Run opens the folder.
  void PutFile(const engine::Json& table) const {
    std::ofstream(folder_.path() / kInventoryFile, std::ios::binary) << table.dump();
  }
  static std::shared_ptr<StartItemsAttribute> Start(std::vector<ItemPtr> stacks) {
    auto start = std::make_shared<StartItemsAttribute>();
    start->_startItems = std::move(stacks);
    return start;
  }

  // session_ has to stay below these two members, because it is constructed from both of them.
  DataFolder folder_;
  Definitions defs;
  std::unique_ptr<Session> session_;
};

TEST_F(InventoryTest, StartItemsFillOnlyTheFirstRunAndTheStacksComeBackOnTheNext) {
  auto asset = std::make_unique<ScriptableItemsContainer>();
  Describe(*asset, "Backpack", {std::make_shared<CapacityRestrictionAltAttribute>()}, 10);
  // The restriction names its container by id rather than by pointer, so it can only work once it
  // has a registry to look the id up in.
  asset->GetAttribute<StaticsTag, CapacityRestrictionAltAttribute>()->_itemsContainerId = "Backpack";
  auto plain = std::make_shared<SerializedItemContainer>();
  Describe(*plain, "Wallet", {Start({StartStack("Money", 20)})});
  // Run consumes its list by moving it, so each run gets a fresh one. Both lists point to the same
  // asset and the same plain container. Each slot fills one of its two places: a reference to an
  // asset or an inline container.
  auto listed = [&] {
    return std::vector<ItemsContainerSlot>{{engine::Ref<IItemsContainer>(asset.get()), nullptr}, {{}, plain}};
  };

  {
    Session& run = Run(listed());
    EXPECT_TRUE(run.inventory->Initialized());
    auto& heap = run.Mono("Heap", {Start({StartStack("Bricks", 10), std::make_shared<Item>(4)})});
    EXPECT_EQ(heap.GetItemAmount("Bricks"), 10);
    EXPECT_EQ(heap.Items().size(), 1u);  // a start stack without an id is skipped
    // The container must hold its own stack object. If it shared the start stack, spending Bricks
    // would also change the configured start amount.
    EXPECT_NE(heap.GetItem("Bricks"), (heap.GetAttribute<StaticsTag, StartItemsAttribute>()->StartItems()[0]));
    EXPECT_EQ(run.Stored("Heap"), (std::map<std::string, int>{{"Bricks", 10}}));  // saved at once
    EXPECT_EQ(run.Stored("Wallet"), (std::map<std::string, int>{{"Money", 20}}));
    EXPECT_EQ(run.Stored("Backpack"), (std::map<std::string, int>{}));
    EXPECT_NE(File().find("\"Backpack\""), std::string::npos);

    // The listed asset was injected: its restriction finds the registry.
    IItemsContainer& backpack = *run.inventory->GetItemContainer("Backpack");
    // One more than the 10 given to Describe, so the answer has to be no even while the container
    // is empty.
    EXPECT_FALSE(backpack.CheckReceivingPossibility("Bricks", 11));
    // These three changes are what the second run must find: 0 + 6 = 6 Bricks in Backpack, 10 - 3
    // = 7 in Heap and 20 - 20 = 0 Money in Wallet. No save is requested here, so the changes must
    // reach the store by themselves.
    backpack.AddItem("Bricks", 6, false);
    heap.RemoveItem("Bricks", 3);
    run.inventory->GetItemContainer("Wallet")->RemoveItem("Money", 20);
  }

  Session& next = Run(listed());
  auto& heap = next.Mono("Heap", {Start({StartStack("Bricks", 10)})});
  EXPECT_EQ(heap.GetItemAmount("Bricks"), 7);
  EXPECT_EQ(next.inventory->GetItemContainer("Backpack")->GetItemAmount("Bricks"), 6);
  // Spent down to nothing is not "nothing stored": the start items stay unused.
  EXPECT_EQ(next.inventory->GetItemContainer("Wallet")->GetItemAmount("Money"), 0);
  // A stack spent to zero keeps its entry. That entry is what tells an emptied container from one
  // that was never filled.
  EXPECT_TRUE(next.inventory->GetItemContainer("Wallet")->ContainsItem("Money"));
}

TEST_F(InventoryTest, AStoredEmptyDictionaryIsNotNothing) {
  Session& run = Run();
  // Stored before Mono creates the container, because registration is the moment when stored items
  // are looked up. The value holds a type name and no stacks, yet it must still win over the 10
  // start Bricks.
  run.saves->SaveKeyData<frame::InventorySavesAlias>(
      "Heap", R"({"$type":"Dictionary[[String],[Implementations.Economy.Item, Economy]]"})");
  auto& heap = run.Mono("Heap", {Start({StartStack("Bricks", 10)})});
  EXPECT_TRUE(heap.Items().empty());
}

TEST_F(InventoryTest, AContainerBackInALaterLevelGetsTheSameStacksWithoutReadingTheStore) {
  Session& run = Run();
  auto& first = run.Mono("Floor", {Start({StartStack("Bricks", 2)})});
  first.AddItem("Bricks", 3, true);
  // The address is kept to prove identity later. It outlives the registration of the first
  // container because the registry keeps the dictionary in memory.
  ItemsDictionary* stacks = &first.Items();
  run.events->Fire(fundamentals::LevelUnloadingEvent{});
  EXPECT_FALSE(run.inventory->GetItemContainer("Floor", nullptr));
  // The container that left must also drop its subscription, or a later unload event would still
  // reach it.
  EXPECT_EQ(run.events->SubscriberCount<fundamentals::LevelUnloadingEvent>(), 0u);

  // Whatever the store holds now, the dictionary kept in memory is handed out.
  run.saves->SaveKeyData<frame::InventorySavesAlias>("Floor", "{}");
  // Reading the store now would give no Bricks, and falling back to the start items would give 2.
  // The expected 5 is 2 + 3 from the dictionary in memory.
  auto& again = run.Mono("Floor");
  EXPECT_EQ(&again.Items(), stacks);
  EXPECT_EQ(again.GetItemAmount("Bricks"), 5);
  EXPECT_EQ(run.saves->LoadKeyData<frame::InventorySavesAlias>("Floor"), "{}");  // nor written
}

TEST_F(InventoryTest, WaitingLookupsRunOnceInCallOrderWhenTheirContainerRegisters) {
  Session& run = Run();
  std::vector<std::string> calls;
  engine::LogCapture log;
  // Nothing is registered yet, so the result is empty and the callback is queued under the id.
  EXPECT_FALSE(run.inventory->GetItemContainer("Heap", [&](IItemsContainer& c) { calls.push_back("a:" + IdOf(c)); }));
  EXPECT_FALSE(run.inventory->GetItemContainer("Heap", [&](IItemsContainer&) { calls.push_back("b"); }));
  // An empty id queues nothing: "empty" does not appear in the calls checked below.
  EXPECT_FALSE(run.inventory->GetItemContainer("", [&](IItemsContainer&) { calls.push_back("empty"); }));
  EXPECT_FALSE(run.inventory->GetItemContainer("Heap", nullptr));
  EXPECT_TRUE(log.Lines().empty());  // the waiting form is silent

  auto& heap = run.Mono("Heap");
  EXPECT_EQ(calls, (std::vector<std::string>{"a:Heap", "b"}));
  // For a registered id the container is returned directly and the callback is dropped, so the
  // count stays at 2. Callers must use the return value and not rely on the callback alone.
  EXPECT_EQ(run.inventory->GetItemContainer("Heap", [&](IItemsContainer&) { calls.push_back("late"); }).Get(), &heap);
  EXPECT_EQ(calls.size(), 2u);

  // An unregistration does not cancel lookups that wait for the next registration.
  run.inventory->UnregisterItemContainer("Heap");
  run.inventory->GetItemContainer("Heap", [&](IItemsContainer&) { calls.push_back("next"); });
  // The first Heap object still exists, but its id is free again after the unregistration, so this
  // one registers and releases the queued lookup.
  run.Mono("Heap");
  EXPECT_EQ(calls.back(), "next");

  EXPECT_FALSE(run.inventory->GetItemContainer("Missing"));
  EXPECT_FALSE(run.inventory->GetItemContainer(""));
  // One line each for "Missing" and the empty id, both asked without a callback argument. Passing
  // nullptr explicitly, as above, selects the silent form.
  EXPECT_EQ(log.Count("Requested item container doesn't exist!"), 2u);
}

TEST_F(InventoryTest, ADuplicateRegistrationIsIgnoredEntirely) {
  Session& run = Run();
  auto& original = run.Mono("Heap");
  original.AddItem("Bricks", 5, true);
  int waited = 0;
  engine::LogCapture log;
  auto& duplicate = run.Mono("Heap", {Start({StartStack("Bricks", 9)})});
  EXPECT_TRUE(log.Contains("Container Heap already registered!"));
  // The rejected container still works on a dictionary of its own. Sharing the registered one
  // would let its changes leak into the saved stacks.
  EXPECT_NE(&duplicate.Items(), &original.Items());
  EXPECT_EQ(run.inventory->GetItemContainer("Heap").Get(), &original);

  // Its changes never reach the stored value of the registered one...
  duplicate.AddItem("Money", 1, true);
  EXPECT_EQ(run.Stored("Heap"), (std::map<std::string, int>{{"Bricks", 5}}));
  // ...nor does its level end unregister the registered one.
  duplicate.HandleLevelUnloading({});
  // The lookup still finds the original, so the callback is not queued and the counter stays at 0.
  EXPECT_EQ(run.inventory->GetItemContainer("Heap", [&](IItemsContainer&) { ++waited; }).Get(), &original);
  EXPECT_EQ(waited, 0);
  EXPECT_FALSE(run.inventory->RegisterItemContainer(duplicate));

  // A destroyed container counts as unregistered.
  engine::Object::DestroyImmediate(&original.GetGameObject());
  auto& replacement = run.Mono("Heap");
  EXPECT_EQ(run.inventory->GetItemContainer("Heap").Get(), &replacement);
  // The replacement takes over the 5 Bricks of the destroyed container, not the 9 that the
  // duplicate was set up with.
  EXPECT_EQ(replacement.GetItemAmount("Bricks"), 5);
}

TEST_F(InventoryTest, CleanupEmptiesTemporaryContainersAndWritesOnlyThoseThatSave) {
  Session& run = Run();
  auto temp = std::make_shared<TempStatusAttribute>();
  auto& cart = run.Mono("Cart", {temp});
  auto& keep = run.Mono("Shelf");
  // Each container gets its own copy of the marker. This one is temporary and also excluded from
  // saving, so it must be emptied without being written.
  auto& scratch = run.Mono("Scratch", {temp->CopyInstance(), std::make_shared<frame::NoSaveAttribute>()});
  cart.AddItem("Bricks", 7, true);
  cart.AddItem("Money", 3, true);
  keep.AddItem("Bricks", 4, true);
  scratch.AddItem("Bricks", 2, true);
  auto& reserved = run.Mono("Crate", {temp->CopyInstance()});
  reserved.AddItem("Bricks", 5, true);
  // Reserves 1 of the 5 Bricks. One open request is enough to make the clean-up skip the whole
  // container, not just the reserved part.
  reserved.RequestProviding("Bricks", 1);

  std::vector<std::string> removed;
  // Subscribed only after the containers are filled, so the list records what the clean-up does.
  // The pointer is captured by value because the loop variable changes with each pass.
  for (IItemsContainer* c : std::initializer_list<IItemsContainer*>{&cart, &scratch, &reserved})
    c->OnItemRemoved().Subscribe([&, c](const std::string& id, int n) {
      removed.push_back(IdOf(*c) + ":" + id + ":" + std::to_string(n));
    });
  run.inventory->CleanupTempContainers();

  // Containers report in the order they were registered, each stack with its full amount. Crate is
  // missing because of its reservation.
  EXPECT_EQ(removed, (std::vector<std::string>{"Cart:Bricks:7", "Cart:Money:3", "Scratch:Bricks:2"}));
  // Emptying sets the amounts to zero and keeps the entries, so both ids stay in the stored value
  // and in memory.
  EXPECT_EQ(run.Stored("Cart"), (std::map<std::string, int>{{"Bricks", 0}, {"Money", 0}}));
  EXPECT_EQ(cart.Items().size(), 2u);
  EXPECT_EQ(keep.GetItemAmount("Bricks"), 4);
  EXPECT_EQ(reserved.GetItemAmount("Bricks"), 5);  // part of it is in flight
  EXPECT_EQ(scratch.GetItemAmount("Bricks"), 0);
  EXPECT_EQ(File().find("Scratch"), std::string::npos);  // never written, not even by the registry
}

TEST_F(InventoryTest, TheOlderListFormIsConvertedAndEverythingElsePassesUnchanged) {
  Session& run = Run();
  InventoryDatabaseConverter converter;
  // The converter needs the item definitions to turn a bare id into a full stack, so it cannot be
  // used before Construct.
  converter.Construct(run.items);

  auto read = [](const std::string& text) { return engine::FromJson<ItemsDictionary>(text, engine::TypeNames::All); };
  // An id without a definition is dropped and the rest of the list is kept, so one of the two
  // records remains.
  ItemsDictionary one = read(converter.Convert(R"([{"_id": "Bricks", "_amount": 3}, {"_id": "Unknown", "_amount": 1}])"));
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one.at("Bricks")->ItemId(), "Bricks");
  EXPECT_EQ(one.at("Bricks")->Amount(), 3);
  EXPECT_TRUE(read(converter.Convert("[]")).empty());
  const std::string converted = converter.Convert(R"([{"_id": "Money", "_amount": 2}])");
  // Searching backwards from position 0 can only match at the start, so this is a prefix test.
  EXPECT_EQ(converted.rfind(R"({"$type":"Dictionary[[String],[Implementations.Economy.Item, Economy]]")", 0), 0u);

  // An empty or repeated id makes the converter give up on the whole list, unlike an unknown id,
  // which costs one record. Values already in the current form pass through as well, so converting
  // twice is harmless.
  for (const std::string& unchanged :
       {std::string(R"([{"_id": "Bricks", "_amount": 3}, {"_id": "", "_amount": 1}])"),
        std::string(R"([{"_id": "Bricks", "_amount": 1}, {"_id": "Bricks", "_amount": 2}])"),
        std::string(R"({"$type":"List[[Implementations.Economy.ItemParameters, Economy]]","$values":[]})"),
        std::string("[1, 2]"), std::string(R"(["Bricks"])"), std::string("{}"), std::string("null"),
        std::string("not json"), std::string(""), converted})
    EXPECT_EQ(converter.Convert(unchanged), unchanged);
}

TEST_F(InventoryTest, AnOlderValueInTheFileIsReadConvertedAndWrittenBackInTheCurrentForm) {
  PutFile({{"Heap", R"([{"_id": "Bricks", "_amount": 3}])"}});
  Session& run = Run();
  auto& heap = run.Mono("Heap", {Start({StartStack("Bricks", 10)})});
  EXPECT_EQ(heap.GetItemAmount("Bricks"), 3);
  heap.AddItem("Bricks", 1, true);
  const engine::Json table = engine::ParseJson(File());
  // The stored 3 plus the added 1 gives 4. The text must now parse as a dictionary with type
  // names, which the older list would not.
  EXPECT_EQ(engine::FromJson<ItemsDictionary>(table.at("Heap").get<std::string>(), engine::TypeNames::All)
                .at("Bricks")
                ->Amount(),
            4);
}

TEST_F(InventoryTest, UnreadableStoredValuesCountAsAbsentAndTheOthersStillLoad) {
  Session* run = nullptr;
  {
    // A value of the current form for the one readable container.
    Session& writer = Run();
    writer.Mono("Good").AddItem("Money", 4, true);
  }
  engine::Json table = engine::ParseJson(File());
  // Each table entry is itself JSON text inside a string, so it is parsed a second time before it
  // can be edited.
  const std::string good = table.at("Good").get<std::string>();
  engine::Json foreign = engine::ParseJson(good);
  foreign["Money"]["$type"] = "Implementations.Frame.SavesConfig, Frame";  // registered, not an item stack
  engine::Json unknown = engine::ParseJson(good);
  // Index 1 is the DynamicsTag group and its first attribute is the amount, so the unknown type
  // sits deep inside an otherwise valid stack.
  unknown["Money"]["_attributes"]["$values"][1]["Value"]["$values"][0]["$type"] = "System.Diagnostics.Process, System";
  table["Damaged"] = "{\"$type\": ";
  // The converter leaves a list with a repeated id unchanged, so this value reaches the reader
  // still as a list and fails there.
  table["Twice"] = R"([{"_id": "Bricks", "_amount": 1}, {"_id": "Bricks", "_amount": 2}])";
  table["Foreign"] = foreign.dump();
  table["Unknown"] = unknown.dump();
  PutFile(table);

  engine::LogCapture log;
  run = &Run();
  // Each unreadable value must lead to the same result: an error naming the container, its single
  // start Brick and nothing taken over from the stored text.
  for (const char* id : {"Damaged", "Twice", "Foreign", "Unknown"}) {
    auto& container = run->Mono(id, {Start({StartStack("Bricks", 1)})});
    EXPECT_EQ(container.GetItemAmount("Bricks"), 1) << id;
    EXPECT_FALSE(container.ContainsItem("Money")) << id;
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, std::string("Container ") + id + ": its stored items cannot be read"))
        << id;
  }
  EXPECT_EQ(run->Mono("Good").GetItemAmount("Money"), 4);
  // The damaged file is kept beside the store before anything replaces it.
  EXPECT_TRUE(fs::exists(folder_.path() / (std::string(kInventoryFile) + ".damaged")));
}

// Items inside the start items of items, as a damaged or hostile save may hold them.
ItemPtr NestedStack(int levels) {
  // The count includes this innermost stack, so the loop starts at 1: three levels mean two wraps
  // around it, and one level returns it bare.
  ItemPtr inner = StartStack("Money", 1);
  for (int i = 1; i < levels; ++i) {
    ItemPtr outer = StartStack("Money", 1);
    auto start = std::make_shared<StartItemsAttribute>();
    start->_startItems = {inner};
    outer->AddAttribute<StaticsTag, StartItemsAttribute>(nullptr, start);
    inner = outer;
  }
  return inner;
}

// Counterpart of NestedStack: follows the first start item of each stack until there is none. A
// null stack gives 0.
int Depth(const ItemPtr& stack) {
  int depth = 0;
  for (ItemPtr at = stack; at; ++depth) {
    auto start = at->GetAttribute<StaticsTag, StartItemsAttribute>();
    at = start && !start->_startItems.empty() ? start->_startItems.front() : nullptr;
  }
  return depth;
}

TEST_F(InventoryTest, NestedItemsAreWrittenAndReadBackWithinTheDepthLimitAndRefusedBeyondIt) {
  // One stack takes several levels of JSON objects and arrays, so the depth of the text grows much
  // faster than this number. 100 stacks stay below the limit of 1024 levels and 120 exceed it.
  for (int levels : {100, 120}) {
    SCOPED_TRACE(levels);
    {
      Session& writer = Run();
      auto& bag = writer.Mono("Bag");
      // Puts the stack straight into the dictionary instead of calling AddItem, so the save is
      // requested explicitly on the next line.
      bag.Items()["Money"] = NestedStack(levels);
      writer.inventory->SaveItemContainerData(bag);
    }
    engine::LogCapture log;
    Session& reader = Run();
    auto& bag = reader.Mono("Bag", {Start({StartStack("Bricks", 1)})});
    if (levels == 100) {
      ASSERT_TRUE(bag.ContainsItem("Money"));
      EXPECT_EQ(Depth(bag.Items().at("Money")), 100);
    } else {
      EXPECT_FALSE(bag.ContainsItem("Money"));
      // Refusal is handled like any unreadable value: the start Brick appears in place of the
      // stored stack.
      EXPECT_EQ(bag.GetItemAmount("Bricks"), 1);
      EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "nested deeper than 1024 levels"));
    }
    // Clears the store so that the next round does not begin with the Bag saved in this one. The
    // folder is created again because the fixture keeps using the same path.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
}

}  // namespace
