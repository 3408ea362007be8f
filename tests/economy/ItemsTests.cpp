// Items and item definitions: stacks, their stored form, the item attributes and the
// lookup of definitions.
#include <gtest/gtest.h>

#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "EconomyTestSupport.h"
#include "economy/items/Item.h"
#include "engine/core/Log.h"
#include "engine/serialization/Archive.h"

using namespace economy;
using namespace economy::testing;
using fundamentals::IdAttribute;

namespace {

// GoogleTest builds a new fixture for each test, so every test works with its own set of
// definitions.
class ItemsTest : public ::testing::Test {
 protected:
  Definitions defs;
  engine::World world;
};

TEST_F(ItemsTest, StacksCopyTheDefinitionIdAndGetTheirOwnUniqueIds) {
  Item a(defs.bricks.get(), 5);
  Item b(defs.bricks.get(), 2);
  EXPECT_EQ(a.ItemId(), "Bricks");
  EXPECT_EQ(b.ItemId(), "Bricks");
  EXPECT_EQ(a.Amount(), 5);
  auto amount = a.GetAttribute<DynamicsTag, AmountAttribute>();
  ASSERT_NE(amount, nullptr);
  // A new stack's amount is bounded only by the range of int, so the attribute itself would also
  // accept negative amounts.
  EXPECT_EQ(amount->MinValue(), std::numeric_limits<int>::min());
  EXPECT_EQ(amount->MaxValue(), std::numeric_limits<int>::max());

  // Lowercase hexadecimal digits in groups of 8, 4, 4, 4 and 12. regex_match has to cover the
  // whole string, so extra characters at either end fail.
  const std::regex guid("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
  EXPECT_TRUE(std::regex_match(a.UniqueId(), guid)) << a.UniqueId();
  EXPECT_NE(a.UniqueId(), b.UniqueId());

  // The stack's id is a copy: changing it leaves the definition alone.
  a.GetAttribute<StaticsTag, IdAttribute>()->SetValue("Other");
  EXPECT_EQ((defs.bricks->GetAttribute<StaticsTag, IdAttribute>()->Value()), "Bricks");

  // A stack without a definition still gets its amount and a unique id. It has no item id and no
  // StaticsTag group at all, so code that handles stacks must check HasItemId first.
  Item orphan(nullptr, 5);
  EXPECT_EQ(orphan.Amount(), 5);
  EXPECT_FALSE(orphan.HasItemId());
  EXPECT_FALSE(orphan.ContainTag(std::make_shared<StaticsTag>()));
  EXPECT_FALSE(orphan.UniqueId().empty());
  EXPECT_EQ(Item().Amount(), 0);

  // Amounts never wrap.
  a.ChangeAmount(std::numeric_limits<int>::max());
  // 5 + 2147483647 does not fit into an int, so the sum stops at the upper bound.
  EXPECT_EQ(a.Amount(), std::numeric_limits<int>::max());
}

TEST_F(ItemsTest, AStackDictionaryIsStoredWithTypeNamesOnEveryObjectAndReadBackAsIs) {
  ItemsDictionary items;
  items.emplace("Bricks", std::make_shared<Item>(defs.bricks.get(), 3));
  // The id is generated anew for each stack, so it is read here to be placed in the expected text
  // and compared after reading back.
  const std::string guid = items.at("Bricks")->UniqueId();
  engine::Json json = engine::ToJson(items, engine::TypeNames::All);

  // Used twice below: inside the type name of the outer list and as the type of each attribute
  // list.
  const std::string attributes = "List[[Implementations.Fundamentals.IAttribute, Fundamentals]]";
  // A JSON array has no room for a type name, so each list is wrapped in an object with "$type"
  // and "$values". The item id is stored under StaticsTag, the amount and the unique id under
  // DynamicsTag. The minimum is written with LL because 2147483648 is too large for an int before
  // the minus sign applies.
  const engine::Json expected = {
      {"$type", "Dictionary[[String],[Implementations.Economy.Item, Economy]]"},
      {"Bricks",
       {{"$type", "Implementations.Economy.Item, Economy"},
        {"_attributes",
         {{"$type", "List[[KeyValuePair[[Implementations.Fundamentals.ITag, Fundamentals],[" + attributes + "]]]]"},
          {"$values",
           engine::Json::array(
               {{{"Key", {{"$type", "Implementations.Fundamentals.StaticsTag, Fundamentals"}}},
                 {"Value",
                  {{"$type", attributes},
                   {"$values", engine::Json::array({{{"$type", "Implementations.Fundamentals.IdAttribute, Fundamentals"},
                                                     {"_value", "Bricks"}}})}}}},
                {{"Key", {{"$type", "Implementations.Fundamentals.DynamicsTag, Fundamentals"}}},
                 {"Value",
                  {{"$type", attributes},
                   {"$values", engine::Json::array({{{"$type", "Implementations.Economy.AmountAttribute, Economy"},
                                                     {"_value", 3},
                                                     {"_minValue", -2147483648LL},
                                                     {"_maxValue", 2147483647}},
                                                    {{"$type", "Implementations.Economy.UniqueIdAttribute, Economy"},
                                                     {"_value", guid}}})}}}}})}}}}}};
  EXPECT_EQ(json, expected) << json.dump(1);

  // Read back: exactly the stored attributes, not the ones the reader's constructor made.
  auto read = engine::FromJson<ItemsDictionary>(engine::DumpJson(json), engine::TypeNames::All);
  ASSERT_EQ(read.size(), 1u);
  ItemPtr stack = read.at("Bricks");
  EXPECT_EQ(stack->ItemId(), "Bricks");
  EXPECT_EQ(stack->Amount(), 3);
  // A fresh id here would mean that the one generated during construction had survived the
  // reading.
  EXPECT_EQ(stack->UniqueId(), guid);
  // Exactly the stored amount and unique id. Appending to the constructor's attributes instead of
  // replacing them would give more than two.
  EXPECT_EQ((stack->GetAttributes<DynamicsTag, fundamentals::IAttribute>().size()), 2u);
}

TEST_F(ItemsTest, ItemAttributeNotifiesUnlessTheSameIdIsSetAgain) {
  ItemAttribute attribute;
  std::vector<std::string> seen;
  // Both events write into one list, so the test also fixes their order: the general notification
  // comes before the one that carries the value.
  attribute.OnChanged.Subscribe([&](fundamentals::IAttribute&) { seen.push_back("changed"); });
  attribute.OnValueChanged.Subscribe([&](const std::string& v) { seen.push_back("value:" + v); });

  attribute.SetValue("");  // an empty stored id is always replaced and notified
  attribute.SetValue("Bricks");
  attribute.SetValue("Bricks");
  // Three calls give two pairs of entries: one for the empty id and one for the first "Bricks".
  // The repeated "Bricks" adds nothing.
  EXPECT_EQ(seen, (std::vector<std::string>{"changed", "value:", "changed", "value:Bricks"}));

  auto copy = std::dynamic_pointer_cast<ItemAttribute>(attribute.CopyInstance());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Value(), "Bricks");
  // Equal only to itself, so one list may hold several.
  EXPECT_FALSE(attribute.Equals(copy.get()));
  EXPECT_TRUE(attribute.Equals(&attribute));
}

TEST_F(ItemsTest, RequiredItemKeepsItsRecordAndItsCopyHasNone) {
  RequiredItemAttribute required;
  int changes = 0;
  required.OnChanged.Subscribe([&](fundamentals::IAttribute&) { ++changes; });
  auto record = std::make_shared<ItemParameters>("Bricks", 12);
  required.SetValue(record);
  // Setting the same record again still notifies, unlike ItemAttribute with an unchanged id, so
  // two calls count as 2 changes.
  required.SetValue(record);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(required.Value(), record);

  RequiredItemAttribute other;
  other.SetInstance(&required);
  // Both attributes now point to one record, so a change made to it through either is visible in
  // the other.
  EXPECT_EQ(other.Value(), record);  // the same record, not a copy

  auto copy = std::dynamic_pointer_cast<RequiredItemAttribute>(required.CopyInstance());
  ASSERT_NE(copy, nullptr);
  // CopyInstance does not carry the record over. Whoever copies this attribute must set a record
  // before reading through Value.
  EXPECT_EQ(copy->Value(), nullptr);
  // They are equal although one holds a record and the other null, so equality here does not
  // compare values.
  EXPECT_TRUE(required.Equals(copy.get()));
}

TEST_F(ItemsTest, CategoryMarkersCopyToTheirOwnClassAndEqualOnlyTheirClass) {
  CurrencyTypeAttribute currency;
  ResourceTypeAttribute resource;
  // CopyInstance returns a pointer to a base type, and typeid on the object behind it gives the
  // real class. A marker that inherited another class's copy method would fail here.
  EXPECT_EQ(typeid(*currency.CopyInstance()), typeid(CurrencyTypeAttribute));
  EXPECT_EQ(typeid(*resource.CopyInstance()), typeid(ResourceTypeAttribute));
  EXPECT_TRUE(currency.Equals(currency.CopyInstance().get()));
  EXPECT_FALSE(currency.Equals(&resource));
}

TEST_F(ItemsTest, DefinitionsAreFoundByIdAndBrokenEntriesAreLeftOut) {
  // A definition that never receives an id, so there is nothing to find it by.
  auto noId = std::make_unique<ItemData>();
  // A different object with the same id as defs.bricks. It comes later in the list, so it must
  // lose.
  auto twin = MakeDefinition("Bricks", nullptr);
  ItemsConfig config;
  config._itemsDatas = {engine::Ref<fundamentals::IData>(defs.bricks.get()), engine::Ref<fundamentals::IData>(),
                        engine::Ref<fundamentals::IData>(noId.get()), engine::Ref<fundamentals::IData>(twin.get()),
                        engine::Ref<fundamentals::IData>(defs.money.get())};
  // Capturing starts before the manager is built, so messages from its construction are counted
  // too.
  engine::LogCapture log;
  ItemsManager manager{engine::Ref<ItemsConfig>(&config)};

  EXPECT_EQ(manager.GetItemData("Bricks").Get(), defs.bricks.get());  // the first of a duplicated id
  EXPECT_EQ(manager.GetItemData("Money").Get(), defs.money.get());
  EXPECT_FALSE(manager.GetItemData(""));
  EXPECT_FALSE(manager.GetItemData("Unknown"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "\"Bricks\" is defined twice"));
  // Only the repeated id is reported. The null reference and the definition without an id are left
  // out silently.
  EXPECT_EQ(log.Lines().size(), 1u);

  // Through its installer, with the configuration as the named parameter.
  engine::di::ContainerBuilder builder;
  ItemsManagerInstaller installer;
  installer._itemsConfig = engine::Ref<ItemsConfig>(defs.config.get());
  installer.Install(builder);
  auto scope = builder.Build();
  // Gems is not in the local config above, so finding it shows that the installer passed on the
  // configuration it was given.
  EXPECT_EQ(scope->Resolve<ItemsManager>()->GetItemData("Gems").Get(), defs.gems.get());
  scope->Dispose();
}

}  // namespace
