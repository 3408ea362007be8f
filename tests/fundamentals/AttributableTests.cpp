// Attributable containers: lookup, add and merge, removal, the tag cache, the events,
// the override component, pooled instances and the JSON form.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/runtime/World.h"
#include "engine/serialization/Archive.h"
#include "fundamentals/attributes/Attributable.h"
#include "fundamentals/attributes/AttributableOverrider.h"
#include "fundamentals/attributes/BoolAttribute.h"
#include "fundamentals/attributes/FloatAttribute.h"
#include "fundamentals/attributes/GameObjectInstance.h"
#include "fundamentals/attributes/IntAttribute.h"
#include "fundamentals/attributes/RegisterTypes.h"
#include "fundamentals/attributes/StringAttribute.h"
#include "fundamentals/attributes/Tags.h"

using namespace fundamentals;
using engine::Json;
using engine::TypeNames;

namespace {

// One recorded event. The shared pointers keep the tag and attribute alive after a removal, so
// tests can still compare them by address.
struct Notice {
  std::string kind;
  TagPtr tag;
  AttributePtr attribute;
};

// An attributable with its two events recorded.
struct Recorded {
  // The handlers capture this, so a recorder must stay where it was built while its target can
  // still announce. Events from before its construction are missed, which tests use: they fill the
  // container first and then start with an empty list.
  explicit Recorded(IAttributable& target) : target(target) {
    target.OnAttributeAdded.Subscribe(
        [this](const TagPtr& t, const AttributePtr& a) { events.push_back({"added", t, a}); });
    target.OnAttributeRemoved.Subscribe(
        [this](const TagPtr& t, const AttributePtr& a) { events.push_back({"removed", t, a}); });
  }
  IAttributable& target;
  std::vector<Notice> events;
};

// Lists the attributes under a tag in stored order, as raw pointers for comparison by identity. An
// unknown tag and a tag with an emptied list both give an empty result; ContainTag tells them
// apart.
std::vector<IAttribute*> Stored(IAttributable& a, const TagPtr& tag) {
  std::vector<IAttribute*> out;
  auto it = a.Attributes().find(tag);
  if (it != a.Attributes().end())
    for (const auto& e : it->second) out.push_back(e.get());
  return out;
}

// Shared lookup keys. Tags are equal by class, not by address, so these find entries whose stored
// key is another object of the same class.
const TagPtr kStatics = std::make_shared<StaticsTag>();
const TagPtr kEffects = std::make_shared<EffectsTag>();
const TagPtr kVariables = std::make_shared<VariablesTag>();

// ---------------------------------------------------------------- lookup

TEST(GetAttributeTest, WithoutAnAttributeAnyDerivedClassMatchesWithOneOnlyItsExactClass) {
  Attributable a;
  auto level = std::make_shared<LevelAttribute>(2, 0, 9);
  a.AddAttribute<StaticsTag, LevelAttribute>(nullptr, level);

  EXPECT_EQ((a.GetAttribute<StaticsTag, IntAttribute>()), level);
  // The sample's exact class decides, not its values: an IntAttribute sample misses the stored
  // LevelAttribute although that derives from it, while a default LevelAttribute finds the one
  // built with 2, 0, 9.
  EXPECT_EQ((a.GetAttribute<StaticsTag, IntAttribute>(nullptr, std::make_shared<IntAttribute>())), nullptr);
  EXPECT_EQ((a.GetAttribute<StaticsTag, IntAttribute>(nullptr, std::make_shared<LevelAttribute>())), level);
  EXPECT_EQ((a.GetAttribute<DynamicsTag, IntAttribute>()), nullptr);
  EXPECT_TRUE((a.ContainAttribute<StaticsTag, LevelAttribute>()));
  EXPECT_FALSE((a.ContainAttribute<StaticsTag, FloatAttribute>()));
}

TEST(GetAttributesTest, CollectsEveryDerivedElementOrWithAnAttributeExactlyTheGenericClass) {
  Attributable a;
  auto level = std::make_shared<LevelAttribute>();
  auto plain = std::make_shared<IntAttribute>();
  auto capacity = std::make_shared<CapacityAttribute>();
  // Three different exact classes, so none is merged into another and all keep their order. The
  // BoolAttribute added next shares the tag but is left out of queries for IntAttribute.
  a.AddAttributes<StaticsTag, IntAttribute>({level, plain, capacity});
  a.AddAttribute<StaticsTag, BoolAttribute>();

  auto all = a.GetAttributes<StaticsTag, IntAttribute>();
  EXPECT_EQ(all, (std::vector<std::shared_ptr<IntAttribute>>{level, plain, capacity}));
  // The given object only switches to exact matching on the generic class.
  auto exact = a.GetAttributes<StaticsTag, IntAttribute>(nullptr, std::make_shared<LevelAttribute>());
  EXPECT_EQ(exact, (std::vector<std::shared_ptr<IntAttribute>>{plain}));

  a.RemoveAttribute<StaticsTag, IntAttribute>(nullptr, plain);
  EXPECT_EQ(all.size(), 3u);  // a snapshot
  EXPECT_TRUE((a.GetAttributes<DynamicsTag, IntAttribute>().empty()));
}

// ---------------------------------------------------------------- add and merge

TEST(AddAttributeTest, AnAttributeOfAStoredClassIsMergedIntoTheStoredOneSilently) {
  Attributable a;
  auto stored = std::make_shared<IntAttribute>(3, 0, 10);
  // Added before the recorder exists, so that any event recorded later would come from the merge.
  a.AddAttribute<StaticsTag, IntAttribute>(nullptr, stored);
  Recorded rec(a);
  std::vector<std::string> changes;
  stored->OnChanged.Subscribe([&](IAttribute&) { changes.push_back("changed"); });
  stored->OnValueChanged.Subscribe([&](int v) { changes.push_back("value=" + std::to_string(v)); });

  auto passed = std::make_shared<IntAttribute>(5, 0, 10);
  a.AddAttribute<StaticsTag, IntAttribute>(nullptr, passed);

  EXPECT_EQ(Stored(a, kStatics), (std::vector<IAttribute*>{stored.get()}));
  EXPECT_EQ(stored->Value(), 5);
  // The merge changes the value from 3 to 5 through the stored attribute, which raises its own two
  // events in this order. The container stays silent, since the set of attributes is the same.
  EXPECT_EQ(changes, (std::vector<std::string>{"changed", "value=5"}));
  EXPECT_TRUE(rec.events.empty());
  // The container kept no reference to the passed object; just its value was taken over.
  EXPECT_EQ(passed.use_count(), 1);
}

TEST(AddAttributeTest, ASubclassBesideItsBaseIsAppendedAndAnnounced) {
  Attributable a;
  auto base = std::make_shared<IntAttribute>();
  a.AddAttribute<StaticsTag, IntAttribute>(nullptr, base);
  Recorded rec(a);
  auto level = std::make_shared<LevelAttribute>();
  // The exact classes differ, so this is no merge even though LevelAttribute is an IntAttribute;
  // the new one goes after the base and is announced.
  a.AddAttribute<StaticsTag, IntAttribute>(nullptr, level);

  EXPECT_EQ(Stored(a, kStatics), (std::vector<IAttribute*>{base.get(), level.get()}));
  ASSERT_EQ(rec.events.size(), 1u);
  EXPECT_EQ(rec.events[0].kind, "added");
  // Compared with Equals because no tag was passed in: the announced one is a different object
  // from kStatics, of the same class.
  EXPECT_TRUE(rec.events[0].tag->Equals(kStatics.get()));
  EXPECT_EQ(rec.events[0].attribute, level);
}

TEST(AddAttributeTest, WithoutAnAttributeANewOneIsMadeAndNullSequencesAreIgnored) {
  Attributable a;
  Recorded rec(a);
  a.AddAttribute<VariablesTag, FloatAttribute>();
  // The second call finds a FloatAttribute already stored and merges into it, so there is still a
  // single event.
  a.AddAttribute<VariablesTag, FloatAttribute>();
  ASSERT_EQ(rec.events.size(), 1u);
  EXPECT_NE(std::dynamic_pointer_cast<FloatAttribute>(rec.events[0].attribute), nullptr);

  // A null in place of the whole sequence is a no-op for adding, with or without a tag, and for
  // removing, as the unchanged event count shows.
  a.AddAttributes<VariablesTag, BoolAttribute>(nullptr);
  a.AddAttributes<VariablesTag, BoolAttribute>(std::make_shared<VariablesTag>(), nullptr);
  a.RemoveAttributes<VariablesTag, FloatAttribute>(nullptr);
  EXPECT_EQ(rec.events.size(), 1u);
}

TEST(AddAttributeTest, SubscribersSeeTheChangeAndMayChangeTheAttributableAgain) {
  Attributable a;
  bool seen = false;
  a.OnAttributeAdded.Subscribe([&](const TagPtr&, const AttributePtr& added) {
    // Ends the recursion: the IntAttribute added below raises this same event again, and that
    // inner call returns here.
    if (!std::dynamic_pointer_cast<BoolAttribute>(added)) return;
    // True only if the attribute is stored before the event goes out. The handler then adds and
    // removes entries, so the container must have finished its own change by the time it
    // announces.
    seen = a.ContainAttribute<EffectsTag, BoolAttribute>();
    a.AddAttribute<VariablesTag, IntAttribute>();
    a.RemoveAttribute<EffectsTag, BoolAttribute>();
  });
  a.AddAttribute<EffectsTag, BoolAttribute>();
  EXPECT_TRUE(seen);
  EXPECT_FALSE((a.ContainAttribute<EffectsTag, BoolAttribute>()));
  EXPECT_TRUE((a.ContainAttribute<VariablesTag, IntAttribute>()));
}

// ---------------------------------------------------------------- tags

TEST(GetTagTest, AFreshTagEachCallUntilOneIsStoredThenTheStoredKey) {
  Attributable a;
  auto first = a.GetTag<VariablesTag>();
  auto second = a.GetTag<VariablesTag>();
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, second);
  // Asking for a tag does not store it, which is why the two calls above gave two different
  // objects.
  EXPECT_FALSE(a.ContainTag(first));

