// Curves and tweens: evaluation, timing under the fixed clock, targets that go away,
// kills, sequences and the time scale.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Curve.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/World.h"
#include "engine/tween/Tween.h"

using namespace engine;

namespace {

// Compares the distance between the points with the tolerance, not each coordinate, and prints
// both on failure.
void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
  EXPECT_LE(glm::length(a - b), tolerance) << a.x << "," << a.y << "," << a.z << " vs " << b.x << "," << b.y << "," << b.z;
}

// ---------------------------------------------------------------- curves

TEST(CurveTest, EvaluatesHermiteSegmentsAndHoldsItsEnds) {
  // Each key is time, value, in tangent, out tangent. The constructor sorts by time, so the key at
  // 0 comes first.
  Curve curve({{1, 1, 0, 0}, {0, 0, 0, 2}, {2, 5, 0, 0}});  // given out of order
  EXPECT_EQ(curve.Keys().front().time, 0.0f);
  EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 0.75f);  // 0.125 x out tangent 2 + half of the rise
  EXPECT_FLOAT_EQ(curve.Evaluate(1.5f), 3.0f);   // flat tangents: the midpoint value
  EXPECT_EQ(curve.Evaluate(-3), 0.0f);
  EXPECT_EQ(curve.Evaluate(7), 5.0f);
  EXPECT_EQ(curve.Evaluate(1), 1.0f);

  // The slope is (10 - 2) / (4 - 0) = 2, so one unit after the start the value is 2 + 2 = 4.
  EXPECT_FLOAT_EQ(Curve::Linear(0, 2, 4, 10).Evaluate(1), 4.0f);
  // With flat ends the curve is 3t² - 2t³: at 0.25 that is 0.1875 - 0.03125 = 0.15625.
  EXPECT_FLOAT_EQ(Curve::EaseInOut(0, 0, 1, 1).Evaluate(0.25f), 0.15625f);
  // No keys give 0 everywhere, and a single key gives its value everywhere, whatever its tangents.
  EXPECT_EQ(Curve().Evaluate(3), 0.0f);
  EXPECT_EQ(Curve({{2, 7, 1, 1}}).Evaluate(0), 7.0f);
}

TEST(CurveTest, ReadsAndWritesItsKeysAsLists) {
  Curve curve = FromJson<Curve>(R"([[1, 3, 0, 0], [0, 1, 0.5, 0.5]])");
  ASSERT_EQ(curve.Keys().size(), 2u);
  EXPECT_EQ(curve.Keys()[0], (Keyframe{0, 1, 0.5f, 0.5f}));
  EXPECT_EQ(ToJsonText(curve), "[[0.0,1.0,0.5,0.5],[1.0,3.0,0.0,0.0]]");
  EXPECT_EQ(FromJson<Curve>(ToJsonText(curve, TypeNames::All), TypeNames::All), curve);
  // A key needs all four numbers, and the curve must be a list; the object form is refused.
  EXPECT_THROW(FromJson<Curve>("[[0, 1, 0]]"), SerializationError);
  EXPECT_THROW(FromJson<Curve>(R"({"keys": []})"), SerializationError);
}

// ---------------------------------------------------------------- tweens

class TweenTest : public ::testing::Test {
 protected:
  // Declared first, because members are initialised in order and the world must exist before the
  // object is created.
  World world;  // 60 frames per second
  GameObject* object = GameObject::Create("target");
  Transform& transform = object->GetTransform();
};

