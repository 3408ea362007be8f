// Conditions: the comparisons, firing once or repeatedly, frozen values, the
// composites, copies, the token condition; the conditional implementor's queue.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "economy/tokens/Tokens.h"
#include "engine/di/Container.h"
#include "engine/runtime/World.h"
#include "engine/scene/GameObject.h"
#include "gameplay/discovering/DiscoverableObject.h"
#include "presentation/RegisterTypes.h"
#include "presentation/conditions/CoditionalBehaviourImplementor.h"
#include "presentation/conditions/Condition.h"
#include "presentation/conditions/ObjectDiscoveredCondition.h"

using namespace presentation;

namespace {

// Concrete value conditions for the tests.
template <template <class> class Compare, class T>
class Fixture : public Compare<T> {
 public:
  // Writes the fields directly because SetCurrentValue is ignored while a condition is inactive.
  // `this->` is required, as the base class depends on the template parameters.
  Fixture(T satisfying, T current = T{}) {
    this->_satisfyingValue = satisfying;
    this->_currentValue = current;
  }
  // The constructor carries the two values over and CopyFlagsTo the flags; what is subscribed to
  // the original is not passed on here.
  ConditionPtr CopyInstance() const override {
    auto copy = std::make_shared<Fixture>(this->_satisfyingValue, this->_currentValue);
    this->CopyFlagsTo(*copy);
    return copy;
  }
};
using AtLeast = Fixture<BiggerOrEqualCondition, int>;

// Counts the raises of a condition's OnSatisfied.
struct Counter {
  // The handler captures `this` and is not unsubscribed, so a counter must stay where it was made
  // and the condition must not raise after it is gone. A copied counter would not count.
  explicit Counter(Condition& condition) {
    condition.OnSatisfied.Subscribe([this](Condition&) { ++raised; });
  }
  int raised = 0;
};

TEST(ConditionsTest, ComparisonsOrderByTheValueFalseBeforeTrue) {
  struct Case {
    const char* name;
    std::function<ConditionPtr()> make;
    bool holds;
  };
  // The first argument is the satisfying value and the second the current one, so (2, 3) under
  // BiggerCondition asks whether 3 > 2. IsSatisfying is asked without Initialize: the bare
  // comparison needs no active condition.
  const std::vector<Case> cases = {
      {"bigger 3>2", [] { return std::make_shared<Fixture<BiggerCondition, int>>(2, 3); }, true},
      {"bigger 2>2", [] { return std::make_shared<Fixture<BiggerCondition, int>>(2, 2); }, false},
      {"bigger-or-equal 2>=2", [] { return std::make_shared<Fixture<BiggerOrEqualCondition, int>>(2, 2); }, true},
      {"bigger-or-equal 1>=2", [] { return std::make_shared<Fixture<BiggerOrEqualCondition, int>>(2, 1); }, false},
      {"equal -1==-1", [] { return std::make_shared<Fixture<EqualCondition, int>>(-1, -1); }, true},
      {"not-equal 0!=1", [] { return std::make_shared<Fixture<NotEqualCondition, int>>(1, 0); }, true},
      {"not-equal 1!=1", [] { return std::make_shared<Fixture<NotEqualCondition, int>>(1, 1); }, false},
      {"smaller 1<2", [] { return std::make_shared<Fixture<SmallerCondition, int>>(2, 1); }, true},
      {"smaller-or-equal 3<=2", [] { return std::make_shared<Fixture<SmallerOrEqualCondition, int>>(2, 3); }, false},
      {"bool false<true", [] { return std::make_shared<Fixture<SmallerCondition, bool>>(true, false); }, true},
      {"bool true>false", [] { return std::make_shared<Fixture<BiggerCondition, bool>>(false, true); }, true},
      {"bool equal true", [] { return std::make_shared<Fixture<EqualCondition, bool>>(true, false); }, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.make()->IsSatisfying(), c.holds) << c.name;
}

TEST(ConditionsTest, ANonRepeatableConditionFiresOnceAndFreezesItsValue) {
  AtLeast condition(3);
  Counter counter(condition);
  condition.SetCurrentValue(5);  // not initialized: inactive, ignored
  EXPECT_EQ(condition.GetCurrentValue(), 0);
  condition.Initialize();
  EXPECT_TRUE(condition.IsActive());
  // 1 and 2 are accepted but lie below 3, so nothing is raised yet.
  condition.SetCurrentValue(1);
  condition.SetCurrentValue(2);
  EXPECT_EQ(counter.raised, 0);
  // 3 meets "at least 3" exactly. It raises the event and, as the condition is not repeatable,
  // also deactivates it.
  condition.SetCurrentValue(3);
  EXPECT_EQ(counter.raised, 1);
  EXPECT_TRUE(condition.WasSatisfied());
  EXPECT_FALSE(condition.IsActive());
  // Both ways in are closed now: the value stays 3 instead of 5, and a direct Satisfy raises
  // nothing more.
  condition.SetCurrentValue(5);
  condition.Satisfy();
  EXPECT_EQ(condition.GetCurrentValue(), 3);
  EXPECT_EQ(counter.raised, 1);

  // A condition satisfied before (restored) comes back inactive.
  condition.Initialize();
  EXPECT_FALSE(condition.IsActive());
}

TEST(ConditionsTest, ARepeatableConditionFiresOnEverySatisfyingValueAndStaysActive) {
  AtLeast condition(3);
  condition._isRepeatable = true;
  Counter counter(condition);
  condition.Initialize();
  // 3, 4 and 7 satisfy and 1 does not, which makes three raises. The drop to 1 doesn't end the
  // series.
  for (int value : {3, 1, 4, 7}) condition.SetCurrentValue(value);
  EXPECT_EQ(counter.raised, 3);
  EXPECT_TRUE(condition.IsActive());
  EXPECT_TRUE(condition.WasSatisfied());
}

TEST(ConditionsTest, EmptyCompositesHoldOnlyOnceInitializedAndOnlyForAnd) {
  AndCondition all;
  OrCondition any;
  // Even an And with no children must not hold before Initialize, or an unstarted composite would
  // pass as satisfied.
  EXPECT_FALSE(all.IsSatisfying());
  all.Initialize();
  any.Initialize();
  // With no children there is nothing left to fail an And and nothing to fulfil an Or, hence true
  // and false.
  EXPECT_TRUE(all.IsSatisfying());
  EXPECT_FALSE(any.IsSatisfying());
  // A TrueCondition never raises by itself, but satisfies a composite's check.
  auto always = std::make_shared<TrueCondition>();
  Counter alwaysRaised(*always);
  OrCondition withTrue({always});
  withTrue.Initialize();
  EXPECT_TRUE(withTrue.IsSatisfying());
  EXPECT_EQ(alwaysRaised.raised, 0);
}

TEST(ConditionsTest, AnAndRaisesOnceWhenItsLastChildIsSatisfiedAndThenStopsListening) {
  auto first = std::make_shared<AtLeast>(1);
  auto second = std::make_shared<AtLeast>(1);
  // The children stay active after firing, so the silence of the composite at the end can't come
  // from children that have stopped raising.
  first->_isRepeatable = second->_isRepeatable = true;
  AndCondition both({first, second});
  both._isRepeatable = true;
  Counter firstRaised(*first), bothRaised(both);
  both.Initialize();
  EXPECT_TRUE(first->IsActive());

  // One child of two holds: the child raises but the And waits.
  first->SetCurrentValue(1);
  EXPECT_EQ(firstRaised.raised, 1);
  EXPECT_EQ(bothRaised.raised, 0);
  // The first child still holds its 1, so this completes the pair and the And raises inside this
  // call.
  second->SetCurrentValue(1);
  EXPECT_EQ(bothRaised.raised, 1);
  // Repeatable all through, yet the composite no longer listens to its children.
  first->SetCurrentValue(2);
  EXPECT_EQ(firstRaised.raised, 2);
  EXPECT_EQ(bothRaised.raised, 1);
}

TEST(ConditionsTest, AnOrRaisesOnItsFirstChildAndDeactivatesItsChildren) {
  auto first = std::make_shared<AtLeast>(1);
  auto second = std::make_shared<AtLeast>(1);
  OrCondition either({first, second});
  Counter raised(either);
  either.Initialize();
  // One child is enough for an Or. It is not repeatable, so it goes inactive itself and takes its
  // children with it.
  second->SetCurrentValue(4);
  EXPECT_EQ(raised.raised, 1);
  EXPECT_FALSE(either.IsActive());
  EXPECT_FALSE(first->IsActive());  // passed on by SetActive
  // The first child is inactive now, so the value is dropped and stays at 0 instead of becoming 1.
  first->SetCurrentValue(1);
  EXPECT_EQ(first->GetCurrentValue(), 0);
  EXPECT_EQ(raised.raised, 1);
}

TEST(ConditionsTest, CopiesAreIndependentAndKeepFlagsAndSettings) {
  auto child = std::make_shared<QuestCompletedCondition>("Quest");
  // Set away from its default of 1, so that the checks can tell a copied setting from a fresh one.
  child->_satisfyingValue = 3;
  auto always = std::make_shared<TrueCondition>();
  AndCondition original({child, always});
  original._isRepeatable = true;
  // Initialized before copying, so that the copy has an active state to take over.
  original.Initialize();

  auto copy = std::dynamic_pointer_cast<AndCondition>(original.CopyInstance());
  ASSERT_TRUE(copy);
  EXPECT_TRUE(copy->_isRepeatable);
  EXPECT_TRUE(copy->IsActive());
  EXPECT_TRUE(copy->IsSatisfying() == original.IsSatisfying());  // _initialized copied
  ASSERT_EQ(copy->Conditions().size(), 2u);
  // The children are copied too, in the same order: the pointers differ while the token id is the
  // same. Sharing them would let one composite's progress change the other's.
  auto childCopy = std::dynamic_pointer_cast<QuestCompletedCondition>(copy->Conditions()[0]);
  ASSERT_TRUE(childCopy);
  EXPECT_NE(childCopy, child);
  EXPECT_EQ(childCopy->_questTokenId, "Quest");
  EXPECT_TRUE(childCopy->IsActive());
  EXPECT_EQ(childCopy->SatisfyingValue(), 1);  // the values are those of a new one
  auto trueCopy = copy->Conditions()[1];
  EXPECT_NE(trueCopy, always);
  EXPECT_FALSE(trueCopy->IsActive());  // flags as created

  // The copy does not listen to the original's children.
  Counter copyRaised(*copy);
  // 3 satisfies the original's child. The copy has a child of its own, so nothing may reach its
  // counter.
  child->SetCurrentValue(3);
  EXPECT_EQ(copyRaised.raised, 0);
}

TEST(ConditionsTest, TheTokenConditionCountsItsOwnTokenOnly) {
  presentation::RegisterTypes();
  economy::TokensConfig config;
  // The tokens and the config live on the stack and are held by reference, so they have to outlast
  // the manager's use of them in this test.
  economy::Token mine{"Mine"}, other{"Other"};
  config._tokens = {engine::Ref<economy::Token>(&mine), engine::Ref<economy::Token>(&other)};
  auto tokens = std::make_shared<economy::TokensManager>();
  // The manager is constructed by hand, with the named config passed in the form the container
  // would use.
  tokens->Construct(engine::di::Named<"tokensConfig", engine::Ref<economy::TokensConfig>>(engine::Ref(&config)),
                    nullptr);

  QuestCompletedCondition condition("Mine");
  condition._satisfyingValue = 3;
  engine::di::ContainerBuilder builder;
  builder.RegisterInstance(tokens);
  auto scope = builder.Build();
  // Injected before Initialize, so the condition has its token manager when it starts to count.
  scope->Inject(static_cast<engine::Trackable&>(condition));
  Counter raised(condition);
  condition.Initialize();
  // 5 would be enough for the wanted 3, so a condition that counted any token would show it here.
  tokens->RegisterToken("Other", 5);
  EXPECT_EQ(condition.GetCurrentValue(), 0);
  tokens->RegisterToken("Mine", 2);
  EXPECT_EQ(condition.GetCurrentValue(), 2);
  // The amounts add up: 2 + 2 = 4 passes 3 and raises once. The sum is kept as it is, not cut down
  // to 3.
  tokens->RegisterToken("Mine", 2);
  EXPECT_EQ(raised.raised, 1);
  EXPECT_EQ(condition.GetCurrentValue(), 4);
  EXPECT_FALSE(tokens->OnTokenRegistered.HasSubscribers());  // let go once satisfied
}

// The world is a member, so it exists before SetUp and before Floor creates its first object.
struct DiscoveredConditionTest : ::testing::Test {
  void SetUp() override { presentation::RegisterTypes(); }
  gameplay::DiscoverableObject* Floor() {
    return engine::GameObject::Create("Floor")->AddComponent<gameplay::DiscoverableObject>();
  }
  engine::World world;
};

TEST_F(DiscoveredConditionTest, TheConditionHoldsOnceItsObjectIsBuiltBeforeOrAfterItIsInitialized) {
  auto* later = Floor();
  ObjectDiscoveredCondition condition{engine::Ref(later)};
  Counter raised(condition);
  // The object is not built yet, so the condition starts listening and waits for the discovery.
  condition.Initialize();
  EXPECT_FALSE(condition.IsSatisfying());
  // The raise comes from the object's event, inside this call. The condition then lets go of the
  // event, as the subscriber check shows.
  later->Discover();
  EXPECT_EQ(raised.raised, 1);
  EXPECT_FALSE(later->OnDiscovered().HasSubscribers());

  // Restored floors are built while they register, maybe before the condition starts.
  auto* before = Floor();
  // The event has passed before the condition exists, so Initialize has to look at the object's
  // state; listening alone would miss it. The counter subscribes before Initialize because the
  // raise happens within it.
  before->Discover();
  ObjectDiscoveredCondition restored{engine::Ref(before)};
  Counter restoredRaised(restored);
  restored.Initialize();
  EXPECT_EQ(restoredRaised.raised, 1);
  // The copy points at the same object in the scene; the object itself is not copied.
  EXPECT_EQ(std::dynamic_pointer_cast<ObjectDiscoveredCondition>(restored.CopyInstance())->_discoverable.Get(), before);

  // Without an object it watches nothing and never holds.
  ObjectDiscoveredCondition none;
  none.Initialize();
  // Checking by hand must cope with the empty reference as well and still not satisfy the
  // condition.
  none.CheckSatisfying();
  EXPECT_FALSE(none.IsSatisfying());
}

// ---------------------------------------------------------------- the implementor

std::vector<std::string> g_performed;

// A behaviour that writes its name to g_performed when performed, so the tests can compare the
// order in which the queue ran. The optional `then` lets a test act from inside a performance.
class Record : public fundamentals::IBehaviour {
 public:
  explicit Record(std::string name, std::function<void()> then = {}) : name_(std::move(name)), then_(std::move(then)) {}
  void Interrupt(fundamentals::IImplementor&) override {}
  void Perform(fundamentals::IImplementor&) override {
    // The name is recorded before `then_` runs, so anything performed from inside it comes later
    // in the list.
    g_performed.push_back(name_);
    if (then_) then_();
  }

 private:
  std::string name_;
  std::function<void()> then_;
};

// An implementor on an inactive object. Each test fills its queue with Add, in the order it should
// run, and then calls Load; a variant added later would miss the start.
class ImplementorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    presentation::RegisterTypes();
    // The list is global and outlives a test, so names from the one before have to go.
    g_performed.clear();
    object = engine::GameObject::Create("Gate");
    // Inactive before the component is added, so it isn't enabled while its queue is still empty.
    object->SetActive(false);
    implementor = object->AddComponent<CoditionalBehaviourImplementor>();
  }
  void Add(ConditionPtr condition, const std::string& name, std::function<void()> then = {}) {
    implementor->_behaviours.emplace_back(std::move(condition), std::make_shared<Record>(name, std::move(then)));
  }
  // Injected as a loaded scene's object is, then enabled.
  void Load() {
    // Injection comes before enabling. The tests keep their own pointers to the conditions and
    // drive them after this.
    scope->Inject(*implementor);
    object->SetActive(true);
  }