  auto stored = std::make_shared<VariablesTag>();
  // The tag passed in becomes the key itself, and from then on GetTag returns this object.
  a.AddAttribute<VariablesTag, FloatAttribute>(stored, nullptr);
  EXPECT_EQ(a.GetTag<VariablesTag>(), stored);
  EXPECT_EQ(a.GetTag<VariablesTag>(), stored);
  // A tag handed out earlier still works as a key, because it is equal by class to the stored one.
  EXPECT_TRUE(a.ContainTag(second));
}

// ---------------------------------------------------------------- removal

TEST(RemoveAttributeTest, AnAbsentMarkerIsSilentAndTheLastRemovalKeepsTheTag) {
  Attributable a;
  Recorded rec(a);
  a.RemoveAttribute<EffectsTag, BoolAttribute>();
  a.AddAttribute<EffectsTag, IntAttribute>();
  // The tag exists now but holds no BoolAttribute, so this is as silent as the removal from an
  // empty container above.
  a.RemoveAttribute<EffectsTag, BoolAttribute>();
  ASSERT_EQ(rec.events.size(), 1u);

  auto stored = rec.events[0].attribute;
  a.RemoveAttribute<EffectsTag, IntAttribute>();
  ASSERT_EQ(rec.events.size(), 2u);
  EXPECT_EQ(rec.events[1].kind, "removed");
  EXPECT_EQ(rec.events[1].attribute, stored);
  // Removing the last attribute leaves the tag with an empty list, so ContainTag stays true and
  // cannot be used to ask whether something is stored.
  EXPECT_TRUE(a.ContainTag(kEffects));
  EXPECT_TRUE(Stored(a, kEffects).empty());
}