TEST_F(TweenTest, PathTweenArrivesAtTheEndAfterItsDuration) {
  auto path = std::make_shared<TweenPath>(
      std::vector<Vector3>{{0, 0, 0}, {1, 2, 0}, {2, 3, 0}, {3, 2, 0}, {4, 0, 0}}, 4);
  int completed = 0;
  Tween t = tween::MovePath(&transform, path, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
  // One second is 60 frames: 30 reach the middle, 59 are still short of the end, and the 60th must
  // land on it exactly, hence the comparison without a tolerance.
  world.StepFrames(30);
  ExpectNear(transform.Position(), {2, 3, 0}, 1e-3f);  // half the length: the symmetric arc's top
  world.StepFrames(29);
  EXPECT_TRUE(t.IsActive());
  EXPECT_LT(transform.Position().x, 4.0f);
  world.Step();
  EXPECT_EQ(transform.Position(), Vector3(4, 0, 0));
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(t.IsActive());
  // Further frames must not run the callback of a finished tween again.
  world.StepFrames(5);
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, ReplacedWaypointsRedirectARunningPathTween) {
  auto path = std::make_shared<TweenPath>(std::vector<Vector3>{{0, 0, 0}, {4, 0, 0}});
  tween::MovePath(&transform, path, 1.0f).SetEase(Ease::Linear);
  world.StepFrames(30);
  ExpectNear(transform.Position(), {2, 0, 0});
  // The tween shares this path object, so new waypoints reach it while it runs. Its elapsed time
  // is kept: the next frame is 31/60 of 10 units, about 5.17.
  path->SetWaypoints({{0, 0, 0}, {0, 0, 10}});
  world.Step();
  ExpectNear(transform.Position(), {0, 0, 31.0f / 6.0f}, 1e-3f);  // 31 of 60 frames along the new path
  world.StepFrames(29);
  EXPECT_EQ(transform.Position(), Vector3(0, 0, 10));
}

TEST_F(TweenTest, RigidBodyPathTweenMovesTheBodyInThePhysicsStep) {
  Rigidbody* body = object->AddComponent<Rigidbody>();
  body->SetIsKinematic(true);
  auto path = std::make_shared<TweenPath>(std::vector<Vector3>{{0, 0, 0}, {0, 3, 0}, {6, 0, 0}}, 10);
  bool done = false;
  tween::MovePath(Ref<Rigidbody>(body), path, 0.5f).OnComplete([&] { done = true; });
  // 0.5 seconds is 30 frames, so the tween has completed although the body has not yet arrived.
  world.StepFrames(30);
  EXPECT_TRUE(done);
  EXPECT_NE(body->Position(), Vector3(6, 0, 0));  // the last move waits for the next physics step
  world.StepFrames(2);
  EXPECT_EQ(body->Position(), Vector3(6, 0, 0));
}

TEST_F(TweenTest, ATweenWhoseTargetIsDestroyedStopsWithoutTouchingIt) {
  GameObject* owner = GameObject::Create("owner");
  int calls = 0, completed = 0;
  // The tween is tied to owner, though its setter touches only a local counter; owner's end must
  // stop it all the same.
  Tween fill = tween::To(*owner, 1, 0, 1, [&](float) { ++calls; }).OnComplete([&] { ++completed; });
  Tween grow = tween::ScaleTo(&transform, 3.0f, 1).OnComplete([&] { ++completed; });
  world.StepFrames(10);
  EXPECT_EQ(calls, 10);
  Object::Destroy(owner);
  Object::Destroy(object);
  world.Step();  // destroyed at the end of this frame, after the tween phase
  // Read only after that step, because the tweens still ran in it before the objects were
  // destroyed.
  int callsAtDeath = calls;
  world.StepFrames(60);
  EXPECT_EQ(calls, callsAtDeath);
  EXPECT_EQ(completed, 0);
  EXPECT_FALSE(fill.IsActive());
  EXPECT_FALSE(grow.IsActive());
  EXPECT_EQ(TweenManager::Find(world)->ActiveCount(), 0u);
}

TEST_F(TweenTest, KillStopsWithoutCompletingUnlessAskedTo) {
  int completed = 0;
  Tween stopped = tween::ScaleTo(&transform, 2.0f, 1).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
  world.StepFrames(30);
  // A plain Kill leaves the scale where it was, half-way from 1 to 2, and skips the callback.
  stopped.Kill();
  world.StepFrames(60);
  EXPECT_EQ(completed, 0);
  ExpectNear(transform.LocalScale(), Vector3(1.5f));
  EXPECT_FALSE(stopped.IsActive());

  Tween finished = tween::ScaleTo(&transform, 4.0f, 1).OnComplete([&] { ++completed; });
  world.Step();
  // With true the tween jumps to its end value and completes, after a single frame of its run.
  // Killing it once more must not complete it again.
  finished.Kill(true);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(transform.LocalScale(), Vector3(4.0f));
  finished.Kill(true);
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, SequencePlaysAppendedPartsInTurnJoinedOnesTogetherAndCallbacksInPlace) {
  std::vector<std::string> trace;
  // Notes a name with the frame it ran in, such as "b@15". The name is copied into the callback
  // because the parameter is gone by the time it runs.
  auto mark = [&](std::string what) {
    return [&trace, what] { trace.push_back(what + "@" + std::to_string(Time::FrameCount())); };
  };
  GameObject* other = GameObject::Create("other");
  Sequence s = tween::NewSequence();
  // The timeline in frames: the first scaling runs from 0 to 30, and the joined one starts with it
  // and ends at 15. c1 follows at 30, the interval lasts until 45, where the scale is set to 3,
  // and the last part runs from 45 to 75, or 1.25 seconds.
  s.Append(tween::ScaleTo(&transform, 2.0f, 0.5f).OnComplete(mark("a")))
      .Join(tween::ScaleTo(&other->GetTransform(), 5.0f, 0.25f).OnComplete(mark("b")))
      .AppendCallback(mark("c1"))
      .AppendInterval(0.25f)
      .AppendCallback([&] { transform.SetLocalScale(Vector3(3.0f)); })
      .Append(tween::ScaleTo(&transform, 1.0f, 0.5f).SetEase(Ease::Linear).OnComplete(mark("c")));
  s.OnComplete(mark("sequence"));
  EXPECT_EQ(s.Duration(), 1.25f);

  // Frame 60 is half-way through the last part, from 3 to 1, so the scale is 2. Had the start been
  // taken when the part was appended, at scale 1, it would be 1.
  world.StepFrames(60);
  // The last part started from the scale the callback set when the sequence reached it.
  ExpectNear(transform.LocalScale(), Vector3(2.0f), 1e-3f);
  world.StepFrames(15);
  EXPECT_EQ(trace, (std::vector<std::string>{"b@15", "a@30", "c1@30", "c@75", "sequence@75"}));
  EXPECT_EQ(transform.LocalScale(), Vector3(1.0f));
  EXPECT_FALSE(s.IsActive());

  // A started sequence takes no more parts.
  Sequence late = tween::NewSequence().AppendInterval(1);
  // This step starts the sequence and so closes it to changes.
  world.Step();
  LogCapture log;
  late.Append(tween::ScaleTo(&transform, 9.0f, 0.1f));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "A sequence cannot change once it has started."));
  world.StepFrames(10);
  EXPECT_EQ(transform.LocalScale(), Vector3(9.0f));  // ran on its own instead
}

