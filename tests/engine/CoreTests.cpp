// Events, maths conventions and the random source.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"

using namespace engine;

namespace {

struct Listener : Trackable {
  std::vector<int> seen;
  Event<int>* event = nullptr;
  void OnValue(int v) { seen.push_back(v); }
  void UnsubscribeSelf(int v) {
    seen.push_back(v);
    event->Unsubscribe<&Listener::UnsubscribeSelf>(this);
  }
};

TEST(EventTest, HandlerMadeAnewFromSameReceiverAndMethodUnsubscribesTheEarlierOne) {
  Event<int> e;
  Listener l;
  e.Subscribe<&Listener::OnValue>(&l);
  e.Subscribe<&Listener::OnValue>(&l);
  e.Raise(1);
  e.Unsubscribe(Event<int>::Handler::Bind<&Listener::OnValue>(&l));
  e.Raise(2);
  EXPECT_EQ(l.seen, (std::vector<int>{1, 1, 2}));
}

TEST(EventTest, RaiseRunsOverASnapshot) {
  Event<int> e;
  Listener self, later;
  self.event = &e;
  e.Subscribe<&Listener::UnsubscribeSelf>(&self);
  Event<int>::Handler lateHandler = Event<int>::Handler::Bind<&Listener::OnValue>(&later);
  // The first handler removes the later one and adds a new one mid-raise.
  Event<int>::Handler remover([&](int) {
    e.Unsubscribe(lateHandler);
    e.Subscribe(Event<int>::Handler::Bind<&Listener::OnValue>(&self));
  });
  e.Subscribe(remover);
  e.Subscribe(lateHandler);
  e.Raise(1);
  EXPECT_EQ(later.seen, (std::vector<int>{1}));  // removed mid-raise, still called
  EXPECT_EQ(self.seen, (std::vector<int>{1}));   // added mid-raise, not called
  e.Raise(2);
  EXPECT_EQ(later.seen, (std::vector<int>{1}));
  EXPECT_EQ(self.seen, (std::vector<int>{1, 2}));  // the self-unsubscriber is gone
}

TEST(EventTest, DestroyedReceiverIsNotCalledAndLambdasHaveTheirOwnIdentity) {
  Event<int> e;
  auto l = std::make_unique<Listener>();
  e.Subscribe<&Listener::OnValue>(l.get());
  l.reset();
  int calls = 0;
  Event<int>::Handler a([&](int) { ++calls; });
  Event<int>::Handler b([&](int) { ++calls; });
  e.Subscribe(a);
  e.Subscribe(b);
  e.Unsubscribe(Event<int>::Handler([&](int) { ++calls; }));  // a new lambda matches nothing
  e.Raise(0);
  EXPECT_EQ(calls, 2);
  e.Unsubscribe(a);
  e.Raise(0);
  EXPECT_EQ(calls, 3);
  Event<> none;
  none.Raise();  // no subscribers: nothing happens
}

// A receiver destroyed by an earlier handler of the same raise is skipped by it, and
// its subscription is gone afterwards.
TEST(EventTest, AReceiverDestroyedDuringTheRaiseIsNotCalledByIt) {
  Event<int> e;
  auto victim = std::make_unique<Listener>();
  e.Subscribe([&](int) { victim.reset(); });
  e.Subscribe<&Listener::OnValue>(victim.get());
  Listener survivor;
  e.Subscribe<&Listener::OnValue>(&survivor);
  e.Raise(1);
  EXPECT_EQ(survivor.seen, (std::vector<int>{1}));
  EXPECT_EQ(e.Count(), 2u);
}

// A raise begun inside a handler sees the list as it is then; removals made before it
// began are skipped by it but still reach the outer raise.
TEST(EventTest, NestedRaisesEachRunTheHandlersOfTheirOwnStart) {
  Event<int> e;
  std::vector<std::string> calls;
  Event<int>::Handler late([&](int v) { calls.push_back("late" + std::to_string(v)); });
  Event<int>::Handler added([&](int v) { calls.push_back("added" + std::to_string(v)); });
  e.Subscribe([&](int v) {
    calls.push_back("first" + std::to_string(v));
    if (v != 1) return;
    e.Unsubscribe(late);
    e.Subscribe(added);
    e.Raise(2);  // without late, with added
  });
  e.Subscribe(late);
  e.Raise(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first1", "first2", "added2", "late1"}));
  calls.clear();
  e.Raise(3);
  EXPECT_EQ(calls, (std::vector<std::string>{"first3", "added3"}));
  EXPECT_EQ(e.Count(), 2u);
}

// A handler may destroy the event it was called by: the raise goes on with the
// handlers it had (the sanitizer build checks that nothing freed is touched).
TEST(EventTest, AHandlerThatDestroysTheEventLetsTheRaiseFinish) {
  auto owner = std::make_unique<Event<int>>();
  std::vector<int> seen;
  owner->Subscribe([&](int v) {
    seen.push_back(v);
    owner.reset();
  });
  owner->Subscribe([&](int v) { seen.push_back(v * 10); });
  owner->Raise(4);
  EXPECT_EQ(owner, nullptr);
  EXPECT_EQ(seen, (std::vector<int>{4, 40}));
}

// A throwing handler ends the raise with its exception and leaves the event as usable
// as before: removals apply at once again and later raises run every handler.
TEST(EventTest, AThrowingHandlerLeavesTheEventUsable) {
  Event<int> e;
  int calls = 0;
  Event<int>::Handler counter([&](int) { ++calls; });
  e.Subscribe([](int v) {
    if (v < 0) throw std::runtime_error("no");
  });
  e.Subscribe(counter);
  EXPECT_THROW(e.Raise(-1), std::runtime_error);
  EXPECT_EQ(calls, 0);
  e.Raise(1);
  EXPECT_EQ(calls, 1);
  e.Unsubscribe(counter);
  EXPECT_EQ(e.Count(), 1u);
  e.Raise(1);
  EXPECT_EQ(calls, 1);
}

TEST(MathTest, LeftHandedYUpConventions) {
  // +90 about the right axis turns up into forward.
  EXPECT_TRUE(math::Approximately(math::AngleAxis(90, math::Right) * math::Up, math::Forward));
  // Yaw +90 turns forward into right; Euler applies Z, then X, then Y.
  EXPECT_TRUE(math::Approximately(math::Euler(0, 90, 0) * math::Forward, math::Right));
  Quaternion zxy = math::Euler(30, 40, 50);
  Quaternion composed = math::Euler(0, 40, 0) * math::Euler(30, 0, 0) * math::Euler(0, 0, 50);
  EXPECT_NEAR(std::fabs(math::Dot(zxy, composed)), 1.0f, 1e-6f);
  Vector3 e = math::EulerAngles(zxy);
  EXPECT_NEAR(e.x, 30, 1e-3);
  EXPECT_NEAR(e.y, 40, 1e-3);
  EXPECT_NEAR(e.z, 50, 1e-3);
  EXPECT_TRUE(math::Approximately(math::LookRotation({1, 0, 0}) * math::Forward, {1, 0, 0}));
  EXPECT_EQ(math::LookRotation(math::Zero), math::Identity);
}

TEST(MathTest, NormalizeAndApproximateEqualityThresholds) {
  EXPECT_EQ(math::Normalize(Vector3(1e-5f, 0, 0)), math::Zero);
  EXPECT_TRUE(math::Approximately(math::Normalize(Vector3(2e-5f, 0, 0)), math::Right));
  EXPECT_TRUE(math::Approximately(Vector3(0), Vector3(9e-6f, 0, 0)));
  EXPECT_FALSE(math::Approximately(Vector3(0), Vector3(1.1e-5f, 0, 0)));
}

TEST(MathTest, RotationSteps) {
  Quaternion from = math::Identity, to = math::Euler(0, 90, 0);
  EXPECT_NEAR(math::Angle(from, to), 90, 1e-3);
  EXPECT_NEAR(math::Angle(from, math::RotateTowards(from, to, 30)), 30, 1e-3);
  EXPECT_EQ(math::RotateTowards(to, to, 0), to);
  EXPECT_NEAR(math::Angle(from, math::Slerp(from, to, 2.0f)), 90, 1e-3);  // clamped
  EXPECT_NEAR(math::Angle(from, math::Lerp(from, to, 0.5f)), 45, 1e-2);
  EXPECT_TRUE(math::Approximately(math::MoveTowards(Vector3(0), Vector3(10, 0, 0), 3), Vector3(3, 0, 0)));
}

TEST(MathTest, RoundingHalvesToEven) {
  const std::pair<float, int> cases[] = {{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {-0.5f, 0}, {-1.5f, -2}, {2.6f, 3}};
  for (auto [v, expected] : cases) EXPECT_EQ(math::RoundToInt(v), expected) << v;
  EXPECT_DOUBLE_EQ(math::RoundHalfEven(0.1235, 3), 0.124);
}

TEST(RandomTest, SameSeedSameSequenceAndGuidShape) {
  Random::Seed(7);
  std::vector<float> a{Random::Range(0.0f, 1.0f), Random::Range(0.0f, 1.0f)};
  std::string g1 = Random::NewGuid();
  Random::Seed(7);
  std::vector<float> b{Random::Range(0.0f, 1.0f), Random::Range(0.0f, 1.0f)};
  EXPECT_EQ(a, b);
  EXPECT_EQ(Random::NewGuid(), g1);
  ASSERT_EQ(g1.size(), 36u);
  for (std::size_t i = 0; i < g1.size(); ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23)
      EXPECT_EQ(g1[i], '-');
    else
      EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(g1[i])) && !std::isupper(static_cast<unsigned char>(g1[i])));
  }
  for (int i = 0; i < 100; ++i) {
    int v = Random::Below(3);
    EXPECT_TRUE(v >= 0 && v < 3);
    float f = Random::Range(2.0f, 3.0f);
    EXPECT_TRUE(f >= 2.0f && f <= 3.0f);
  }
}