  engine::World world;
  // Nothing is registered in this container; it is there just to run the injection.
  std::shared_ptr<engine::di::Container> scope = engine::di::ContainerBuilder().Build();
  engine::GameObject* object = nullptr;
  CoditionalBehaviourImplementor* implementor = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(ImplementorTest, AWaitingHeadHoldsBackALaterHoldingVariantUntilItsOwnConditionHolds) {
  auto a = std::make_shared<AtLeast>(1);
  Add(a, "A");
  Add(std::make_shared<TrueCondition>(), "B");
  Load();
  // B's condition holds already, but A stands ahead of it and waits.
  EXPECT_EQ(g_performed, Names{});
  // Satisfying A performs it and then B within the same call, with no world step between, and
  // leaves the queue empty.
  a->SetCurrentValue(1);
  EXPECT_EQ(g_performed, (Names{"A", "B"}));
  EXPECT_EQ(implementor->QueuedCount(), 0u);
}

TEST_F(ImplementorTest, ConditionsHoldingAtConstructionArePerformedAtOnceEachOnlyOnce) {
  // The current value starts at 1, so the condition holds before it is ever set. Repeatable, so
  // that it can fire again after its variant was performed.
  auto a = std::make_shared<AtLeast>(1, 1);
  a->_isRepeatable = true;
  Add(a, "A");
  Load();
  EXPECT_EQ(g_performed, Names{"A"});
  a->SetCurrentValue(2);  // fires again: the variant has left the queue for good
  // Enabling runs the catch-up again, which must not repeat a variant already performed.
  object->SetActive(false);
  object->SetActive(true);
  EXPECT_EQ(g_performed, Names{"A"});
}

TEST_F(ImplementorTest, WhileDisabledTheQueueWaitsAndEnablingCatchesUpWithTheCurrentState) {
  auto a = std::make_shared<AtLeast>(1);
  auto b = std::make_shared<AtLeast>(1);
  // A repeatable condition keeps taking values after firing, so b can fall back to 0. The
  // non-repeatable a stays at the 1 that satisfied it.
  b->_isRepeatable = true;
  Add(a, "A");
  Add(b, "B");
  Load();
  object->SetActive(false);
  a->SetCurrentValue(1);
  b->SetCurrentValue(1);
  b->SetCurrentValue(0);  // fired, but no longer holds
  EXPECT_EQ(g_performed, Names{});
  // Catching up goes by what holds now, not by what fired meanwhile: A holds and is performed, b
  // is at 0 and becomes the waiting head.
  object->SetActive(true);
  EXPECT_EQ(g_performed, Names{"A"});
  b->SetCurrentValue(2);
  EXPECT_EQ(g_performed, (Names{"A", "B"}));
}

TEST_F(ImplementorTest, ABehaviourThatSatisfiesALaterConditionRunsTheQueueFromInside) {
  auto a = std::make_shared<AtLeast>(1);
  auto b = std::make_shared<AtLeast>(1);
  // Performing A satisfies b while the queue is still busy with A, so the queue is entered a
  // second time from within.
  Add(a, "A", [&] { b->SetCurrentValue(1); });
  Add(b, "B", [&] { g_performed.push_back("B done"); });
  Add(std::make_shared<TrueCondition>(), "C");
  Load();
  a->SetCurrentValue(1);
  // The inner run performs B and its follow-up before the outer one goes on. Each name appears
  // once, so neither run repeats or skips a variant.
  EXPECT_EQ(g_performed, (Names{"A", "B", "B done", "C"}));
}

TEST_F(ImplementorTest, AnObjectBuiltBeforeTheImplementorIsInjectedOpensTheQueueAtOnce) {
  auto* floor = engine::GameObject::Create("Floor")->AddComponent<gameplay::DiscoverableObject>();
  // Discovered before the condition is even made, so no event will come and the start has to find
  // the object already built.
  floor->Discover();
  Add(std::make_shared<ObjectDiscoveredCondition>(engine::Ref(floor)), "sign");
  Add(std::make_shared<TrueCondition>(), "pointer");
  Load();
  EXPECT_EQ(g_performed, (Names{"sign", "pointer"}));
}

TEST_F(ImplementorTest, AMissingConditionBlocksTheQueueAndNamedObjectsAreFoundByKeyAndType) {
  // An entry with no condition counts as never satisfied: it blocks B, although B's own condition
  // holds.
  Add(nullptr, "A");
  Add(std::make_shared<TrueCondition>(), "B");
  implementor->_objects["gate"] = engine::Ref<engine::Object>(object);
  Load();
  EXPECT_EQ(g_performed, Names{});
  EXPECT_EQ(implementor->Get<engine::GameObject>("gate").Get(), object);
  // The key exists but holds a GameObject, which is not a Component, so the lookup gives an empty
  // reference, just as the unknown key does below.
  EXPECT_FALSE(implementor->Get<engine::Component>("gate"));
  EXPECT_FALSE(implementor->Get<engine::GameObject>("none"));
}

}  // namespace
