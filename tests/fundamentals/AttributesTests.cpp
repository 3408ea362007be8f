// Value attributes: clamping, change tests, event order, merge and copy rules, and the
// equality of attributes and tags.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/runtime/World.h"
#include "engine/serialization/DataFiles.h"
#include "fundamentals/attributes/Attributable.h"
#include "fundamentals/attributes/BoolAttribute.h"
#include "fundamentals/attributes/ColorAttribute.h"
#include "fundamentals/attributes/FloatAttribute.h"
#include "fundamentals/attributes/IntAttribute.h"
#include "fundamentals/attributes/ReferenceAttributes.h"
#include "fundamentals/attributes/StringAttribute.h"
#include "fundamentals/attributes/Tags.h"
#include "fundamentals/attributes/Vector3Attribute.h"
#include "fundamentals/attributes/RegisterTypes.h"
#include "tests/TempFolder.h"

using namespace fundamentals;

namespace {

// Records OnChanged ("changed") and OnValueChanged ("value=<v>") in raise order.
template <class A>
std::shared_ptr<std::vector<std::string>> Record(A& attribute) {
  // The trace sits behind a shared_ptr that both handlers capture by value, so it stays valid for
  // as long as the subscriptions do, even if the caller drops the returned pointer. The attribute
  // itself is captured by reference and has to stay where it is while it can still raise events.
  auto trace = std::make_shared<std::vector<std::string>>();
  attribute.OnChanged.Subscribe([trace, &attribute](IAttribute& a) {
    EXPECT_EQ(&a, static_cast<IAttribute*>(&attribute));
    trace->push_back("changed");
  });
  // The entry's text depends on the value type. An int 3 gives "value=3", a bool is promoted to
  // int and gives "value=1", and a type without a std::to_string overload, such as a string or a
  // vector, gives just "value".
  attribute.OnValueChanged.Subscribe([trace](const auto& v) {
    if constexpr (requires { std::to_string(v); })
      trace->push_back("value=" + std::to_string(v));
    else
      trace->push_back("value");
  });
  return trace;
}

using Trace = std::vector<std::string>;

// ---------------------------------------------------------------- IntAttribute

struct SetValueCase {
  const char* name;
  int min, max, initial, request;
  int stored;
  // Tells whether the request differs from the value held before the call, which is not the same
  // as the stored value changing.
  bool notifies;
};

class IntSetValueTest : public ::testing::TestWithParam<SetValueCase> {};

TEST_P(IntSetValueTest, ClampsAndNotifiesWhenTheRequestDiffers) {
  const SetValueCase& c = GetParam();
  // The constructor takes value, lower bound, upper bound, while SetValueCase lists the two bounds
  // first.
  IntAttribute a(c.initial, c.min, c.max);
  auto trace = Record(a);
  a.SetValue(c.request);
  EXPECT_EQ(a.Value(), c.stored);
  if (c.notifies)
    EXPECT_EQ(*trace, (Trace{"changed", "value=" + std::to_string(c.stored)}));
  else
    EXPECT_TRUE(trace->empty());
}

// With bounds 0..10 and 10 stored, a request of 12 differs from 10 and so notifies, although
// clamping stores 10 again. With crossed bounds 5 and 3 the lower bound applies first and the
// upper last: -7 rises to 5, then drops to 3. std::clamp cannot replace this, as its behaviour is
// undefined when the lower bound exceeds the upper. The names become test names, so they must be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntSetValueTest,
    ::testing::Values(SetValueCase{"NewAttributeHoldsZero", 0, 0, 0, 5, 0, true},
                      SetValueCase{"AboveTheBoundAlreadyThereStillNotifies", 0, 10, 10, 12, 10, true},
                      SetValueCase{"SameValueIsSilent", 0, 10, 10, 10, 10, false},
                      SetValueCase{"BelowTheLowerBound", 2, 10, 5, -4, 2, true},
                      SetValueCase{"CrossedBoundsUpperWinsFromBelow", 5, 3, 0, -7, 3, true},
                      SetValueCase{"CrossedBoundsUpperWinsInBetween", 5, 3, 0, 4, 3, true},
                      SetValueCase{"CrossedBoundsUpperWinsFromAbove", 5, 3, 0, 100, 3, true},
                      SetValueCase{"CrossedBoundsSameValueIsSilent", 5, 3, 3, 3, 3, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IntAttributeTest, SumsNearTheIntRangeClampInsteadOfOverflowing) {
  IntAttribute a(INT_MAX - 1, INT_MIN, INT_MAX);
  // The exact sum is INT_MAX + 9. Signed overflow is undefined in C++, so the sum has to be formed
  // in a wider type or checked before the clamp.
  a.IncreaseValue(10);
  EXPECT_EQ(a.Value(), INT_MAX);
  a.IncreaseValue(INT_MAX);
  EXPECT_EQ(a.Value(), INT_MAX);

  IntAttribute low(INT_MIN + 1, INT_MIN, INT_MAX);
  low.DecreaseValue(10);
  EXPECT_EQ(low.Value(), INT_MIN);

  // Negating INT_MIN itself does not fit in an int.
  IntAttribute zero(0, INT_MIN, INT_MAX);
  // Taking away INT_MIN means adding 2147483648, one more than INT_MAX, so the result clamps to
  // INT_MAX. An implementation that called IncreaseValue(-amount) in plain int would overflow
  // before reaching the clamp.
  zero.DecreaseValue(INT_MIN);
  EXPECT_EQ(zero.Value(), INT_MAX);

  IntAttribute merged(INT_MAX - 3, INT_MIN, INT_MAX);
  IntAttribute big(INT_MAX, 0, INT_MAX);
  // A merge is an addition too, so it needs the same overflow care as IncreaseValue: INT_MAX - 3
  // plus INT_MAX must end at the upper bound.
  merged.UpdateInstance(&big);
  EXPECT_EQ(merged.Value(), INT_MAX);
}

TEST(IntAttributeTest, SetInstanceTakesTheValueOnlyAndIgnoresOtherKinds) {
  IntAttribute a(0, 0, 10);
  IntAttribute wide(50, 0, 100);
  // The 50 is clamped against the receiver's own 0..10 and becomes 10. The source's upper bound of
  // 100 is not taken over.
  a.SetInstance(&wide);
  EXPECT_EQ(a.Value(), 10);
  EXPECT_EQ(a.MaxValue(), 10);

  CapacityAttribute capacity(4, 0, 5);
  a.SetInstance(&capacity);  // a capacity gives a plain int only its value
  EXPECT_EQ(a.Value(), 4);
  EXPECT_EQ(a.MaxValue(), 10);

  FloatAttribute f(3, 0, 0);
  // Recording starts after the earlier assignments, so an empty trace proves that the float
  // attribute and the null pointer raise nothing in either SetInstance or UpdateInstance.
  auto trace = Record(a);
  a.SetInstance(&f);
  a.SetInstance(nullptr);
  a.UpdateInstance(&f);
  a.UpdateInstance(nullptr);
  EXPECT_TRUE(trace->empty());
  EXPECT_EQ(a.Value(), 4);

  // Merging adds where SetInstance replaces: 4 + 4 gives 8, still within the receiver's upper
  // bound of 10.
  a.UpdateInstance(&capacity);
  EXPECT_EQ(a.Value(), 8);
}

TEST(IntAttributeTest, CopiesKeepBoundsAndTheClassThatDefinesTheCopy) {
  IntAttribute a(40, 0, 100);
  auto copy = std::dynamic_pointer_cast<IntAttribute>(a.CopyInstance());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy.get(), &a);
  EXPECT_EQ(copy->Value(), 40);
  EXPECT_EQ(copy->MinValue(), 0);
  EXPECT_EQ(copy->MaxValue(), 100);

  LevelAttribute level(3, 1, 9);
  auto levelCopy = level.CopyInstance();
  // A copy has the class whose CopyInstance runs. LevelAttribute ends up with the one of
  // IntAttribute, so its copy loses the derived class but keeps value and bounds. Dereferencing
  // inside typeid matters, because it yields the dynamic type of the object.
  EXPECT_EQ(typeid(*levelCopy), typeid(IntAttribute));
  EXPECT_EQ(std::static_pointer_cast<IntAttribute>(levelCopy)->MaxValue(), 9);

  CapacityAttribute capacity(7, 2, 8);
  auto capacityCopy = std::dynamic_pointer_cast<CapacityAttribute>(capacity.CopyInstance());
  ASSERT_NE(capacityCopy, nullptr);
  // The cast above would also accept a class derived from CapacityAttribute; typeid pins the exact
  // class.
  EXPECT_EQ(typeid(*capacityCopy), typeid(CapacityAttribute));
  EXPECT_EQ(capacityCopy->Value(), 7);
  EXPECT_EQ(capacityCopy->MinValue(), 2);
  EXPECT_EQ(capacityCopy->MaxValue(), 8);
}

TEST(CapacityAttributeTest, MergeAddsBoundsAndValue) {
  CapacityAttribute stored(10, 0, 10);
  CapacityAttribute upgrade(5, 0, 5);
  auto trace = Record(stored);
  // The bounds have to grow before the value does. The upper bound becomes 10 + 5 = 15, and then
  // the value 10 + 5 = 15 fits; in the other order the value would be cut back to 10. The whole
  // merge raises one pair of events.
  stored.UpdateInstance(&upgrade);
  EXPECT_EQ(stored.MinValue(), 0);
  EXPECT_EQ(stored.MaxValue(), 15);
  EXPECT_EQ(stored.Value(), 15);
  EXPECT_EQ(*trace, (Trace{"changed", "value=15"}));
}

TEST(CapacityAttributeTest, SetInstanceCopiesBoundsThenClampsAndIgnoresPlainInts) {
  CapacityAttribute stored(3, 0, 5);
  CapacityAttribute crossed(9, 6, 4);
  // Crossed bounds are copied as they are, neither swapped nor rejected. The value then passes the
  // lower bound 6 and last the upper bound 4, so 4 remains.
  stored.SetInstance(&crossed);
  EXPECT_EQ(stored.MinValue(), 6);
  EXPECT_EQ(stored.MaxValue(), 4);
  EXPECT_EQ(stored.Value(), 4);

  IntAttribute plain(1, 0, 100);
  // Acceptance runs one way: a plain int takes the value of a capacity, but a capacity ignores a
  // plain int, both when set and when merged.
  stored.SetInstance(&plain);
  stored.UpdateInstance(&plain);
  EXPECT_EQ(stored.Value(), 4);
  EXPECT_EQ(stored.MaxValue(), 4);
}

TEST(CapacityAttributeTest, MergedBoundsNearTheIntRangeClamp) {
  CapacityAttribute stored(INT_MAX - 1, INT_MIN, INT_MAX - 1);
  CapacityAttribute upgrade(INT_MAX, INT_MIN, INT_MAX);
  // The bounds are sums as well and can leave the int range on either side: INT_MIN + INT_MIN has
  // to stay at INT_MIN, and INT_MAX - 1 + INT_MAX at INT_MAX.
  stored.UpdateInstance(&upgrade);
  EXPECT_EQ(stored.MinValue(), INT_MIN);
  EXPECT_EQ(stored.MaxValue(), INT_MAX);
  EXPECT_EQ(stored.Value(), INT_MAX);
}

// ---------------------------------------------------------------- other values

TEST(EventOrderTest, ReferenceAttributesNotifyTheValueFirstAndTheOthersLast) {
  // Locals are destroyed in reverse order, so declaring the world first keeps it alive until the
  // attributes that refer to its object are gone.
  engine::World world;
  engine::GameObject* object = engine::GameObject::Create("o");

  IntAttribute i(0, 0, 10);
  FloatAttribute f;
  BoolAttribute b;
  StringAttribute s;
  Vector3Attribute v;
  ColliderAttribute c;
  TransformAttribute t;
  Attributable target;
  AttributableAttribute at;

  // Recording must begin before the assignments below, each of which gives a value that differs
  // from the default, so that every attribute raises both events once.
  auto ti = Record(i), tf = Record(f), tb = Record(b), ts = Record(s), tv = Record(v), tc = Record(c),
       tt = Record(t), tat = Record(at);
  i.SetValue(3);
  f.SetValue(1.5f);
  b.SetValue(true);
  s.SetValue("x");
  v.SetValue(engine::Vector3(1, 2, 3));
  c.SetValue(ColliderRef(object->AddComponent<engine::BoxCollider>()));
  t.SetValue(engine::Ref<engine::Transform>(object->GetTransform()));
  at.SetValue(engine::Ref<IAttributable>(&target));

  const Trace changedFirst{"changed", "value"};
  EXPECT_EQ(*ti, (Trace{"changed", "value=3"}));
  // Only the first entry is compared, because std::to_string prints 1.5f with six decimals.
  EXPECT_EQ(tf->front(), "changed");
  EXPECT_EQ(*tb, (Trace{"changed", "value=1"}));
  EXPECT_EQ(*ts, changedFirst);
  EXPECT_EQ(*tv, changedFirst);
  EXPECT_EQ(*tc, changedFirst);
  // Transform and attributable references raise the typed event before the general one, the
  // reverse of the attributes above. A listener that relies on which event comes first cannot
  // treat all kinds alike.
  EXPECT_EQ(*tt, (Trace{"value", "changed"}));
  EXPECT_EQ(*tat, (Trace{"value", "changed"}));
}

TEST(FloatAttributeTest, BoundsAreStoredButNeverEnforced) {
  FloatAttribute f(0, 0, 1);
  auto trace = Record(f);
  // The bounds are 0..1, yet 7.5 is stored unchanged. Repeating it below is silent, so the two
  // trace entries both come from this call.
  f.SetValue(7.5f);
  EXPECT_EQ(f.Value(), 7.5f);
  f.SetValue(7.5f);
  EXPECT_EQ(trace->size(), 2u);

  FloatAttribute other(0.5f, 0, 0);
  // 7.5 + 0.5 is exact in binary floating point, so comparing with EXPECT_EQ is sound here.
  f.UpdateInstance(&other);
  EXPECT_EQ(f.Value(), 8.0f);

  // The copy carries the value but not the bound: its maximum reads 0, not 20. An IntAttribute
  // copy, by contrast, keeps its bounds.
  f.SetMaxValue(20);
  auto copy = std::static_pointer_cast<FloatAttribute>(f.CopyInstance());
  EXPECT_EQ(copy->Value(), 8.0f);
  EXPECT_EQ(copy->MaxValue(), 0.0f);
}

TEST(BoolAttributeTest, SetValueAlwaysNotifiesAndSetInstanceOnlyOnAChange) {
  BoolAttribute b;
  auto trace = Record(b);
  // SetValue does no change test for a bool, so two equal calls leave four entries. SetInstance
  // below compares first and is silent when the value is the same.
  b.SetValue(true);
  b.SetValue(true);
  EXPECT_EQ(*trace, (Trace{"changed", "value=1", "changed", "value=1"}));

  trace->clear();
  BoolAttribute same(true), different(false);
  b.SetInstance(&same);
  EXPECT_TRUE(trace->empty());
  b.SetInstance(&different);
  EXPECT_EQ(*trace, (Trace{"changed", "value=0"}));
}

TEST(StringAttributeTest, AnEmptyTextIsAlwaysReplacedAndAnEqualTextIsNot) {
  StringAttribute s;
  auto trace = Record(s);
  // The text is already empty, yet both events are raised: an empty current text counts as
  // different from whatever is assigned. From "a" on the usual change test applies, so the second
  // "a" adds nothing and the count stops at 4.
  s.SetValue("");
  EXPECT_EQ(trace->size(), 2u);
  s.SetValue("a");
  s.SetValue("a");
  EXPECT_EQ(trace->size(), 4u);

  StringAttribute other("b");
  s.SetInstance(&other);
  EXPECT_EQ(s.Value(), "b");
  // Merging texts does not append: "b" merged with "b" stays "b", not "bb".
  s.UpdateInstance(&other);
  EXPECT_EQ(s.Value(), "b");
}

TEST(StringAttributeTest, IdCopiesKeepTheirClassAndNameCopiesArePlainStrings) {
  IdAttribute id("item-1");
  NameAttribute name("Bricks");
  auto idCopy = id.CopyInstance();
  auto nameCopy = name.CopyInstance();
  // IdAttribute survives a copy as its own class, while a NameAttribute comes back as the
  // StringAttribute it derives from. Code that tells names from other texts by class cannot do so
  // on a copy.
  EXPECT_EQ(typeid(*idCopy), typeid(IdAttribute));
  EXPECT_EQ(typeid(*nameCopy), typeid(StringAttribute));
  EXPECT_EQ(std::static_pointer_cast<StringAttribute>(idCopy)->Value(), "item-1");
  EXPECT_EQ(std::static_pointer_cast<StringAttribute>(nameCopy)->Value(), "Bricks");
}

TEST(Vector3AttributeTest, MergeAddsPerComponent) {
  Vector3Attribute v(engine::Vector3(1, 2, 3));
  Vector3Attribute d(engine::Vector3(10, -2, 0.5f));
  auto trace = Record(v);
  v.UpdateInstance(&d);
  EXPECT_EQ(v.Value(), engine::Vector3(11, 0, 3.5f));
  // Assigning the value it already holds still notifies, as there is no change test: two entries
  // from the merge and two from this call make 4.
  v.SetValue(v.Value());
  EXPECT_EQ(trace->size(), 4u);
}

TEST(ColorAttributeTest, DifferencesBelowTheThresholdChangeNothing) {
  ColorAttribute c(engine::Color{0.5f, 0.5f, 0.5f, 1});
  auto trace = Record(c);
  // The red channel differs by 0.000001, which is under the threshold, so the call is dropped and
  // no event is raised. Further down, a difference of 0.01 in the blue channel alone is enough.
  ColorAttribute nearly(engine::Color{0.500001f, 0.5f, 0.5f, 1});
  c.SetInstance(&nearly);
  EXPECT_TRUE(trace->empty());
  EXPECT_EQ(c.Value(), (engine::Color{0.5f, 0.5f, 0.5f, 1}));

  ColorAttribute other(engine::Color{0.5f, 0.5f, 0.51f, 1});
  c.SetInstance(&other);
  EXPECT_EQ(*trace, (Trace{"changed", "value"}));
  EXPECT_EQ(c.Value(), other.Value());
}

TEST(ReferenceAttributeTest, EngineEqualityTreatsADestroyedObjectAsEmpty) {
  engine::World world;
  engine::GameObject* a = engine::GameObject::Create("a");
  engine::GameObject* b = engine::GameObject::Create("b");

  GameObjectAttribute stored{engine::Ref<engine::GameObject>(a)};
  auto trace = Record(stored);
  GameObjectAttribute same{engine::Ref<engine::GameObject>(a)};
  stored.SetInstance(&same);
  EXPECT_TRUE(trace->empty());

  // The attribute still refers to the destroyed object, but such a reference compares equal to an
  // empty one. Setting an empty attribute is therefore no change and raises nothing; a comparison
  // of raw pointers would report one.
  engine::Object::DestroyImmediate(a);
  GameObjectAttribute empty;
  stored.SetInstance(&empty);
  EXPECT_TRUE(trace->empty());

  GameObjectAttribute other{engine::Ref<engine::GameObject>(b)};
  stored.SetInstance(&other);
  EXPECT_EQ(*trace, (Trace{"changed", "value"}));
  EXPECT_EQ(stored.Value().Get(), b);

  TransformAttribute t;
  auto tt = Record(t);
  // A transform attribute starts empty, so assigning nullptr is no change either.
  t.SetValue(nullptr);
  EXPECT_TRUE(tt->empty());
}

TEST(ReferenceAttributeTest, AuthoredComponentReferencesNeverChangeAndCopyEmpty) {
  engine::World world;
  engine::GameObject* o = engine::GameObject::Create("o");
  RendererRef component(o->AddComponent<engine::MeshRenderer>());

  SkinnedMeshRendererAttribute skinned(component);
  RendererAttribute other(component);
  RendererAttribute renderer;
  auto trace = Record(renderer);
  // The source holds a component and the receiver is empty, yet nothing is taken over and no event
  // is raised. The reference of a RendererAttribute is what its constructor was given.
  renderer.SetInstance(&other);
  EXPECT_TRUE(trace->empty());
  EXPECT_FALSE(renderer.Value());

  // The copy drops both the derived class and the component, so whoever copies such an attribute
  // has to supply the reference again.
  auto copy = skinned.CopyInstance();
  EXPECT_EQ(typeid(*copy), typeid(RendererAttribute));
  EXPECT_FALSE(std::static_pointer_cast<RendererAttribute>(copy)->Value());

  // Transform references behave differently: the copy falls back to TransformAttribute but keeps
  // pointing at the same transform.
  TopPointAttribute top{engine::Ref<engine::Transform>(o->GetTransform())};
  auto topCopy = top.CopyInstance();
  EXPECT_EQ(typeid(*topCopy), typeid(TransformAttribute));
  EXPECT_EQ(std::static_pointer_cast<TransformAttribute>(topCopy)->Value().Get(), &o->GetTransform());
}

// The collider reference of an item model, as its template writes it: only a collider.
TEST(ReferenceAttributeTest, AColliderAttributeFromADataFileHoldsACollider) {
  // The "$type" names in the file are resolved through registered types, so registration has to
  // come before any reading.
  fundamentals::RegisterTypes();
  const testing_support::TempFolder root("attributes-tests");
  // An ofstream does not create missing folders, so the directory must exist first.
  std::filesystem::create_directories(root.path() / "Prefabs");
  // Writes two templates that differ only in the component the attribute refers to: id 2 is the
  // box collider, id 3 the mesh renderer. Each ofstream is a temporary, so its file is closed
  // before anything reads it.
  for (const auto& [name, referred] : {std::pair{"Collider", 2}, std::pair{"Renderer", 3}})
    std::ofstream(root.path() / "Prefabs" / (std::string(name) + ".json")) << R"({"kind": "template", "object": {
      "name": "Model", "components": [
        {"$type": "Engine.BoxCollider, Engine", "id": 2},
        {"$type": "Engine.MeshRenderer, Engine", "id": 3},
        {"$type": "Implementations.Fundamentals.AttributableMonoBehaviour, Fundamentals", "_attributes": [
          {"Key": {"$type": "Implementations.Units.ComponentsTag, Fundamentals"},
           "Value": [{"$type": "Implementations.Fundamentals.ColliderAttribute, Fundamentals",
                      "_value": {"$ref": )" + std::to_string(referred) + "}}]}]}]}}";
  engine::WorldSettings settings;
  settings.assetsRoot = root;
  engine::World world(settings);
  engine::DataFiles files(world);
  auto colliderOf = [&](const char* key) -> std::shared_ptr<ColliderAttribute> {
    engine::GameObject* model = files.InstantiateTemplate(key);
    world.CommitBatch();
    return model->GetComponent<AttributableMonoBehaviour>()->GetAttribute<ComponentsTag, ColliderAttribute>();
  };

  auto held = colliderOf("Prefabs/Collider");
  ASSERT_TRUE(held && held->Value());
  held->Value()->SetIsTrigger(true);  // the collider's own interface
  EXPECT_TRUE(held->Value()->IsTrigger());

  // Three outcomes count as a refusal: an exception, no attribute at all, or an attribute with an
  // empty value. What must not happen is a renderer handed out as a collider, since callers go on
  // to use the collider interface, as SetIsTrigger above does.
  bool refused = false;
  try {
    auto other = colliderOf("Prefabs/Renderer");
    refused = !other || !other->Value();
  } catch (const std::exception&) {
    refused = true;  // the reader names the component that is not a collider
  }
  EXPECT_TRUE(refused);
}

