// Prices paid from item containers, dispatch by price class, and the price attribute.
#include <gtest/gtest.h>

#include "EconomyTestSupport.h"
#include "engine/core/Log.h"

using namespace economy;
using namespace economy::testing;

namespace {

// Adds no behaviour. It exists to have a typeid of its own, for which no handler is registered
// directly.
class DiscountPrice : public ItemPrice {
 public:
  using ItemPrice::ItemPrice;
};

// The configs belong to the fixture and the run is a local of each test, so the run is gone before
// the configs it points into.
struct Purchases : ::testing::Test {
  MarketConfigs configs;
  DataFolder folder{"purchases"};
};

// Of 10 money 4 are reserved, which leaves 6 to spend: a price of 7 is refused although 10 are
// held, and a price of 6 is paid and leaves the reserved 4.
TEST_F(Purchases, OnlyUnreservedStockPaysAndAPaymentIsSaved) {
  MarketRun run(folder, configs);
  MonoItemsContainer& money = run.Container("PlayerMoney", "Money", 10);
  ASSERT_FALSE(money.RequestProviding("Money", 4).empty());  // an item in flight

  ItemPrice tooMuch("PlayerMoney", "Money", 7);
  EXPECT_FALSE(run.purchases->CanPurchase(&tooMuch));
  AsyncResult refused = run.purchases->TryPurchase(&tooMuch);
  // The result is ready when the call returns, without stepping the world. The other tests depend
  // on this when they read Result() straight away.
  ASSERT_TRUE(refused.IsDone());
  EXPECT_FALSE(refused.Result());
  EXPECT_EQ(money.GetItemAmount("Money"), 10);

  ItemPrice exact("PlayerMoney", "Money", 6);
  EXPECT_TRUE(run.purchases->CanPurchase(&exact));
  AsyncResult paid = run.purchases->TryPurchase(&exact);
  ASSERT_TRUE(paid.IsDone());
  EXPECT_TRUE(paid.Result());
  EXPECT_EQ(money.GetItemAmount("Money"), 4);
  // Read from the save, not from the container, so a payment that changed the live stock without
  // saving would fail here.
  EXPECT_EQ(run.StoredItems("PlayerMoney").at("Money"), 4);
  EXPECT_EQ(money.ProvidingRequests().size(), 1u);  // only the flight's reservation stays
}

TEST_F(Purchases, RefusedPricesMoveNothing) {
  MarketRun run(folder, configs);
  MonoItemsContainer& money = run.Container("PlayerMoney", "Money", 10);
  engine::LogCapture log;
  struct Case {
    const char* what;
    std::shared_ptr<IPrice> price;
  };
  // The price of 0 for Bricks is refused because this container has no Bricks stack at all. An
  // empty stack would pay it, as the agreement test below shows.
  const Case cases[] = {
      {"negative amount", std::make_shared<ItemPrice>("PlayerMoney", "Money", -5)},
      {"unknown container", std::make_shared<ItemPrice>("Nowhere", "Money", 1)},
      {"item not held", std::make_shared<ItemPrice>("PlayerMoney", "Bricks", 0)},
      {"not an item price", std::make_shared<IPrice>()},
      {"no price", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(run.purchases->CanPurchase(c.price.get()));
    EXPECT_FALSE(run.purchases->TryPurchase(c.price.get()).Result());
    EXPECT_EQ(money.GetItemAmount("Money"), 10);
  }
  // One capture spans the whole table, so this proves that the message appeared during some case,
  // not during which one.
  EXPECT_TRUE(log.Contains("Requested item container doesn't exist!"));
  EXPECT_EQ(run.purchases->GetPriceStatus(nullptr), nullptr);
}

// What CanPurchase says is what TryPurchase does, whatever the price.
TEST_F(Purchases, CanPurchaseAndTryPurchaseAgreeOverEveryKindOfPrice) {
  MarketRun run(folder, configs);
  struct Case {
    const char* what;
    const char* item;
    int price;
    int reserved;  // of the 10 money held
    bool payable;
  };
  // The two limits sit next to each other: 10 of 10 pays and 11 does not, and with 4 reserved 6
  // pays and 7 does not. Reserving all 10 still lets a price of 0 through.
  const Case cases[] = {
      {"0 with money held", "Money", 0, 0, true},
      {"0 with an empty stack", "Bricks", 0, 0, true},
      {"0 with no stack", "Gems", 0, 0, false},
      {"0 with everything reserved", "Money", 0, 10, true},
      {"all that is held", "Money", 10, 0, true},
      {"more than is held", "Money", 11, 0, false},
      {"the unreserved part", "Money", 6, 4, true},
      {"more than the unreserved part", "Money", 7, 4, false},
      {"negative", "Money", -1, 0, false},
  };
  int payer = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new id for each case, Payer1 to Payer9, keeps the stock and reservations of one case out
    // of the next.
    const std::string id = "Payer" + std::to_string(++payer);
    MonoItemsContainer& money = run.Container(id, "Money", 10);
    // Adding 0 creates an empty Bricks stack. That separates the empty stack case from Gems, for
    // which no stack exists.
    money.AddItem("Bricks", 0, true);
    if (c.reserved) {
      ASSERT_FALSE(money.RequestProviding("Money", c.reserved).empty());
    }
    // Taken for the item of the case, so it is 10 for Money and 0 for both Bricks and Gems.
    const int held = money.GetItemAmount(c.item);
    // Starts at -1 so that a paid price of 0, which must still raise the event with 0, differs
    // from no event at all.
    int removed = -1;
    money.OnItemRemoved().Subscribe([&](const std::string&, int amount) { removed = amount; });

    ItemPrice price(id, c.item, c.price);
    // Asked before paying, since a payment changes the stock that the answer depends on.
    const bool can = run.purchases->CanPurchase(&price);
    const bool paid = run.purchases->TryPurchase(&price).Result();
    EXPECT_EQ(can, c.payable);
    EXPECT_EQ(paid, c.payable);
    EXPECT_EQ(money.GetItemAmount(c.item), c.payable ? held - c.price : held);
    EXPECT_EQ(removed, c.payable ? c.price : -1);
    // Counts the reservation made by the test alone, so one left over from the payment attempt,
    // paid or refused, would show up.
    EXPECT_EQ(money.ProvidingRequests().size(), c.reserved ? 1u : 0u);
  }
}

TEST_F(Purchases, ADerivedPriceIsPaidByTheBaseHandlerAndLearnt) {
  MarketRun run(folder, configs);
  MonoItemsContainer& money = run.Container("PlayerMoney", "Money", 10);
  auto service = run.scope->Resolve<PurchasesService>();
  EXPECT_EQ(run.scope->Resolve<IPurchasesService>(), service);

  DiscountPrice price("PlayerMoney", "Money", 3);
  // The table has no entry for the derived class until a price of that class is first handled. The
  // payment falls back to the base class handler and records it under the derived type.
  EXPECT_FALSE(service->Handlers().Contains(typeid(DiscountPrice)));
  EXPECT_TRUE(run.purchases->TryPurchase(&price).Result());
  EXPECT_TRUE(service->Handlers().Contains(typeid(DiscountPrice)));
  EXPECT_NE(dynamic_cast<ItemPriceStatus*>(run.purchases->GetPriceStatus(&price).get()), nullptr);
  EXPECT_EQ(money.GetItemAmount("Money"), 7);
}

TEST_F(Purchases, TheHandlerTableRefusesDuplicatesAndAnswersFalseWhenEmpty) {
  // With no handlers each question gets its negative answer, false or null, and nothing is thrown.
  PurchasesService empty({});
  ItemPrice price("PlayerMoney", "Money", 1);
  EXPECT_FALSE(empty.CanPurchase(&price));
  EXPECT_FALSE(empty.TryPurchase(&price).Result());
  EXPECT_EQ(empty.GetPriceStatus(&price), nullptr);

  engine::di::ContainerBuilder builder;
  PurchasesServiceInstaller().Install(builder);
  PurchasesManagerInstaller installer;
  // Two handlers for the same price class are a configuration error. It comes out when the
  // container is built, not at the first purchase.
  installer._priceHandlers = {std::make_shared<ItemPriceHandler>(), std::make_shared<ItemPriceHandler>()};
  installer.Install(builder);
  engine::LogCapture log;
  EXPECT_THROW(builder.Build(), engine::di::ResolveError);  // the manager's service cannot be made
}

TEST(PriceAttributes, ReplaceSharesTheRecordAndSameRecordRaisesNothing) {
  auto record = std::make_shared<ItemPrice>("PlayerMoney", "Money", 5);
  PriceAttribute held(record);
  int changes = 0;
  held.OnValueChanged.Subscribe([&](const std::shared_ptr<IPrice>&) { ++changes; });
  // A different attribute around the same record: the comparison is on the record, so setting it
  // counts as no change.
  PriceAttribute same(record);
  held.SetInstance(&same);
  EXPECT_EQ(changes, 0);

  PriceAttribute other(std::make_shared<ItemPrice>("PlayerMoney", "Money", 9));
  held.UpdateInstance(&other);  // replaced, never added up
  EXPECT_EQ(changes, 1);
  // Pointer equality shows that the record is shared and not cloned. Prices of 5 and 9 give the
  // record of 9, not a sum of 14.
  EXPECT_EQ(held.Price(), other.Price());
  auto copy = std::dynamic_pointer_cast<PriceAttribute>(held.CopyInstance());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Price(), held.Price());
  // Equality between attributes is not decided by the record, because these two share one and
  // still differ.
  EXPECT_FALSE(copy->Equals(&held));
}

}  // namespace