TEST(RemoveAttributeTest, RemovesTheStoredAttributeOfExactlyTheGivenClass) {
  Attributable a;
  auto base = std::make_shared<IntAttribute>();
  auto level = std::make_shared<LevelAttribute>();
  a.AddAttributes<StaticsTag, IntAttribute>({base, level});
  Recorded rec(a);

  // The base attribute "equals" every level attribute and comes first; it stays.
  a.RemoveAttribute<StaticsTag, IntAttribute>(nullptr, level);
  EXPECT_EQ(Stored(a, kStatics), (std::vector<IAttribute*>{base.get()}));

  a.AddAttribute<StaticsTag, IntAttribute>(nullptr, level);
  auto stranger = std::make_shared<LevelAttribute>();
  // The stranger is a different object, yet the stored LevelAttribute goes, because the exact
  // class picks the one to remove. Listeners receive the stranger, so they must not rely on the
  // announced object being the one that was stored.
  a.RemoveAttribute<StaticsTag, IntAttribute>(nullptr, stranger);
  EXPECT_EQ(Stored(a, kStatics), (std::vector<IAttribute*>{base.get()}));
  // Announced with the caller's object.
  EXPECT_EQ(rec.events.back().attribute, stranger);

  // No CapacityAttribute is stored, so nothing goes; its base class IntAttribute does not stand in
  // for it.
  a.RemoveAttribute<StaticsTag, IntAttribute>(nullptr, std::make_shared<CapacityAttribute>());
  EXPECT_EQ(Stored(a, kStatics), (std::vector<IAttribute*>{base.get()}));
}