// ---------------------------------------------------------------- equality

// How a later subsystem declares an attribute class: one line gives its equality.
class AmountLikeAttribute : public IntAttribute {
  // Without this line the class would inherit the equality of IntAttribute and accept a plain int
  // attribute as its equal, which the test below rules out.
  FUNDAMENTALS_EQUAL_BY_CLASS(AmountLikeAttribute)
};

// Without the declaration an attribute equals only itself (contract attributes).
class ByIdentityAttribute : public IAttribute {
 public:
  void SetInstance(const IAttribute*) override {}
  void UpdateInstance(const IAttribute*) override {}
  // The copy is a new object, so under identity equality it does not equal its source.
  std::shared_ptr<IAttribute> CopyInstance() const override { return std::make_shared<ByIdentityAttribute>(); }
};

TEST(EqualityTest, ABaseAttributeEqualsDerivedOnesButNotTheReverse) {
  IntAttribute i;
  LevelAttribute level;
  AmountLikeAttribute amount;
  CapacityAttribute capacity;
  // The caller's class decides: the other attribute must be of that class or derived from it.
  // Swapping the two sides can change the answer, and siblings such as level and capacity do not
  // match.
  EXPECT_TRUE(i.Equals(&level));
  EXPECT_FALSE(level.Equals(&i));
  EXPECT_TRUE(i.Equals(&amount));
  EXPECT_FALSE(amount.Equals(&i));
  EXPECT_FALSE(level.Equals(&capacity));
  EXPECT_TRUE(level.Equals(&level));
  EXPECT_FALSE(i.Equals(nullptr));

  FloatAttribute f;
  EXPECT_FALSE(i.Equals(&f));

  IntAttribute other;
  EXPECT_TRUE(i.Equals(&other));
  EXPECT_EQ(i.GetHashCode(), other.GetHashCode());
  // The hash follows the exact class, so it differs here even though i.Equals(&level) is true.
  // Equality to a derived attribute therefore does not imply an equal hash.
  EXPECT_NE(i.GetHashCode(), level.GetHashCode());

  ByIdentityAttribute x, y;
  EXPECT_TRUE(x.Equals(&x));
  EXPECT_FALSE(x.Equals(&y));
}

TEST(EqualityTest, TagsOfOneClassAreInterchangeable) {
  StaticsTag a, b;
  DynamicsTag d;
  EXPECT_TRUE(a.Equals(&b));
  EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
  EXPECT_FALSE(a.Equals(&d));
  EXPECT_FALSE(d.Equals(&a));
  EXPECT_NE(a.GetHashCode(), d.GetHashCode());
  EXPECT_FALSE(a.Equals(nullptr));
  // The hash is computed from the bare class name, without its namespace, so renaming a tag class
  // changes its hash.
  EXPECT_EQ(a.GetHashCode(), ClassNameHash("StaticsTag"));
}

}  // namespace
