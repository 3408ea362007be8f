/*
 * Drives coroutines by hand through the scheduler, without a world, and checks in which run each
 * wait resumes. A task runs on its own until its first wait, which registers with the scheduler; a
 * simulated frame or fixed step then resumes the waits that are due, in the order they registered.
 * Cancellation and operation results are noticed by a run, never inside the call that makes them.
 * Scheduler and clock are global, so the fixture resets both around each test. Shared counters
 * passed into coroutines show, by their use count, when a coroutine's frame has been freed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/async/Cancellation.h"
#include "engine/async/Operation.h"
#include "engine/async/Routines.h"
#include "engine/async/Scheduler.h"
#include "engine/async/Task.h"
#include "engine/async/Wait.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

constexpr float kFrameTime = 1.0f / 60.0f;

class AsyncFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Scheduler and clock outlive a test, so a wait or a time scale left by one would leak into
    // the next. They are reset before and after.
    Scheduler::Instance().Reset();
    Time::State() = TimeState{};
  }
  void TearDown() override {
    Scheduler::Instance().Reset();
    Time::State() = TimeState{};
  }

  // One frame of the loop as far as waits see it: time advances, then RunFrame.
  static void Frame(float dt = kFrameTime) {
    TimeState& t = Time::State();
    t.unscaledDeltaTime = dt;
    // Only the scaled clock follows timeScale: a frame of 0.1 at scale 2 advances time by 0.2 and
    // unscaledTime by 0.1.
    t.deltaTime = dt * t.timeScale;
    t.time += t.deltaTime;
    t.unscaledTime += dt;
    ++t.frameCount;
    // Comes last, so that waits compare against the time of the frame being run.
    Scheduler::Instance().RunFrame();
  }
  static void RunFrames(int n, float dt = kFrameTime) {
    for (int i = 0; i < n; ++i) Frame(dt);
  }
  // Runs the fixed-step waits alone. No clock or frame count moves, and the flag is up only during
  // the run.
  static void FixedStep() {
    Time::State().inFixedStep = true;
    Scheduler::Instance().RunFixedStep();
    Time::State().inFixedStep = false;
  }
  // Frames run until the task is done, or -1 when it is still waiting after `max`.
  static int FramesUntilDone(const Task<void>& task, int max, float dt = kFrameTime) {
    for (int frames = 1; frames <= max; ++frames) {
      // The frame is run before the check, so the smallest answer is 1, and a task already done on
      // entry also gives 1.
      Frame(dt);
      if (task.IsDone()) return frames;
    }
    return -1;
  }
  static std::size_t Pending() { return Scheduler::Instance().PendingCount(); }
};

using AsyncTask = AsyncFixture;
using AsyncWait = AsyncFixture;
using AsyncCancel = AsyncFixture;
using AsyncOperationTest = AsyncFixture;
using AsyncRoutines = AsyncFixture;
using AsyncScheduler = AsyncFixture;

// ---- coroutines shared by the tests ----

Task<void> TwoSteps(int& step) {
  step = 1;
  co_await NextFrame();
  step = 2;
}

// Has no wait, so it is finished when the call returns. Tests use it for awaits that need not
// suspend.
Task<int> Value(int v) { co_return v; }

Task<std::string> Later(std::string s) {
  co_await NextFrame();
  co_return s;
}

Task<int> FailsNextFrame(std::string what) {
  co_await NextFrame();
  throw std::runtime_error(what);
  // Not reached, as the line before throws.
  co_return 0;
}

// Takes an exception_ptr rather than a text so that a test can choose the type, for example a
// cancellation instead of a failure.
Task<void> ThrowsNextFrame(std::exception_ptr error) {
  co_await NextFrame();
  std::rethrow_exception(error);
}

Task<void> FailsAtOnce(std::string what) {
  throw std::runtime_error(what);
  // Never reached, but it makes the function a coroutine. Without it the exception would leave the
  // call itself instead of being stored in the task.
  co_return;
}

// Counts its resumes through a shared counter, so tests also see when the frame is freed.
Task<void> EveryFrame(std::shared_ptr<int> resumes) {
  for (;;) {
    // The counter rises only after a resume, so it stays unchanged when the coroutine is destroyed
    // while waiting.
    co_await NextFrame();
    ++*resumes;
  }
}

// The inner task lives in this coroutine's frame, so destroying the outer one destroys the inner
// one with its wait.
Task<void> Nested(std::shared_ptr<int> resumes) { co_await EveryFrame(resumes); }

// Turns the way a task ends into a value: true for cancellation, false for a normal end. Another
// exception is not caught here and ends up in the returned task.
Task<bool> EndsCancelled(Task<void> inner) {
  try {
    co_await std::move(inner);
  } catch (const OperationCanceledError&) {
    co_return true;
  }
  co_return false;
}

// ---- Task ----

TEST_F(AsyncTask, RunsEagerlyToItsFirstWait) {
  int step = 0;
  Task<void> task = TwoSteps(step);
  EXPECT_EQ(step, 1);
  EXPECT_FALSE(task.IsDone());
  EXPECT_EQ(Pending(), 1u);

  Frame();
  EXPECT_EQ(step, 2);
  EXPECT_TRUE(task.IsDone());
}

Task<int> SumOfFinished() {
  Task<int> named = Value(2);
  int a = co_await named;
  int b = co_await Value(3);
  // Awaiting a named task leaves its result readable, so named counts twice: 2 + 3 + 2 = 7.
  co_return a + b + named.Result();
}

TEST_F(AsyncTask, AwaitingAFinishedTaskContinuesSynchronously) {
  Task<int> task = SumOfFinished();
  ASSERT_TRUE(task.IsDone());
  EXPECT_EQ(task.Result(), 7);
  // Nothing was ever registered: awaits of finished tasks did not pass through the scheduler.
  EXPECT_EQ(Pending(), 0u);
}

// The second Later starts only after the first has finished, so the two waits add up to two
// frames.
Task<std::string> Concatenated() {
  std::string a = co_await Later("a");
  std::string b = co_await Later("b");
  co_return a + b;
}

TEST_F(AsyncTask, AwaiterResumesWhenTheTaskFinishesLater) {
  Task<std::string> task = Concatenated();
  Frame();
  EXPECT_FALSE(task.IsDone());
  Frame();
  ASSERT_TRUE(task.IsDone());
  EXPECT_EQ(task.Result(), "ab");
}

Task<std::string> CatchesFailure() {
  try {
    co_await FailsNextFrame("bad load");
  } catch (const std::runtime_error& e) {
    co_return e.what();
  }
  co_return "no exception";
}

TEST_F(AsyncTask, ExceptionReachesTheAwaiter) {
  LogCapture log;
  Task<std::string> catcher = CatchesFailure();
  Task<int> direct = FailsNextFrame("direct");
  Frame();

  EXPECT_EQ(catcher.Result(), "bad load");
  EXPECT_TRUE(direct.IsFaulted());
  EXPECT_THROW(direct.Result(), std::runtime_error);
  // Destroys the failed task. Its exception was read through Result just before, so dropping it
  // must not log.
  direct = Task<int>();
  EXPECT_TRUE(log.Lines().empty()) << "failures that were read are not logged";
}

TEST_F(AsyncTask, UnreadFailureIsLoggedAndTheLoopGoesOn) {
  LogCapture log;
  int step = 0;
  FailsNextFrame("boom forgotten").Forget();
  Task<void> after = TwoSteps(step);
  // This task has already failed when Forget receives it, unlike the first one, which fails a
  // frame later.
  Forget(FailsAtOnce("boom at once"));
  {
    // The block ends the task's life after it has failed and without its result being read; that
    // destruction is what writes the third log line.
    Task<int> dropped = FailsNextFrame("boom dropped");
    Frame();
  }

  EXPECT_EQ(step, 2) << "a wait after the failing one still resumed";
  EXPECT_TRUE(log.Contains(LogLevel::Error, "boom forgotten"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "boom at once"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "boom dropped"));
  EXPECT_EQ(log.Lines().size(), 3u);
}

Task<void> PollsForever(int& tests, int& resumed) {
  // Named so that it lives in the coroutine's frame as long as the wait that calls it.
  auto never = [&tests] {
    ++tests;
    return false;
  };
  co_await Until(never);
  ++resumed;
}

Task<void> SleepsInAChild(std::shared_ptr<int> resumes) {
  co_await Nested(resumes);
  ++*resumes;
}

TEST_F(AsyncTask, DestroyingATaskMidWaitUnregistersItsWaits) {
  int tests = 0, resumed = 0;
  auto resumes = std::make_shared<int>(0);
  Task<void> polling = PollsForever(tests, resumed);
  Task<void> nested = SleepsInAChild(resumes);
  // One wait for the polling task and one for the innermost coroutine. The two levels above that
  // one wait on a task and register nothing themselves.
  ASSERT_EQ(Pending(), 2u);
  Frame();
  ASSERT_EQ(tests, 1);
  ASSERT_EQ(*resumes, 1);

  polling = Task<void>();
  nested = Task<void>();
  EXPECT_EQ(Pending(), 0u);
  // The remaining owner is the test's own variable, so the copies held by the three nested frames
  // are gone.
  EXPECT_EQ(resumes.use_count(), 1) << "the child frame went with its parent";
  RunFrames(3);
  EXPECT_EQ(tests, 1);
  EXPECT_EQ(resumed, 0);
  EXPECT_EQ(*resumes, 1);
}

Task<int> Leaf() {
  co_await NextFrame();
  co_return 0;
}

// Adds one to the task before it, which it holds by reference; that task must stay at its address
// until this one ends.
Task<int> Link(Task<int>& previous) { co_return co_await previous + 1; }

// Repeats an await that is ready at once, the other way in which resuming could nest ever deeper.
Task<int> SumOfReadyValues(int n) {
  int sum = 0;
  for (int i = 0; i < n; ++i) sum += co_await Value(1);
  co_return sum;
}

TEST_F(AsyncTask, HundredThousandAwaitsCompleteWithoutGrowingTheStack) {
  constexpr int kDepth = 100000;
  std::vector<Task<int>> chain;
  // The links keep references into this vector. Space for the leaf and the links is set aside
  // first, because a reallocation would leave those references dangling.
  chain.reserve(kDepth + 1);
  chain.push_back(Leaf());
  for (int i = 0; i < kDepth; ++i) chain.push_back(Link(chain.back()));
  ASSERT_FALSE(chain.back().IsDone());

  Frame();  // the leaf finishes, and every link after it in turn
  ASSERT_TRUE(chain.back().IsDone());
  // The leaf returns 0 and 100000 links add one each. Resuming each link from inside the one
  // before would nest that many calls, enough to overflow a usual stack.
  EXPECT_EQ(chain.back().Result(), kDepth);

  EXPECT_EQ(SumOfReadyValues(kDepth).Result(), kDepth);
}

// ---- Waits ----

Task<void> WaitFrames(int n) { co_await Frames(n); }

// Bounded, so resuming twice in one run fails the test instead of hanging it.
Task<void> CountFrames(int& count) {
  for (int i = 0; i < 10; ++i) {
    co_await NextFrame();
    ++count;
  }
}

TEST_F(AsyncWait, NextFrameNeverResumesInTheCurrentFrame) {
  int count = 0;
  Task<void> task = CountFrames(count);
  Task<void> after = WaitFrames(100);  // keeps the run going past the re-registered wait
  EXPECT_EQ(count, 0);
  // Each resume registers the next wait inside RunFrame; it must wait for the next one.
  Frame();
  EXPECT_EQ(count, 1);
  Frame();
  EXPECT_EQ(count, 2);
}

TEST_F(AsyncWait, FramesCountsRunFrameCalls) {
  struct Case {
    int n;
    int frames;
  };
  // Zero and negative counts still cost one frame, the same as Frames(1).
  for (const Case& c : {Case{1, 1}, Case{3, 3}, Case{0, 1}, Case{-2, 1}}) {
    Task<void> task = WaitFrames(c.n);
    EXPECT_EQ(FramesUntilDone(task, 10), c.frames) << "Frames(" << c.n << ")";
  }
}

enum class TimeKind { Scaled, Unscaled, Millis };

Task<void> WaitTime(TimeKind kind, float amount) {
  switch (kind) {
    case TimeKind::Scaled: co_await Seconds(amount); break;
    case TimeKind::Unscaled: co_await UnscaledSeconds(amount); break;
    // The amount is a float for the sake of the shared table; 500 becomes 500 ms, or half a
    // second.
    case TimeKind::Millis: co_await Milliseconds(static_cast<int>(amount)); break;
  }
}

TEST_F(AsyncWait, TimedWaitsFollowTheirClock) {
  struct Case {
    const char* name;
    TimeKind kind;
    float amount;
    float timeScale;
    int frames;  // of 0.1 s each; -1: still waiting after 50
  };
  // At double speed a 0.1 frame counts 0.2, so the sum reaches 0.2, 0.4 and then 0.6, past 0.5 in
  // the third frame. While paused the scaled clock stands still, yet a wait of zero seconds is due
  // at the next run all the same.
  const Case cases[] = {
      {"seconds", TimeKind::Scaled, 0.5f, 1, 5},
      {"seconds at double speed", TimeKind::Scaled, 0.5f, 2, 3},
      {"seconds while paused", TimeKind::Scaled, 0.5f, 0, -1},
      {"unscaled while paused", TimeKind::Unscaled, 0.5f, 0, 5},
      {"milliseconds", TimeKind::Millis, 500, 1, 5},
      {"zero seconds", TimeKind::Scaled, 0, 1, 1},
      {"zero seconds while paused", TimeKind::Scaled, 0, 0, 1},
      {"negative seconds", TimeKind::Scaled, -1, 1, 1},
  };
  for (const Case& c : cases) {
    Time::State().timeScale = c.timeScale;
    // One second is longer than the half-second waits, so if it were counted they would end a
    // frame after starting.
    Frame(1.0f);  // the frame the wait starts in must not count
    Task<void> task = WaitTime(c.kind, c.amount);
    EXPECT_EQ(FramesUntilDone(task, 50, 0.1f), c.frames) << c.name;
  }
}

// Takes the test by value, so the coroutine's frame owns it for the length of the wait.
Task<void> WaitOn(bool until, std::function<bool()> test) {
  if (until) {
    co_await Until(test);
  } else {
    co_await While(test);
  }
}

TEST_F(AsyncWait, UntilAndWhileTestOncePerFrameAndNeverAtStart) {
  struct Case {
    bool until;
    int dueAtTest;  // the test that lets the wait go on
  };
  for (const Case& c : {Case{true, 1}, Case{true, 3}, Case{false, 1}, Case{false, 3}}) {
    int tests = 0;
    auto test = [&tests, c] {
      ++tests;
      // One expression serves both kinds. Due at test 3, Until sees false, false, true, and While
      // sees the opposite: true, true, false.
      return (tests >= c.dueAtTest) == c.until;
    };
    Task<void> task = WaitOn(c.until, test);
    EXPECT_EQ(tests, 0) << "not tested in the starting call";
    for (int frame = 1; frame <= c.dueAtTest; ++frame) {
      Frame();
      EXPECT_EQ(tests, frame);
    }
    EXPECT_TRUE(task.IsDone()) << (c.until ? "Until" : "While") << " due at test " << c.dueAtTest;
    Frame();
    EXPECT_EQ(tests, c.dueAtTest) << "no test after the wait ended";
  }
}

Task<void> WaitForFlag(std::shared_ptr<bool> flag) {
  // Captures a shared pointer and a long string, both of which own memory, so a capture destroyed
  // twice or not at all can be noticed.
  auto raised = [flag, label = std::string(64, 'x')] { return *flag && !label.empty(); };
  co_await Until(raised);
}

TEST_F(AsyncWait, NamedPredicateOwningCapturesIsSafe) {
  auto flag = std::make_shared<bool>(false);
  {
    // One wait ends normally and the other is destroyed halfway; both ways out must release the
    // captured flag, which the use count of 1 confirms.
    Task<void> completes = WaitForFlag(flag);
    Task<void> destroyedMidWait = WaitForFlag(flag);
    Frame();
    destroyedMidWait = Task<void>();
    *flag = true;
    Frame();
    EXPECT_TRUE(completes.IsDone());
  }
  EXPECT_EQ(flag.use_count(), 1);
}

Task<std::string> CatchesFromTest() {
  // The return type is spelled out because the body only throws and would otherwise be deduced as
  // void.
  auto broken = []() -> bool { throw std::runtime_error("test failed"); };
  try {
    co_await Until(broken);
  } catch (const std::runtime_error& e) {
    co_return e.what();
  }
  co_return "";
}

TEST_F(AsyncWait, ExceptionFromATestIsThrownIntoTheWaiter) {
  Task<std::string> task = CatchesFromTest();
  // The exception reaches the waiting coroutine through its co_await, so the frame itself returns
  // normally.
  Frame();
  ASSERT_TRUE(task.IsDone());
  EXPECT_EQ(task.Result(), "test failed");
}

// The four kinds of wait all come due in the next run, so the recorded order can depend only on
// when they registered.
Task<void> Record(std::vector<int>& order, int id, int kind) {
  auto always = [] { return true; };
  switch (kind) {
    case 0: co_await Seconds(0); break;
    case 1: co_await Until(always); break;
    case 2: co_await NextFrame(); break;
    default: co_await Frames(1); break;
  }
  order.push_back(id);
}

TEST_F(AsyncWait, DueWaitsResumeInRegistrationOrder) {
  std::vector<int> order;
  std::vector<Task<void>> tasks;
  // Mixes the kinds so that an order kept separately for each kind would show as ids out of
  // sequence.
  const int kinds[] = {2, 0, 3, 1, 0, 2};
  for (int id = 0; id < 6; ++id) tasks.push_back(Record(order, id, kinds[id]));
  Frame();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

Task<void> AfterFrames(std::vector<int>& order, int id, int frames, std::function<void()> then = {}) {
  co_await Frames(frames);
  order.push_back(id);
  // Called after the id is recorded and still inside the run, so it can act on coroutines whose
  // turn comes later in that run.
  if (then) then();
}

// A coroutine resumed early in a run may destroy one whose frame wait is due later in
// the same run: that one is never resumed (the sanitizer build checks nothing freed
// is touched), and the waits kept for later runs keep their turn.
TEST_F(AsyncWait, AFrameWaitDestroyedByAnEarlierOneInTheSameRunIsNeverResumed) {
  std::vector<int> order;
  // Sized in advance, so the tasks are assigned in place and the callback can refer to tasks[2]
  // before that one exists.
  std::vector<Task<void>> tasks(5);
  tasks[0] = AfterFrames(order, 0, 1, [&] { tasks[2] = Task<void>(); });
  tasks[1] = AfterFrames(order, 1, 2);
  tasks[2] = AfterFrames(order, 2, 1);
  tasks[3] = Record(order, 3, 1);  // a polled wait between them
  tasks[4] = AfterFrames(order, 4, 3);
  EXPECT_EQ(Pending(), 5u);
  Frame();
  // Task 2 was due in this run but was destroyed by task 0. Tasks 1 and 4 still wait, with one and
  // two more frames to go, which gives the pending count of 2.
  EXPECT_EQ(order, (std::vector<int>{0, 3}));
  EXPECT_EQ(Pending(), 2u);
  Frame();
  Frame();
  EXPECT_EQ(order, (std::vector<int>{0, 3, 1, 4}));
  EXPECT_EQ(Pending(), 0u);
}

Task<void> CountFixedSteps(int& count) {
  for (int i = 0; i < 10; ++i) {
    // Bounded like CountFrames, so a wait that came due again in the same step would fail the test
    // rather than hang it.
    co_await NextFixedStep();
    ++count;
  }
}

TEST_F(AsyncWait, NextFixedStepResumesOnlyInRunFixedStep) {
  int count = 0;
  Task<void> task = CountFixedSteps(count);
  // An ordinary frame must leave the fixed-step wait alone; the same is checked again after two
  // steps.
  Frame();
  EXPECT_EQ(count, 0);
  FixedStep();
  EXPECT_EQ(count, 1);
  FixedStep();
  EXPECT_EQ(count, 2);
  Frame();
  EXPECT_EQ(count, 2);
}

// ---- Cancellation ----

Task<void> AwaitsFrames(CancellationToken t) { co_await Frames(100, t); }
Task<void> AwaitsNextFrame(CancellationToken t) { co_await NextFrame(t); }
Task<void> AwaitsSeconds(CancellationToken t) { co_await Seconds(100, t); }
Task<void> AwaitsUnscaled(CancellationToken t) { co_await UnscaledSeconds(100, t); }
Task<void> AwaitsUntil(CancellationToken t) {
  auto never = [] { return false; };
  co_await Until(never, t);
}
Task<void> AwaitsWhile(CancellationToken t) {
  auto always = [] { return true; };
  co_await While(always, t);
}
Task<void> AwaitsOperation(CancellationToken t) {
  // Nobody completes it, so only the token can end the wait.
  AsyncOperation<int> neverSet;
  co_await neverSet.Wait(t);
}
Task<void> AwaitsFixedStep(CancellationToken t) { co_await NextFixedStep(t); }

TEST_F(AsyncCancel, EachWaitEndsWithCancellationAtItsNextRun) {
  struct Case {
    const char* name;
    // The starters share one signature, so the table can hold them and the test can pick some out
    // by comparing pointers.
    Task<void> (*start)(CancellationToken);
    bool fixed;
  };
  const Case cases[] = {
      {"Frames", AwaitsFrames, false},
      {"NextFrame", AwaitsNextFrame, false},
      {"Seconds", AwaitsSeconds, false},
      {"UnscaledSeconds", AwaitsUnscaled, false},
      {"Until", AwaitsUntil, false},
      {"While", AwaitsWhile, false},
      {"operation", AwaitsOperation, false},
      {"NextFixedStep", AwaitsFixedStep, true},
  };
  for (const Case& c : cases) {
    auto run = [&] { c.fixed ? FixedStep() : Frame(); };
    CancellationTokenSource source;
    // The wrapper turns the cancellation into a result, so the test can read it without catching
    // anything.
    Task<bool> task = EndsCancelled(c.start(source.Token()));
    if (c.start != AwaitsNextFrame && c.start != AwaitsFixedStep) {  // those would simply come due
      run();
      ASSERT_FALSE(task.IsDone()) << c.name;
    }
    source.Cancel();
    EXPECT_FALSE(task.IsDone()) << c.name << ": Cancel resumed it inline";
    if (c.fixed) {
      // A cancelled fixed-step wait has to stay suspended through an ordinary frame; only a fixed
      // step may end it.
      Frame();
      EXPECT_FALSE(task.IsDone()) << c.name << ": cancelled in the wrong run";
    }
    run();
    ASSERT_TRUE(task.IsDone()) << c.name;
    EXPECT_TRUE(task.Result()) << c.name;

    // The source is already cancelled, so the wait throws at once and leaves nothing registered.
    Task<bool> startedCancelled = EndsCancelled(c.start(source.Token()));
    ASSERT_TRUE(startedCancelled.IsDone()) << c.name << ": should not suspend";
    EXPECT_TRUE(startedCancelled.Result()) << c.name;
    EXPECT_EQ(Pending(), 0u) << c.name;
  }
}

// Takes the source by value. Copies share one state, so cancelling this one reaches tokens handed
// out by the caller's.
Task<void> CancelsNextFrame(CancellationTokenSource source) {
  co_await NextFrame();
  source.Cancel();
}

TEST_F(AsyncCancel, CancelDuringARunIsObservedInTheNextRun) {
  CancellationTokenSource source;
  Task<void> canceller = CancelsNextFrame(source);
  // Started after the canceller, so its turn in the run comes after the cancel has been made. It
  // must still wait for the next run.
  Task<bool> victim = EndsCancelled(AwaitsFrames(source.Token()));
  Frame();
  ASSERT_TRUE(canceller.IsDone());
  EXPECT_FALSE(victim.IsDone());
  Frame();
  ASSERT_TRUE(victim.IsDone());
  EXPECT_TRUE(victim.Result());
}

Task<void> CancelsNextFixedStep(CancellationTokenSource source) {
  co_await NextFixedStep();
  source.Cancel();
}

// A wait for the next run reads its token as it resumes: a cancel made earlier in that
// same run is not yet its concern, so it comes due.
TEST_F(AsyncCancel, NextRunWaitCancelledEarlierInItsOwnRunComesDue) {
  for (bool fixed : {false, true}) {
    CancellationTokenSource source;
    Task<void> canceller = fixed ? CancelsNextFixedStep(source) : CancelsNextFrame(source);
    Task<bool> victim = EndsCancelled(fixed ? AwaitsFixedStep(source.Token()) : AwaitsNextFrame(source.Token()));
    fixed ? FixedStep() : Frame();
    ASSERT_TRUE(canceller.IsDone()) << fixed;
    ASSERT_TRUE(victim.IsDone()) << fixed;
    // False means the wait ended normally. The longer waits notice such a cancel one run later,
    // but this one was due in this very run.
    EXPECT_FALSE(victim.Result()) << fixed;
  }
}

// The unused guard is stored in the coroutine's frame, so its use count tells whether the frame
// still exists.
Task<void> GuardedWait([[maybe_unused]] std::shared_ptr<int> guard, CancellationToken token) { co_await Seconds(100, token); }

Task<void> ChecksTokenEachFrame([[maybe_unused]] std::shared_ptr<int> guard, CancellationToken token) {
  for (;;) {
    // Waits without the token, so the cancellation is found by the check that follows and not by
    // the wait.
    co_await NextFrame();
    ThrowIfCancelled(token);
  }
}

TEST_F(AsyncCancel, ForgottenCancelledTasksEndQuietlyAndFreeThemselves) {
  LogCapture log;
  CancellationTokenSource source;
  auto guard = std::make_shared<int>(0);
  GuardedWait(guard, source.Token()).Forget();
  ChecksTokenEachFrame(guard, source.Token()).Forget();
  Frame();
  // The test's own copy and one in each of the two forgotten coroutines.
  ASSERT_EQ(guard.use_count(), 3);

  source.Cancel();
  Frame();
  EXPECT_EQ(guard.use_count(), 1);
  EXPECT_EQ(Pending(), 0u);
  // Unlike other failures, a cancellation that nobody reads is not logged.
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(AsyncCancel, TokensShareTheirSourceState) {
  CancellationToken none;
  EXPECT_FALSE(none.IsCancellationRequested());
  // A default token has no source behind it, so it can never be cancelled and may be passed where
  // cancelling isn't wanted.
  EXPECT_FALSE(none.CanBeCancelled());
  EXPECT_NO_THROW(ThrowIfCancelled(none));

  CancellationTokenSource source;
  CancellationTokenSource copy = source;
  CancellationToken token = source.Token();
  EXPECT_FALSE(token.IsCancellationRequested());
  copy.Cancel();
  // Cancelling twice is allowed and changes nothing.
  copy.Cancel();
  EXPECT_TRUE(source.IsCancellationRequested());
  EXPECT_TRUE(token.IsCancellationRequested());
  EXPECT_THROW(ThrowIfCancelled(token), OperationCanceledError);
}

// ---- AsyncOperation ----

Task<void> AwaitOperation(AsyncOperation<int> op, std::vector<std::string>& seen, std::string name) {
  int value = co_await op;
  seen.push_back(name + "=" + std::to_string(value));
}

TEST_F(AsyncOperationTest, AwaitersResumeInAwaitOrderAtTheNextFrame) {
  AsyncOperation<int> op;
  std::vector<std::string> seen;
  std::vector<Task<void>> waiters;
  for (const char* name : {"a", "b", "c"}) waiters.push_back(AwaitOperation(op, seen, name));
  Frame();
  // Set between two runs: the waiters stay suspended until the next frame and then resume in the
  // order they began to wait.
  op.SetResult(7);
  EXPECT_TRUE(seen.empty()) << "nobody resumes inside SetResult";
  Frame();
  EXPECT_EQ(seen, (std::vector<std::string>{"a=7", "b=7", "c=7"}));

  Task<void> late = AwaitOperation(op, seen, "late");
  EXPECT_EQ(seen.back(), "late=7") << "a completed operation is awaited synchronously";
  EXPECT_EQ(op.Result(), 7);
}

Task<void> CompletesNextFrame(AsyncOperation<int> op, int value) {
  co_await NextFrame();
  op.SetResult(value);
}

TEST_F(AsyncOperationTest, CompletionDuringARunIsObservedInTheNextRun) {
  AsyncOperation<int> op;
  std::vector<std::string> seen;
  Task<void> setter = CompletesNextFrame(op, 3);
  // Registers after the setter, so its turn would still come in the same run. The result must
  // nevertheless wait for the next one.
  Task<void> waiter = AwaitOperation(op, seen, "w");
  Frame();
  ASSERT_TRUE(setter.IsDone());
  EXPECT_TRUE(seen.empty());
  Frame();
  EXPECT_EQ(seen, (std::vector<std::string>{"w=3"}));
}

Task<std::string> AwaitOperationCatching(AsyncOperation<int> op) {
  try {
    // The await stands inside the try, so a failure of the operation is caught here and returned
    // as text.
    co_return std::to_string(co_await op);
  } catch (const std::exception& e) {
    co_return e.what();
  }
}

TEST_F(AsyncOperationTest, FailureReachesEveryAwaiter) {
  AsyncOperation<int> op;
  Task<std::string> first = AwaitOperationCatching(op);
  Task<std::string> second = AwaitOperationCatching(op);
  op.SetException(std::make_exception_ptr(std::runtime_error("missing asset")));
  Frame();
  EXPECT_EQ(first.Result(), "missing asset");
  EXPECT_EQ(second.Result(), "missing asset");

  // Awaiting an operation that has already failed throws at once, without a frame in between.
  Task<std::string> late = AwaitOperationCatching(op);
  ASSERT_TRUE(late.IsDone());
  EXPECT_EQ(late.Result(), "missing asset");
  EXPECT_TRUE(op.IsFaulted());
  EXPECT_THROW(op.Result(), std::runtime_error);
}

Task<void> AwaitScene(AsyncOperation<> scene) { co_await scene; }

TEST_F(AsyncOperationTest, HandlesShareOneCompletionAndProgress) {
  AsyncOperation<> scene;
  AsyncOperation<> copy = scene;
  EXPECT_TRUE(copy == scene);
  EXPECT_FALSE(AsyncOperation<>() == scene);
  EXPECT_THROW(scene.Result(), std::logic_error);

  // Progress is clamped to the range 0 to 1: -1 reads as 0 and 3 reads as 1.
  copy.SetProgress(-1);
  EXPECT_EQ(scene.Progress(), 0);
  copy.SetProgress(0.25f);
  EXPECT_EQ(scene.Progress(), 0.25f);
  copy.SetProgress(3);
  EXPECT_EQ(scene.Progress(), 1);

  Task<void> waiter = AwaitScene(scene);
  copy.SetResult();
  EXPECT_TRUE(scene.IsDone());
  EXPECT_EQ(scene.Progress(), 1);
  // An operation completes once. A second result or a late failure throws, through whichever
  // handle it is made.
  EXPECT_THROW(scene.SetResult(), std::logic_error);
  EXPECT_THROW(scene.SetException(std::make_exception_ptr(std::runtime_error("late"))), std::logic_error);
  Frame();
  EXPECT_TRUE(waiter.IsDone());
  EXPECT_NO_THROW(waiter.Result());
}

// ---- RoutineSet ----

TEST_F(AsyncRoutines, StopAllDestroysRoutinesWithoutResumingThem) {
  RoutineSet routines;
  auto resumes = std::make_shared<int>(0);
  routines.Start(EveryFrame(resumes));
  routines.Start(Nested(resumes));
  EXPECT_EQ(routines.Count(), 2u);
  Frame();
  // Both routines add to the same counter, one directly and one through its child, so a frame adds
  // 2.
  ASSERT_EQ(*resumes, 2);

  routines.StopAll();
  EXPECT_EQ(routines.Count(), 0u);
  EXPECT_EQ(Pending(), 0u);
  EXPECT_EQ(resumes.use_count(), 1) << "frames are freed";
  RunFrames(3);
  EXPECT_EQ(*resumes, 2);
}

Task<void> DoesNothing() { co_return; }

TEST_F(AsyncRoutines, FinishedRoutinesLeaveTheSetAndFailuresAreLogged) {
  LogCapture log;
  RoutineSet routines;
  int step = 0;
  routines.Start(DoesNothing());
  // The routine finished inside Start, before any frame, and so isn't kept.
  EXPECT_EQ(routines.Count(), 0u);
  routines.Start(TwoSteps(step));
  routines.Start(ThrowsNextFrame(std::make_exception_ptr(std::runtime_error("routine broke"))));
  // Fails by the same route as the line before, but with a cancellation, which must leave the set
  // without a log line.
  routines.Start(ThrowsNextFrame(std::make_exception_ptr(OperationCanceledError())));
  EXPECT_EQ(routines.Count(), 3u);
  Frame();

  EXPECT_EQ(routines.Count(), 0u);
  EXPECT_EQ(step, 2);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "routine broke"));
  EXPECT_EQ(log.Lines().size(), 1u) << "cancellation is quiet";
}

Task<void> StopsItsOwnSet(RoutineSet& routines, [[maybe_unused]] std::shared_ptr<int> guard, int& stage) {
  co_await NextFrame();
  routines.StopAll();
  // Still runs after StopAll, because the coroutine is executing at that moment; the stop takes
  // effect at its next wait, and stage 2 is never reached.
  stage = 1;
  co_await NextFrame();
  stage = 2;
}

TEST_F(AsyncRoutines, RoutineThatStopsItsOwnSetIsNotResumedAgain) {
  RoutineSet routines;
  auto guard = std::make_shared<int>(0);
  int stage = 0;
  routines.Start(StopsItsOwnSet(routines, guard, stage));
  // Uses the guard both as its counter and as a sign of life, so 0 with a use count of 1 means it
  // was freed without being resumed.
  routines.Start(EveryFrame(guard));  // due later in the same frame
  Frame();

  EXPECT_EQ(stage, 1);
  EXPECT_EQ(*guard, 0) << "the sibling was stopped before its turn";
  EXPECT_EQ(routines.Count(), 0u);
  EXPECT_EQ(guard.use_count(), 1);
  EXPECT_EQ(Pending(), 0u);
  Frame();
  EXPECT_EQ(stage, 1);
}

// ---- Scheduler ----

TEST_F(AsyncScheduler, ResetDropsPendingWaitsWithoutResumingThem) {
  int step = 0;
  auto resumes = std::make_shared<int>(0);
  Task<void> held = TwoSteps(step);
  // Nobody holds this task, so Reset has to free its frame; the held one stays with its owner and
  // is just never resumed.
  EveryFrame(resumes).Forget();
  ASSERT_EQ(Pending(), 2u);

  Scheduler::Instance().Reset();
  EXPECT_EQ(Pending(), 0u);
  EXPECT_EQ(resumes.use_count(), 1) << "forgotten frames are freed";
  RunFrames(2);
  EXPECT_EQ(step, 1);
  EXPECT_FALSE(held.IsDone());
}

Task<void> RunsAFrameInside() {
  co_await NextFrame();
  // Called from a coroutine that RunFrame itself is resuming, so it asks for a run within a run.
  Scheduler::Instance().RunFrame();
}

TEST_F(AsyncScheduler, NestedRunIsRefused) {
  LogCapture log;
  int count = 0;
  Task<void> nester = RunsAFrameInside();
  Task<void> counter = CountFrames(count);
  Frame();
  EXPECT_TRUE(nester.IsDone());
  // The outer run goes on after the refusal and resumes the counter once.
  EXPECT_EQ(count, 1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "RunFrame"));
}

}  // namespace
}  // namespace engine