// A contract-like attribute: equal only to itself.
class ByIdentityAttribute : public IAttribute {
 public:
  // Both copying methods do nothing and Equals is not overridden, so two objects of this class
  // share nothing but their class.
  void SetInstance(const IAttribute*) override {}
  void UpdateInstance(const IAttribute*) override {}
  std::shared_ptr<IAttribute> CopyInstance() const override { return std::make_shared<ByIdentityAttribute>(); }
};

TEST(RemoveAttributeTest, AnotherObjectOfAnIdentityEqualClassRemovesAndAnnouncesTheStoredOne) {
  Attributable a;
  auto stored = std::make_shared<ByIdentityAttribute>();
  a.AddAttribute<StaticsTag, IAttribute>(nullptr, stored);
  Recorded rec(a);
  // The class finds the stored attribute even though the two objects are not equal. Here the
  // stored one is announced, unlike the LevelAttribute case above, where the caller's equal object
  // was.
  a.RemoveAttribute<StaticsTag, IAttribute>(nullptr, std::make_shared<ByIdentityAttribute>());
  EXPECT_TRUE(Stored(a, kStatics).empty());
  ASSERT_EQ(rec.events.size(), 1u);
  EXPECT_EQ(rec.events[0].attribute, stored);
}

TEST(ContainAttributesTest, EmptyIsTrueNullIsFalseAndOneMissingFails) {
  Attributable a;
  a.AddAttribute<StaticsTag, IntAttribute>();
  const std::vector<std::shared_ptr<IAttribute>> empty;
  // An empty sequence asks for nothing, so it is contained; a null one is refused, both with the
  // tag class alone and with an explicit tag under ITag.
  EXPECT_TRUE((a.ContainAttributes<StaticsTag, IAttribute>(empty)));
  EXPECT_FALSE((a.ContainAttributes<StaticsTag, IAttribute>(nullptr)));
  EXPECT_FALSE((a.ContainAttributes<ITag, IAttribute>(kStatics, nullptr)));
  EXPECT_TRUE((a.ContainAttributes<StaticsTag, IAttribute>({std::make_shared<IntAttribute>()})));
  // The IntAttribute is found but the LevelAttribute is not, and a single miss makes the whole
  // answer false.
  EXPECT_FALSE((a.ContainAttributes<StaticsTag, IAttribute>(
      {std::make_shared<IntAttribute>(), std::make_shared<LevelAttribute>()})));
}

// ---------------------------------------------------------------- every container