TEST(LogTest, AnExcerptKeepsShortTextsAndCutsLongOnesOnACharacterBoundary) {
  const struct {
    std::string text;
    std::size_t limit;
    std::string expected;
  } cases[] = {
      {"short", 5, "short"},
      {"longer", 4, "long... (6 bytes)"},
      {"ab\xC3\xA9" "cd", 3, "ab... (6 bytes)"},  // the two bytes of one letter stay together
      {std::string(50'000'000, 'x'), 80, std::string(80, 'x') + "... (50000000 bytes)"},
  };
  for (const auto& c : cases) EXPECT_EQ(Excerpt(c.text, c.limit), c.expected) << c.limit;
}

TEST(RandomTest, IdsComeFromAStreamOfTheirOwnThatTheSeedRepeats) {
  Random::Seed(11);
  const float first = Random::Value();
  const std::string id = Random::NewGuid();
  const float second = Random::Value();

  Random::Seed(11);
  EXPECT_EQ(Random::Value(), first);
  EXPECT_EQ(Random::Value(), second);  // the id drawn before did not shift the game's draws
  EXPECT_EQ(Random::NewGuid(), id);    // and the ids repeat with the seed
  Random::Seed(12);
  EXPECT_NE(Random::NewGuid(), id);
}

}  // namespace
