// Asset contracts: poolability, counters, the contract attribute and the typed asset
// reference.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/runtime/World.h"
#include "engine/serialization/DataFiles.h"
#include "fundamentals/attributes/GameObjectInstance.h"
#include "fundamentals/attributes/IntAttribute.h"
#include "fundamentals/attributes/RegisterTypes.h"
#include "fundamentals/contracts/AssetsContracts.h"
#include "fundamentals/contracts/InstantiateContractAttribute.h"

using namespace fundamentals;

namespace {

using InstanceContract = AddressableInstantiateContract<GameObjectInstance>;

// Each test gets a fresh fixture. World is declared before files because files is constructed from
// it, and destruction runs in reverse, so files goes first.
class ContractsTest : public ::testing::Test {
 protected:
  // Runs once for the suite, not per test, ahead of the first fixture object.
  static void SetUpTestSuite() { RegisterTypes(); }

  // Static because it feeds the initializer of world while the fixture is still being constructed.
  // The path is joined at compile time, so GAME_TEST_DATA_DIR has to be a string literal.
  static engine::WorldSettings Settings() {
    engine::WorldSettings s;
    s.assetsRoot = GAME_TEST_DATA_DIR "/assets";
    return s;
  }
  engine::World world{Settings()};
  engine::DataFiles files{world};
};

TEST_F(ContractsTest, PoolableIsAPropertyOfTheComponentClass) {
  // Each row asks a temporary contract and stores the answer next to the expected one. The result
  // follows the component type argument, not whether the contract is addressed or cloned.
  struct Case {
    const char* name;
    bool poolable;
    bool expected;
  } cases[] = {
      {"addressed pooled instance", InstanceContract().IsPoolable(), true},
      {"addressed attributable instance",
       AddressableInstantiateContract<AttributableGameObjectInstance>().IsPoolable(), true},
      {"addressed plain component", AddressableInstantiateContract<engine::Transform>().IsPoolable(), false},
      {"cloned pooled instance", ObjectInstantiateContract<GameObjectInstance>().IsPoolable(), true},
      {"cloned plain component", ObjectInstantiateContract<engine::Transform>().IsPoolable(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.poolable, c.expected) << c.name;
}

TEST_F(ContractsTest, CountersStartAtZeroAndRefuseNegatives) {
  InstanceContract addressed;
  ObjectInstantiateContract<GameObjectInstance> cloned;
  EXPECT_EQ(addressed.ReferencesCount(), 0);
  EXPECT_EQ(cloned.ObjectsCount(), 0);
  addressed.SetReferencesCount(3);
  cloned.SetObjectsCount(2);
  EXPECT_EQ(addressed.ReferencesCount(), 3);
  EXPECT_EQ(cloned.ObjectsCount(), 2);
  // A negative count is stored as zero rather than ignored: 3 followed by -1 reads 0, not 3.
  addressed.SetReferencesCount(-1);
  cloned.SetObjectsCount(-4);
  EXPECT_EQ(addressed.ReferencesCount(), 0);
  EXPECT_EQ(cloned.ObjectsCount(), 0);
}

TEST_F(ContractsTest, ContractAttributeRaisesOnlyForAnotherContractAndCopiesShareIt) {
  auto first = std::make_shared<InstanceContract>();
  auto second = std::make_shared<InstanceContract>();
  auto attribute = std::make_shared<GameObjectContractAttribute>(first);
  int raised = 0;
  // The lambda captures the local shared pointer by reference, so the subscription does not keep
  // the attribute alive through its own event.
  attribute->OnChanged.Subscribe([&](IAttribute& a) {
    EXPECT_EQ(&a, attribute.get());
    ++raised;
  });

  // The constructor already set this contract, so assigning the same pointer again raises nothing.
  attribute->UpdateValue(first);
  EXPECT_EQ(raised, 0);
  attribute->UpdateValue(second);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(attribute->Contract(), second);

  auto copy = std::dynamic_pointer_cast<GameObjectContractAttribute>(attribute->CopyInstance());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, attribute);
  EXPECT_EQ(copy->Contract(), second);  // the same contract object, not a copy
  // Holding the same contract does not make two attributes equal: both hold second here and Equals
  // is still false.
  EXPECT_FALSE(copy->Equals(attribute.get()));
  EXPECT_EQ(attribute->GetInstance(), attribute);

  auto other = std::make_shared<GameObjectContractAttribute>(first);
  // Takes over the contract of the other attribute. The contract goes from second back to first,
  // which is a real change, so raised moves from 1 to 2.
  attribute->UpdateInstance(other.get());
  EXPECT_EQ(attribute->Contract(), first);
  EXPECT_EQ(raised, 2);
  IntAttribute unrelated;
  // An attribute of an unrelated type carries no contract to take, so both the contract and the
  // count stay as they were.
  attribute->SetInstance(&unrelated);
  EXPECT_EQ(attribute->Contract(), first);
  EXPECT_EQ(raised, 2);
}

TEST_F(ContractsTest, ContractsAreReadFromDataByTheirGenericTypeName) {
  // The same string is used as input and as the expected output below, so the name must survive
  // the round trip character for character.
  const std::string contractType =
      "Implementations.Fundamentals.AddressableInstantiateContract[[Implementations.Fundamentals.GameObjectInstance, "
      "Fundamentals]], Fundamentals";
  const std::string text = R"({"$type": "Implementations.Fundamentals.GameObjectContractAttribute, Fundamentals",
      "_contract": {"$type": ")" + contractType + R"(", "_assetReference": "Pipeline/Instance"}})";
  // Reading through the interface pointer leaves the choice of class to "$type"; the cast then
  // checks which class was built.
  auto attribute = std::dynamic_pointer_cast<GameObjectContractAttribute>(
      engine::FromJson<std::shared_ptr<IAttribute>>(text));
  ASSERT_NE(attribute, nullptr);
  ASSERT_NE(attribute->Contract(), nullptr);
  EXPECT_EQ(attribute->Contract()->AssetReference().AssetGUID(), "Pipeline/Instance");