class ContainersTest : public ::testing::Test {
 protected:
  // Must be declared before object, whose initialiser creates a game object and needs a world to
  // create it in.
  engine::World world;
  engine::GameObject* object = engine::GameObject::Create("o");
};

// Each container class runs the same algorithm through the interface.
TEST_F(ContainersTest, EveryContainerClassAddsMergesAndRemovesAlike) {
  // Names go with the pointers so that a failure tells which class broke. The pointers refer to
  // the locals below and to two components on the fixture's object, all of which outlive the loop.
  std::vector<std::pair<std::string, IAttributable*>> containers;
  Attributable plain;
  AttributableContainer container;
  AttributableData data;
  AttributableScriptableObject asset;
  AttributableScriptableData dataAsset;
  containers = {{"Attributable", &plain},
                {"AttributableContainer", &container},
                {"AttributableData", &data},
                {"AttributableScriptableObject", &asset},
                {"AttributableScriptableData", &dataAsset},
                {"AttributableMonoBehaviour", object->AddComponent<AttributableMonoBehaviour>()},
                {"AttributableGameObjectInstance", object->AddComponent<AttributableGameObjectInstance>()}};
  for (auto& [name, target] : containers) {
    SCOPED_TRACE(name);
    Recorded rec(*target);
    auto stored = std::make_shared<IntAttribute>(1, 0, 10);
    target->AddAttribute<DynamicsTag, IntAttribute>(nullptr, stored);
    target->AddAttribute<DynamicsTag, IntAttribute>(nullptr, std::make_shared<IntAttribute>(4, 0, 0));
    EXPECT_EQ(stored->Value(), 4);
    EXPECT_EQ((target->GetAttribute<DynamicsTag, IntAttribute>()), stored);
    target->RemoveAttribute<DynamicsTag, IntAttribute>();
    // Two events for three changes: the add and the removal. The merge in between shows just as
    // the stored value going from 1 to 4.
    ASSERT_EQ(rec.events.size(), 2u);
    EXPECT_EQ(rec.events[1].attribute, stored);
    // GetTag returns the key that stayed behind after the removal.
    EXPECT_TRUE((target->ContainTag(target->GetTag<DynamicsTag>())));
  }
}

TEST_F(ContainersTest, OverriderCopiesIntoStoredAttributesAndAddsOnlyWhenAsked) {
  for (bool addNew : {false, true}) {
    SCOPED_TRACE(addNew);
    // A new component for each pass, so what the first pass did to its target cannot reach the
    // second.
    auto* target = object->AddComponent<AttributableMonoBehaviour>();
    auto stored = std::make_shared<IntAttribute>(1, 0, 10);
    target->AddAttribute<StaticsTag, IntAttribute>(nullptr, stored);
    Recorded rec(*target);

    auto imposedInt = std::make_shared<IntAttribute>(5, 0, 10);
    auto imposedLevel = std::make_shared<LevelAttribute>(2, 0, 10);
    auto imposedFlag = std::make_shared<BoolAttribute>(true);
    // Holds back the start of the overrider until CommitBatch. Its target, its flag and its
    // attributes have to be set by then, because that is when it applies them.
    world.BeginBatch();
    engine::GameObject* holder = engine::GameObject::Create("overrider");
    auto* overrider = holder->AddComponent<AttributableOverrider>();
    overrider->SetTarget(engine::Ref<IAttributable>(target));
    overrider->SetAddNewAttributes(addNew);
    // imposedInt meets a stored attribute of its own class; imposedLevel does not, as the exact
    // class counts, so it is treated as new like the flag under the other tag.
    overrider->Attributes()[kStatics] = {imposedInt, imposedLevel};
    overrider->Attributes()[kVariables] = {imposedFlag};
    world.CommitBatch();

    EXPECT_EQ(stored->Value(), 5);
    // The lookup by imposedInt's class returns the stored object: the value 5 was copied into it
    // and the object was not exchanged.
    EXPECT_EQ((target->GetAttribute<StaticsTag, IntAttribute>(nullptr, imposedInt)), stored);
    if (addNew) {
      EXPECT_EQ((target->GetAttribute<StaticsTag, LevelAttribute>()), imposedLevel);
      EXPECT_EQ((target->GetAttribute<VariablesTag, BoolAttribute>()), imposedFlag);
      // The level and the flag are announced as added, and they are the imposed objects
      // themselves. The integer was merged, which raises no container event.
      EXPECT_EQ(rec.events.size(), 2u);
    } else {
      EXPECT_FALSE((target->ContainAttribute<StaticsTag, LevelAttribute>()));
      // Without adding, not even an empty entry for the tag is left behind.
      EXPECT_FALSE(target->ContainTag(kVariables));
      EXPECT_TRUE(rec.events.empty());
    }
  }
}