TEST_F(TweenTest, SequenceEasedByACurveWarpsItsTimeline) {
  Sequence s = tween::NewSequence();
  s.Append(tween::ScaleTo(&transform, 2.0f, 1).SetEase(Ease::Linear));
  // The ease bends the whole timeline, not the part: 15 of 60 frames is 0.25, the curve makes it
  // 0.15625, and the scale becomes 1 + 0.15625.
  s.SetEase(Curve::EaseInOut(0, 0, 1, 1));
  world.StepFrames(15);
  ExpectNear(transform.LocalScale(), Vector3(1.15625f), 1e-4f);
  world.StepFrames(45);
  EXPECT_EQ(transform.LocalScale(), Vector3(2.0f));
}

TEST_F(TweenTest, TimeScaleZeroFreezesScaledTweens) {
  int values = 0;
  float last = 0;
  tween::ScaleTo(&transform, 2.0f, 1).SetEase(Ease::Linear);
  tween::To(*object, 0, 1, 1, [&](float v) {
    ++values;
    last = v;
  }).SetUnscaled().SetEase(Ease::Linear);
  world.StepFrames(30);
  // Both tweens are half done here. The frozen 120 frames leave the scaled one at 1.5 with its
  // remaining 30 frames still to run, while the unscaled one needs only 30 of them to finish.
  Time::SetTimeScale(0);
  world.StepFrames(120);
  ExpectNear(transform.LocalScale(), Vector3(1.5f));
  EXPECT_EQ(last, 1.0f);  // unscaled time went on
  Time::SetTimeScale(1);
  world.StepFrames(30);
  EXPECT_EQ(transform.LocalScale(), Vector3(2.0f));
}

TEST_F(TweenTest, EndlessIncrementalRotationKeepsTurningUntilKilled) {
  transform.SetEulerAngles({0, 10, 0});
  // Loops of -1 never end, and Incremental starts each loop where the last one stopped.
  Tween spin = tween::RotateBy(&transform, {0, 360, 0}, 1).SetLoops(-1, LoopType::Incremental).SetEase(Ease::Linear);
  // 2.25 turns are 810 degrees; with the starting 10 that is 820, which is 100 after two full
  // turns.
  world.StepFrames(135);  // 2.25 turns
  EXPECT_NEAR(math::Angle(transform.Rotation(), math::Euler(0, 100, 0)), 0.0f, 0.05f);
  EXPECT_TRUE(spin.IsPlaying());
  spin.Kill();
  Quaternion held = transform.Rotation();
  world.StepFrames(10);
  EXPECT_EQ(transform.Rotation(), held);
}

TEST_F(TweenTest, TheTweenMadeLastWinsAndPunchesEndWhereTheyStarted) {
  tween::ScaleTo(&transform, 5.0f, 1);
  // Both tweens drive the same scale over the same second, so the final 0 shows that the later one
  // is applied last.
  tween::ScaleTo(&transform, 0.0f, 1).SetEase(Ease::InQuart);
  world.StepFrames(60);
  EXPECT_EQ(transform.LocalScale(), Vector3(0.0f));

  transform.SetLocalScale(Vector3(1.0f));
  float highest = 1, lowest = 1;
  tween::PunchScale(&transform, Vector3(1.0f), 1, 6, 0);
  // Stops one frame short of the end, so the extremes come from the swing itself; the 60th frame
  // must restore the starting scale exactly.
  for (int i = 0; i < 59; ++i) {
    world.Step();
    highest = std::max(highest, transform.LocalScale().x);
    lowest = std::min(lowest, transform.LocalScale().x);
  }
  world.Step();
  EXPECT_GT(highest, 1.7f);
  EXPECT_EQ(lowest, 1.0f);  // elasticity 0 never swings back past the start
  EXPECT_EQ(transform.LocalScale(), Vector3(1.0f));
}

}  // namespace