  engine::Json written = engine::ToJson(std::shared_ptr<IAttribute>(attribute), engine::TypeNames::All);
  EXPECT_EQ(written["_contract"]["$type"], contractType);
  EXPECT_EQ(written["_contract"]["_assetReference"], "Pipeline/Instance");
  // The reference counter is runtime state and is left out of the written data.
  EXPECT_FALSE(written["_contract"].contains("_referencesCount"));
}

TEST_F(ContractsTest, ComponentReferenceAcceptsOnlyTemplatesCarryingItsComponent) {
  ComponentReference<GameObjectInstance> reference("Pipeline/Instance");
  // The trailing true makes the object a template. The live object has the same component but is
  // created without the flag, so only that differs.
  engine::GameObject* carrying = world.CreateObject("Carrying", nullptr, nullptr, true);
  carrying->AddComponent<GameObjectInstance>();
  engine::GameObject* bare = world.CreateObject("Bare", nullptr, nullptr, true);
  engine::GameObject* live = world.CreateObject("Live");
  live->AddComponent<GameObjectInstance>();

  EXPECT_TRUE(reference.ValidateAsset(carrying));
  EXPECT_FALSE(reference.ValidateAsset(bare));
  EXPECT_FALSE(reference.ValidateAsset(live));  // a scene object, not a template
  EXPECT_FALSE(reference.ValidateAsset(nullptr));
  // A string equal to the reference's own key is still refused, since the check looks at the asset
  // and not at its address.
  EXPECT_FALSE(reference.ValidateAsset(std::string("Pipeline/Instance")));
}

TEST_F(ContractsTest, ComponentReferenceCompletesWithTheComponentOfTheCopyOrTemplate) {
  ComponentReference<GameObjectInstance> reference("Pipeline/Instance");
  // Both requests start before any frame runs and are given three frames to finish. Results are
  // read only once IsDone holds.
  auto instantiated = reference.InstantiateAsync();
  auto loaded = reference.LoadAssetAsync();
  world.StepFrames(3);
  ASSERT_TRUE(instantiated.IsDone());
  ASSERT_TRUE(loaded.IsDone());
  GameObjectInstance* copy = instantiated.Result().Get();
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->GetGameObject().IsTemplate());
  ASSERT_NE(loaded.Result().Get(), nullptr);
  EXPECT_TRUE(loaded.Result()->GetGameObject().IsTemplate());

  // After the release and one more step the result tests false, so the copy pointer must not be
  // used past this point.
  ComponentReference<GameObjectInstance>::ReleaseInstance(instantiated);
  world.Step();
  EXPECT_FALSE(instantiated.Result());
}

}  // namespace