TEST_F(ContainersTest, ReleaseOnlyAnnouncesTheInstance) {
  auto* instance = object->AddComponent<AttributableGameObjectInstance>();
  instance->Release();  // nobody listens: nothing happens
  instance->SetAssetGUID("guid-1");
  std::vector<IAssetInstance*> released;
  instance->OnReleased.Subscribe([&](IAssetInstance& i) { released.push_back(&i); });
  // Release does no more than raise the event. The asset id stays and the object stays active, so
  // taking the instance back is up to whoever subscribed.
  instance->Release();
  EXPECT_EQ(released, (std::vector<IAssetInstance*>{instance}));
  EXPECT_EQ(instance->AssetGUID(), "guid-1");
  EXPECT_EQ(instance->AssetObject(), object);
  EXPECT_TRUE(object->ActiveSelf());
}

// ---------------------------------------------------------------- JSON

// An item-like attributable with a member of its own.
class ItemLike : public Attributable {
 public:
  std::string _itemId;

 protected:
  void SerializeMembers(engine::Archive& archive) override {
    // The base call handles "_attributes"; without it an item would lose its tags and attributes
    // both when written and when read, since one method serves both directions.
    Attributable::SerializeMembers(archive);
    archive.Field("_itemId", _itemId);
  }
};

class AttributableJsonTest : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite. Registering the same types twice on purpose
  // shows that a repeated call is accepted.
  static void SetUpTestSuite() {
    RegisterTypes();
    RegisterTypes();
    engine::TypeRegistry::Register<ItemLike>("Tests.ItemLike, FundamentalsTests");
  }

  // Builds a new item each time: one attribute under StaticsTag, then two under DynamicsTag. The
  // JSON tests expect exactly this order.
  static std::shared_ptr<ItemLike> MakeItem() {
    auto item = std::make_shared<ItemLike>();
    item->_itemId = "bricks";
    item->AddAttribute<StaticsTag, IdAttribute>(nullptr, std::make_shared<IdAttribute>("u-1"));
    item->AddAttribute<DynamicsTag, IntAttribute>(nullptr, std::make_shared<IntAttribute>(7, 0, 100));
    item->AddAttribute<DynamicsTag, BoolAttribute>(nullptr, std::make_shared<BoolAttribute>(true));
    return item;
  }
};

