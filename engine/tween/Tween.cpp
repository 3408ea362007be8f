/*
 * Advances tweens once per frame: the manager's tick adds the frame time to a tween's elapsed
 * time, Goto turns that into eased progress, and the concrete core applies it to its target. A
 * sequence is itself a tween that hands local times to its parts, so the manager skips those
 * parts. The factory functions fill a core, register it with the current world's manager and
 * return a handle whose setters do nothing when the core cannot be locked. Completion and killing
 * both end in Release, after which the core stays done.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/World.h"
#include "engine/scene/Transform.h"

namespace engine {
namespace detail {
namespace {
// Seconds of slack, so that summed frame times landing just short of an end or a callback's time
// still count as reaching it.
constexpr double kTimeEpsilon = 1e-6;

// Handles the exception here so that a throwing callback neither stops the other parts of a
// sequence nor makes Tick kill the tween.
void Call(const std::function<void()>& callback) {
  try {
    callback();
  } catch (const std::exception& e) {
    Log::Error("Exception in a tween callback: {}", e.what());
  }
}
}  // namespace

// Holds the settings and the clock; subclasses supply Apply, and Capture where they need start
// values. Capture runs once, right before the first Apply and after the delay, so motion starts
// from the target's state at that moment and not at creation.
struct TweenCore {
  virtual ~TweenCore() = default;

  float duration = 0;
  float delay = 0;
  int loops = 1;  // -1: endless
  LoopType loopType = LoopType::Restart;
  Ease ease = Ease::OutQuad;
  std::optional<Curve> curve;
  bool unscaled = false;
  bool paused = false;
  bool ticked = false;      // advanced by the manager at least once
  bool started = false;     // start values read
  bool done = false;        // completed or killed
  bool inSequence = false;  // driven by a sequence
  double elapsed = 0;
  std::function<void()> onComplete;
  std::shared_ptr<LifeBlock> life;  // what must still exist; none to check when null

  bool Alive() const { return !life || life->alive; }
  // Total seconds including the delay, which is waited once and not per loop: delay 1, duration 2
  // and 3 loops give 7.
  double Span() const {
    return delay + (loops < 0 ? std::numeric_limits<double>::infinity() : static_cast<double>(duration) * loops);
  }
  float Eased(float share) const { return curve ? curve->Evaluate(share) : ApplyEase(ease, share); }

  virtual void Capture() {}
  virtual void Apply(float progress) = 0;
  // Sequences: bring every part to its end before completing.
  virtual void Finish() {}
  // Drops what the callbacks hold.
  virtual void Release() { onComplete = nullptr; }

  // The progress at which the tween rests. Incremental loops add the finished cycles: 3 loops with
  // an ease ending at 1 give 1 + 2 = 3. An endless tween ends with the cycle it is in: 5 seconds
  // after the delay at duration 2, floor(2.5) = 2 also gives 3.
  float FinalProgress() const {
    float p = Eased(1);
    if (loopType == LoopType::Incremental && duration > 0) {
      double local = std::max(0.0, elapsed - delay);
      double last = loops > 0 ? loops - 1 : std::floor(local / duration);
      p += static_cast<float>(last);
    }
    return p;
  }

  // Places the tween at `t` seconds since it began (its delay included).
  void Goto(double t) {
    if (done) return;
    // Checked before Capture and Apply because several subclasses dereference their target there
    // without a test. The tween then ends without its completion callback.
    if (!Alive()) {
      Kill(false);
      return;
    }
    elapsed = t;
    if (t < delay) return;
    double local = t - delay;
    if (!started) {
      started = true;
      Capture();
    }
    // Without a duration there are no cycles to divide by, so the tween jumps to its end as soon
    // as the delay is over.
    if (duration <= 0) {
      Apply(Eased(1));
      Complete();
      return;
    }
    // Must come before the cycle arithmetic: at local 2 with duration 2, the share below would
    // wrap to 0 and throw the target back to its start.
    if (loops > 0 && local + kTimeEpsilon >= static_cast<double>(duration) * loops) {
      Apply(FinalProgress());
      Complete();
      return;
    }
    // The whole part counts finished cycles and the fraction is the share of the current one:
    // local 5 at duration 2 gives 2.5, so index 2 and share 0.5.
    double cycles = local / duration;
    double index = std::floor(cycles);
    float p = Eased(static_cast<float>(cycles - index));
    if (loopType == LoopType::Incremental) p += static_cast<float>(index);
    Apply(p);
  }

  void Complete() {
    if (done) return;
    Finish();
    if (done) return;  // a part's callback killed it
    // Set before the callback runs, so a Kill or Complete from inside it returns at once. The
    // callback is moved out first because Release clears onComplete.
    done = true;
    std::function<void()> callback = std::move(onComplete);
    Release();
    if (callback) Call(callback);
  }

  // With `complete` the target jumps to its final state and the callback runs; otherwise, or when
  // the target is gone, the tween stops where it is and the callback is dropped.
  void Kill(bool complete) {
    if (done) return;
    if (complete && Alive()) {
      // A tween killed before its first step has no start values yet, and Apply may interpolate
      // from them.
      if (!started) {
        started = true;
        Capture();
      }
      Apply(FinalProgress());
      Complete();
      return;
    }
    done = true;
    Release();
  }
};

struct SequenceCore : TweenCore {
  // Holds either a tween or a callback, placed `at` seconds after the sequence's own start.
  struct Part {
    double at = 0;
    std::shared_ptr<TweenCore> tween;
    std::function<void()> callback;
    bool fired = false;
  };
  std::vector<Part> parts;
  // The end of the latest part or interval, kept as a double; `duration` is its float copy, which
  // the base class works with.
  double length = 0;
  double lastStart = 0;

  // Apply multiplies progress by duration to get back seconds, which matches the elapsed time only
  // under a linear ease.
  SequenceCore() { ease = Ease::Linear; }

  bool Accepts(const std::shared_ptr<TweenCore>& part) const {
    if (ticked || done) {
      Log::Warning("A sequence cannot change once it has started.");
      return false;
    }
    if (!part || part.get() == this || part->ticked || part->inSequence || part->done) {
      Log::Warning("A tween can join a sequence only before it has started and only once.");
      return false;
    }
    return true;
  }
  // An endless part is cut to one loop, since its infinite Span would make the sequence endless.
  // The length grows only when the part ends later: a 3 second part joined at 0 to a 2 second one
  // gives max(2, 0 + 3) = 3.
  void Add(const std::shared_ptr<TweenCore>& part, double at) {
    part->inSequence = true;
    if (part->loops < 0) part->loops = 1;
    parts.push_back({at, part, nullptr, false});
    length = std::max(length, at + part->Span());
    duration = static_cast<float>(length);
  }

  void Apply(float progress) override {
    double t = static_cast<double>(progress) * duration;
    // A part's callback can kill this sequence, and Release then empties `parts`; hence the size
    // and `done` are tested again on every round.
    for (std::size_t i = 0; i < parts.size() && !done; ++i) {
      Part& part = parts[i];
      if (part.tween) {
        if (t >= part.at && !part.tween->done) {
          // The copy keeps the tween alive if Release drops the list while Goto is running. Goto
          // ignores the part's own paused and unscaled settings, so the part follows the
          // sequence's clock.
          std::shared_ptr<TweenCore> tween = part.tween;
          tween->Goto(t - part.at);
        }
      } else if (!part.fired && t + kTimeEpsilon >= part.at) {
        // Marked and moved out before the call, because the callback may empty `parts` and leave
        // the reference dangling.
        part.fired = true;
        std::function<void()> callback = std::move(part.callback);
        if (callback) Call(callback);
      }
    }
  }

  // Apply can leave a part slightly short, as the sequence's duration is rounded to float. Sending
  // each unfinished part to its own Span completes it before the sequence's callback runs.
  void Finish() override {
    for (std::size_t i = 0; i < parts.size() && !done; ++i) {
      Part& part = parts[i];
      if (part.tween) {
        std::shared_ptr<TweenCore> tween = part.tween;
        if (!tween->done) tween->Goto(tween->Span());
      } else if (!part.fired) {
        part.fired = true;
        std::function<void()> callback = std::move(part.callback);
        if (callback) Call(callback);
      }
    }
  }

  void Release() override {
    TweenCore::Release();
    std::vector<Part> dropped;
    // The list is emptied first, so a loop in Apply or Finish further up the stack stops. Kill
    // then ends unfinished parts where they are and ignores those already done.
    dropped.swap(parts);
    for (Part& part : dropped)
      if (part.tween) part.tween->Kill(false);
  }
};

namespace {

// Needs no Capture, since the path itself gives the position for every progress.
struct PathCore : TweenCore {
  Ref<Transform> target;
  std::shared_ptr<TweenPath> path;
  void Apply(float p) override {
    if (Transform* t = target.Get(); t && path) t->SetPosition(path->Evaluate(p));
  }
};

struct BodyPathCore : TweenCore {
  Ref<Rigidbody> target;
  std::shared_ptr<TweenPath> path;
  void Apply(float p) override {
    if (Rigidbody* b = target.Get(); b && path) b->MovePosition(path->Evaluate(p));
  }
};

// Interpolates angles instead of quaternions, so whole turns survive: a delta of 720 degrees spins
// twice, while start and end as quaternions would describe the same orientation.
struct RotateByCore : TweenCore {
  Ref<Transform> target;
  Vector3 delta{0.0f}, start{0.0f};
  void Capture() override { start = target->EulerAngles(); }
  void Apply(float p) override { target->SetRotation(math::Euler(start + delta * p)); }
};

struct RotateToCore : TweenCore {
  Ref<Transform> target;
  Quaternion start = math::Identity, end = math::Identity;
  void Capture() override { start = target->Rotation(); }
  // Progress can pass 1 under Incremental loops or a custom curve, hence the unclamped form.
  void Apply(float p) override { target->SetRotation(math::SlerpUnclamped(start, end, p)); }
};

struct ScaleCore : TweenCore {
  Ref<Transform> target;
  Vector3 start{1.0f}, end{1.0f};
  void Capture() override { start = target->LocalScale(); }
  void Apply(float p) override { target->SetLocalScale(start + (end - start) * p); }
};

// A fading sine around the start scale. With vibrato 10, t = 0.05 gives sin(pi / 2) = 1, so the
// scale is start + punch * 0.95; the factor 1 - t reaches 0 at the end and brings the start scale
// back. Elasticity scales only the negative swings, and 0 removes them.
struct PunchCore : TweenCore {
  Ref<Transform> target;
  Vector3 start{1.0f}, punch{0.0f};
  int vibrato = 10;
  float elasticity = 1;
  void Capture() override { start = target->LocalScale(); }
  void Apply(float p) override {
    float t = std::clamp(p, 0.0f, 1.0f);
    float wave = std::sin(math::Pi * static_cast<float>(vibrato) * t);
    if (wave < 0) wave *= elasticity;
    target->SetLocalScale(start + punch * (wave * (1 - t)));
  }
};

struct FloatCore : TweenCore {
  float from = 0, to = 0;
  std::function<void(float)> setter;
  void Apply(float p) override {
    if (setter) setter(from + (to - from) * p);
  }
  // The setter may hold captured objects, so it is let go together with the callback.
  void Release() override {
    TweenCore::Release();
    setter = nullptr;
  }
};

}  // namespace
}  // namespace detail

// ---------------------------------------------------------------- handles

bool Tween::IsActive() const {
  auto core = Lock();
  return core && !core->done;
}

bool Tween::IsPlaying() const {
  auto core = Lock();
  return core && !core->done && !core->paused;
}

void Tween::Pause() {
  if (auto core = Lock()) core->paused = true;
}

void Tween::Play() {
  if (auto core = Lock()) core->paused = false;
}

void Tween::Kill(bool complete) {
  if (auto core = Lock()) core->Kill(complete);
}

Tween& Tween::SetEase(Ease ease) {
  if (auto core = Lock()) {
    core->ease = ease;
    // Eased prefers a curve over the preset, so an old curve would hide the new ease.
    core->curve.reset();
  }
  return *this;
}

Tween& Tween::SetEase(const Curve& curve) {
  if (auto core = Lock()) core->curve = curve;
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  auto core = Lock();
  if (!core) return *this;
  if (dynamic_cast<detail::SequenceCore*>(core.get())) {
    Log::Warning("Sequences play once: loops are set on their parts.");
    return *this;
  }
  // Zero loops become 1 and any negative count becomes -1; a part of a sequence cannot be endless,
  // as in SequenceCore::Add.
  core->loops = loops < 0 ? -1 : std::max(1, loops);
  if (core->inSequence && core->loops < 0) core->loops = 1;
  core->loopType = type;
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  if (auto core = Lock()) core->delay = std::max(0.0f, seconds);
  return *this;
}

Tween& Tween::SetUnscaled(bool unscaled) {
  if (auto core = Lock()) core->unscaled = unscaled;
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
  // A finished core would never run the callback, only keep alive what it holds.
  if (auto core = Lock(); core && !core->done) core->onComplete = std::move(callback);
  return *this;
}

float Tween::Duration() const {
  auto core = Lock();
  return core ? core->duration : 0.0f;
}

std::shared_ptr<detail::SequenceCore> Sequence::LockSequence() const {
  return std::dynamic_pointer_cast<detail::SequenceCore>(Lock());
}

Sequence& Sequence::Append(const Tween& tween) {
  auto sequence = LockSequence();
  auto part = tween.Lock();
  if (!sequence || !sequence->Accepts(part)) return *this;
  // Taken before Add extends the length: after parts of 2 and 1 seconds, lastStart is 2, and a
  // following Join starts there too.
  sequence->lastStart = sequence->length;
  sequence->Add(part, sequence->length);
  return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
  auto sequence = LockSequence();
  auto part = tween.Lock();
  if (!sequence || !sequence->Accepts(part)) return *this;
  sequence->Add(part, sequence->lastStart);
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
  auto sequence = LockSequence();
  if (!sequence) return *this;
  if (sequence->ticked || sequence->done) {
    Log::Warning("A sequence cannot change once it has started.");
    return *this;
  }
  // Sits at the current end without moving the length or lastStart, so a later Join still starts
  // with the last appended tween.
  sequence->parts.push_back({sequence->length, nullptr, std::move(callback), false});
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  auto sequence = LockSequence();
  if (!sequence) return *this;
  if (sequence->ticked || sequence->done) {
    Log::Warning("A sequence cannot change once it has started.");
    return *this;
  }
  // Only the end moves, so the next Append starts after the gap while Join still uses the previous
  // start.
  sequence->length += std::max(0.0f, seconds);
  sequence->duration = static_cast<float>(sequence->length);
  return *this;
}

// ---------------------------------------------------------------- manager

namespace {
// Holds weak references, so being listed here does not keep a manager alive.
std::vector<std::pair<World*, std::weak_ptr<TweenManager>>>& Registry() {
  static std::vector<std::pair<World*, std::weak_ptr<TweenManager>>> registry;
  return registry;
}
}  // namespace

TweenManager& TweenManager::Of(World& world) {
  if (TweenManager* found = Find(world)) return *found;
  auto made = std::make_shared<TweenManager>(Token{});
  Registry().emplace_back(&world, made);
  // The hook's captured pointer is the lasting owner; the returned reference is valid only as long
  // as that hook exists.
  world.AddHook(FramePhase::Tweens, [made] { made->Tick(); });
  return *made;
}

TweenManager* TweenManager::Find(World& world) {
  auto& registry = Registry();
  // Dropped before the search, so a new world at a reused address does not match the entry of an
  // earlier one.
  std::erase_if(registry, [](const auto& e) { return e.second.expired(); });
  for (auto& [w, manager] : registry)
    if (w == &world) return manager.lock().get();
  return nullptr;
}

TweenManager::~TweenManager() {
  // Callbacks may hold anything: let go of them before the tweens go.
  for (auto& tween : tweens_) tween->Release();
}

std::size_t TweenManager::ActiveCount() const {
  return static_cast<std::size_t>(
      std::count_if(tweens_.begin(), tweens_.end(), [](auto& t) { return !t->done && !t->inSequence; }));
}

void TweenManager::Add(std::shared_ptr<detail::TweenCore> tween) { tweens_.push_back(std::move(tween)); }

void TweenManager::Tick() {
  const TimeState& time = Time::State();
  // Tweens made during the tick start with the next one.
  std::size_t count = tweens_.size();
  for (std::size_t i = 0; i < count; ++i) {
    // A callback may add tweens and reallocate the vector, so the loop holds its own reference and
    // goes by index.
    std::shared_ptr<detail::TweenCore> tween = tweens_[i];
    if (tween->done || tween->inSequence || tween->paused) continue;
    // Set even while the delay runs; from here on a sequence refuses changes and this tween can no
    // longer join one.
    tween->ticked = true;
    double dt = tween->unscaled ? time.unscaledDeltaTime : time.deltaTime;
    try {
      tween->Goto(tween->elapsed + dt);
    } catch (const std::exception& e) {
      Log::Error("Exception in a tween: {}", e.what());
      // Without this a tween that throws would do so again every frame.
      tween->Kill(false);
    }
  }
  // Erased after the loop to keep the indices stable. Tweens that joined a sequence leave here too
  // and live on through its parts.
  std::erase_if(tweens_, [](const auto& t) { return t->done || t->inSequence; });
}

// ---------------------------------------------------------------- making tweens

namespace tween {
namespace {

// Registers the finished core. The target's life block lets Goto notice its destruction; without a
// target the core starts out done, so the handle is inactive and the next tick removes it.
template <class Core>
Tween Start(std::shared_ptr<Core> core, const Trackable* life, float duration) {
  core->duration = std::max(0.0f, duration);
  if (life)
    core->life = life->Life();
  else
    core->done = true;  // no target: nothing to do
  TweenManager::Of(World::Current()).Add(core);
  return Tween(core);
}

}  // namespace

Tween MovePath(Ref<Transform> target, std::shared_ptr<TweenPath> path, float duration) {
  auto core = std::make_shared<detail::PathCore>();
  core->target = target;
  core->path = std::move(path);
  return Start(core, target.AsTrackable(), duration);
}

Tween MovePath(Ref<Rigidbody> target, std::shared_ptr<TweenPath> path, float duration) {
  auto core = std::make_shared<detail::BodyPathCore>();
  core->target = target;
  core->path = std::move(path);
  return Start(core, target.AsTrackable(), duration);
}

Tween RotateBy(Ref<Transform> target, const Vector3& eulerDegrees, float duration) {
  auto core = std::make_shared<detail::RotateByCore>();
  core->target = target;
  core->delta = eulerDegrees;
  return Start(core, target.AsTrackable(), duration);
}

Tween RotateTo(Ref<Transform> target, const Vector3& eulerDegrees, float duration) {
  auto core = std::make_shared<detail::RotateToCore>();
  core->target = target;
  core->end = math::Euler(eulerDegrees);
  return Start(core, target.AsTrackable(), duration);
}

Tween ScaleTo(Ref<Transform> target, const Vector3& scale, float duration) {
  auto core = std::make_shared<detail::ScaleCore>();
  core->target = target;
  core->end = scale;
  return Start(core, target.AsTrackable(), duration);
}

Tween ScaleTo(Ref<Transform> target, float uniformScale, float duration) {
  return ScaleTo(std::move(target), Vector3(uniformScale), duration);
}

Tween PunchScale(Ref<Transform> target, const Vector3& punch, float duration, int vibrato, float elasticity) {
  auto core = std::make_shared<detail::PunchCore>();
  core->target = target;
  core->punch = punch;
  core->vibrato = std::max(1, vibrato);
  core->elasticity = std::clamp(elasticity, 0.0f, 1.0f);
  // Keeps the swings evenly spaced in time, as the wave already fades by itself.
  core->ease = Ease::Linear;
  return Start(core, target.AsTrackable(), duration);
}

// The setter runs only while `owner` is alive, so it may use the owner without checking.
Tween To(const Trackable& owner, float from, float to, float duration, std::function<void(float)> setter) {
  auto core = std::make_shared<detail::FloatCore>();
  core->from = from;
  core->to = to;
  core->setter = std::move(setter);
  return Start(core, &owner, duration);
}

// Sets no life block, since each part checks its own target. An empty sequence has duration 0 and
// completes on its first tick unless paused, so parts belong in before that.
Sequence NewSequence() {
  auto core = std::make_shared<detail::SequenceCore>();
  TweenManager::Of(World::Current()).Add(core);
  return Sequence(std::shared_ptr<detail::TweenCore>(core));
}

}  // namespace tween
}  // namespace engine