TEST_F(AttributableJsonTest, TypeNamesOnEveryObjectGiveTheSavedForm) {
  // Written through a pointer to the base class, so "$type" has to name ItemLike for a reader to
  // restore the right class.
  Json json = engine::ToJson(std::shared_ptr<Attributable>(MakeItem()), TypeNames::All);
  const std::string list = "List[[Implementations.Fundamentals.IAttribute, Fundamentals]]";
  // The dictionary becomes a list of Key and Value pairs, because its keys are objects and JSON
  // member names can only be strings. IntAttribute also writes its bounds, while the other two
  // write a value alone.
  const Json expected = {
      {"$type", "Tests.ItemLike, FundamentalsTests"},
      {"_itemId", "bricks"},
      {"_attributes",
       {{"$type",
         "List[[KeyValuePair[[Implementations.Fundamentals.ITag, Fundamentals],[" + list + "]]]]"},
        {"$values",
         Json::array(
             {{{"Key", {{"$type", "Implementations.Fundamentals.StaticsTag, Fundamentals"}}},
               {"Value",
                {{"$type", list},
                 {"$values", Json::array({{{"$type", "Implementations.Fundamentals.IdAttribute, Fundamentals"},
                                           {"_value", "u-1"}}})}}}},
              {{"Key", {{"$type", "Implementations.Fundamentals.DynamicsTag, Fundamentals"}}},
               {"Value",
                {{"$type", list},
                 {"$values", Json::array({{{"$type", "Implementations.Fundamentals.IntAttribute, Fundamentals"},
                                           {"_value", 7},
                                           {"_minValue", 0},
                                           {"_maxValue", 100}},
                                          {{"$type", "Implementations.Fundamentals.BoolAttribute, Fundamentals"},
                                           {"_value", true}}})}}}}})}}}};
  EXPECT_EQ(json, expected) << json.dump(1);
}

TEST_F(AttributableJsonTest, RoundTripKeepsValuesBoundsOrderAndTagClasses) {
  // Either mode must write enough type names to restore tags, attributes and the item from their
  // base types.
  for (TypeNames names : {TypeNames::All, TypeNames::Auto}) {
    std::string text = engine::ToJsonText(std::shared_ptr<Attributable>(MakeItem()), names);
    auto read = std::dynamic_pointer_cast<ItemLike>(engine::FromJson<std::shared_ptr<Attributable>>(text));
    ASSERT_NE(read, nullptr) << text;
    EXPECT_EQ(read->_itemId, "bricks");

    std::vector<std::string> tagOrder;
    // Collects the class of each key in iteration order, so a reader that sorted or shuffled the
    // entries would fail here.
    for (const auto& [tag, attributes] : read->Attributes()) tagOrder.push_back(typeid(*tag).name());
    EXPECT_EQ(tagOrder, (std::vector<std::string>{typeid(StaticsTag).name(), typeid(DynamicsTag).name()}));

    auto amount = read->GetAttribute<DynamicsTag, IntAttribute>(std::make_shared<DynamicsTag>(), nullptr);
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(typeid(*amount), typeid(IntAttribute));
    EXPECT_EQ(amount->Value(), 7);
    EXPECT_EQ(amount->MinValue(), 0);
    EXPECT_EQ(amount->MaxValue(), 100);
    EXPECT_TRUE((read->GetAttribute<DynamicsTag, BoolAttribute>()->Value()));
    EXPECT_EQ((read->GetAttribute<StaticsTag, StringAttribute>()->Value()), "u-1");
    // The lookup above accepts a derived class, so it alone would not show whether the attribute
    // came back as an IdAttribute; the same goes for the typeid check on the amount.
    EXPECT_EQ(typeid(*read->GetAttribute<StaticsTag, StringAttribute>()), typeid(IdAttribute));
  }
}

TEST_F(AttributableJsonTest, ReadingReplacesTheDictionaryAndTheTagCacheStaysValid) {
  Attributable target;
  target.AddAttribute<VariablesTag, FloatAttribute>();
  // Taken before the read so that the container has already served this tag from its dictionary,
  // which the read is about to replace.
  auto cached = target.GetTag<VariablesTag>();
  ASSERT_TRUE(target.ContainTag(cached));

  Json json = engine::ToJson(std::shared_ptr<Attributable>(MakeItem()), TypeNames::All);
  // Turns the saved item into a plain Attributable: the member it lacks is removed, and the type
  // name is changed to match the target.
  json.erase("_itemId");
  json["$type"] = engine::TypeRegistry::NameOf<Attributable>();
  engine::SerializeContext context;
  engine::ReadInto(target, json, context);

  EXPECT_FALSE(target.ContainTag(cached));
  // Just StaticsTag and DynamicsTag from the JSON remain. The entry from before the read is gone,
  // so reading replaces and does not merge.
  EXPECT_EQ(target.Attributes().size(), 2u);
  // Needs a valid key for VariablesTag although the one used earlier has left the dictionary. The
  // old tag then finds the new entry by its class.
  target.AddAttribute<VariablesTag, BoolAttribute>();
  EXPECT_TRUE((target.ContainAttribute<VariablesTag, BoolAttribute>(cached, nullptr)));
}

TEST_F(AttributableJsonTest, ATagClassNamedTwiceFailsTheRead) {
  const std::string tag = R"({"$type": "Implementations.Fundamentals.DynamicsTag, Fundamentals"})";
  const std::string text = R"({"$type": "Implementations.Fundamentals.Attributable, Fundamentals",
    "_attributes": [{"Key": )" + tag + R"(, "Value": []}, {"Key": )" + tag + R"(, "Value": []}]})";
  // The two keys are separate objects of one class and therefore equal, so the second would clash
  // with the first. The read throws instead of merging the lists or dropping one.
  EXPECT_THROW(engine::FromJson<std::shared_ptr<Attributable>>(text), engine::SerializationError);

  // The same entry given once is accepted, so the repetition was the cause. The root has no
  // "$type" here and the declared type is used; the empty list still creates the tag.
  const std::string once = R"({"_attributes": [{"Key": )" + tag + R"(, "Value": []}]})";
  auto read = engine::FromJson<std::shared_ptr<Attributable>>(once);
  EXPECT_TRUE(read->ContainTag(std::make_shared<DynamicsTag>()));
}

// What a data list naming the joined interface can hold.
class DataRecord : public Attributable, public virtual IAttributableData {};

TEST_F(AttributableJsonTest, AFieldOfTheAttributableDataInterfaceReadsAnyClassThatJoinsBoth) {
  // Has to come before the read, which finds the class by the name in "$type".
  engine::TypeRegistry::Register<DataRecord>("Tests.DataRecord, FundamentalsTests");
  EXPECT_EQ(engine::TypeRegistry::NameOf<IAttributableData>(),
            "Implementations.Fundamentals.IAttributableData, Fundamentals");
  auto read = engine::FromJson<std::shared_ptr<IAttributableData>>(R"({"$type": "Tests.DataRecord, FundamentalsTests",
      "_attributes": [{"Key": {"$type": "Implementations.Fundamentals.StaticsTag, Fundamentals"}, "Value": [
        {"$type": "Implementations.Fundamentals.IdAttribute, Fundamentals", "_value": "record"}]}]})");
  ASSERT_NE(read, nullptr);
  EXPECT_EQ((read->GetAttribute<StaticsTag, IdAttribute>()->Value()), "record");
  EXPECT_NE(dynamic_cast<IData*>(read.get()), nullptr);
  const char* notData = R"({"$type": "Implementations.Fundamentals.Attributable, Fundamentals"})";
  // The named class is registered but does not fit the requested interface, so the read throws
  // instead of returning null.
  EXPECT_THROW(engine::FromJson<std::shared_ptr<IAttributableData>>(notData), engine::SerializationError);
}

TEST_F(AttributableJsonTest, TagNamesFollowTheirNamespaces) {
  // These strings are what "$type" holds in saved JSON, so changing one would leave existing data
  // with a name the registry no longer knows. The part before the class differs from tag to tag,
  // so it cannot be derived from the class name.
  EXPECT_EQ(engine::TypeRegistry::NameOf<StaticsTag>(), "Implementations.Fundamentals.StaticsTag, Fundamentals");
  EXPECT_EQ(engine::TypeRegistry::NameOf<EffectsTag>(), "Implementations.EffectsTag, Fundamentals");
  EXPECT_EQ(engine::TypeRegistry::NameOf<ComponentsTag>(), "Implementations.Units.ComponentsTag, Fundamentals");
  EXPECT_EQ(engine::TypeRegistry::NameOf<UpgradesTag>(), "Implementations.Upgrades.UpgradesTag, Fundamentals");
  EXPECT_EQ(engine::TypeRegistry::NameOf<CharactersTag>(), "Implementations.Characters.CharactersTag, Fundamentals");
}

}  // namespace
