#pragma once
// Tweens: values of scene objects changed over time, ticked once per frame.
//
// Promises:
// - Every tween of a World is ticked in the tween phase of each frame (after
//   LateUpdate), by that frame's scaled time (unscaled when asked). A time scale of 0
//   freezes them. A tween advances from the first tween phase after its creation by
//   that frame's time, so a tween of d seconds made before frame k ends in the tween
//   phase where the frame times from k on add up to d. Start values (the current
//   scale, rotation...) are read at that first tick, or, inside a sequence, when the
//   sequence reaches the tween.
// - Tweens run in creation order (a sequence runs its parts in its own place, in
//   their order): when several change one value in a frame, the one updated last wins.
// - A tween whose target (or owner) has been destroyed stops without touching it and
//   without completing; its object merely being inactive does not stop it.
// - Completing runs OnComplete once, after the final value has been set. Kill(false)
//   stops where it is, without OnComplete; Kill(true) jumps to the end and completes.
//   A finished or killed tween is inactive and its callbacks are released.
// - Loops: a count (-1 endless). Restart plays each loop from the start; Incremental
//   goes on from where the last loop ended. A tween of duration 0 completes at its
//   first tick, loops ignored. Sequences play once; a part with endless loops plays
//   one loop inside a sequence.
// - Handles are weak: a handle of a finished, killed or freed tween does nothing and
//   reports inactive, so keeping one never keeps a tween (or what its callbacks hold)
//   alive.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "engine/core/Trackable.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenPath.h"

namespace engine {

class World;
class Transform;
class Rigidbody;

namespace detail {
struct TweenCore;
struct SequenceCore;
}  // namespace detail

enum class LoopType { Restart, Incremental };

class Tween {
 public:
  Tween() = default;

  // Not finished and not killed.
  bool IsActive() const;
  // Active and not paused.
  bool IsPlaying() const;
  void Pause();
  void Play();
  void Kill(bool complete = false);

  // Defaults: Ease::OutQuad for tweens, Ease::Linear for sequences.
  Tween& SetEase(Ease ease);
  // The curve maps the elapsed share (0 to 1) to the progress.
  Tween& SetEase(const Curve& curve);
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  Tween& SetDelay(float seconds);
  Tween& SetUnscaled(bool unscaled = true);
  Tween& OnComplete(std::function<void()> callback);

  // One loop, without the delay.
  float Duration() const;

  // Internal: made by the tween functions below.
  explicit Tween(const std::shared_ptr<detail::TweenCore>& core) : core_(core) {}
  std::shared_ptr<detail::TweenCore> Lock() const { return core_.lock(); }

 private:
  std::weak_ptr<detail::TweenCore> core_;
};

// Parts placed on a timeline: Append after everything so far, Join at the start of
// the last appended part. Parts are taken over by the sequence when added; a part
// that already ticked or belongs to another sequence, and any change to a sequence
// that already ticked, is refused with a warning.
class Sequence : public Tween {
 public:
  Sequence() = default;
  Sequence& Append(const Tween& tween);
  Sequence& Join(const Tween& tween);
  Sequence& AppendCallback(std::function<void()> callback);
  Sequence& AppendInterval(float seconds);

  explicit Sequence(const std::shared_ptr<detail::TweenCore>& core) : Tween(core) {}

 private:
  std::shared_ptr<detail::SequenceCore> LockSequence() const;
};

// The tweens of one World, made on first use and owned by its tween-phase hook.
class TweenManager {
 public:
  static TweenManager& Of(World& world);
  static TweenManager* Find(World& world);

  struct Token {
   private:
    friend class TweenManager;
    Token() = default;
  };
  explicit TweenManager(Token) {}
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  // Tweens being ticked (sequences count once, with their parts).
  std::size_t ActiveCount() const;
  void Add(std::shared_ptr<detail::TweenCore> tween);
  void Tick();

 private:
  std::vector<std::shared_ptr<detail::TweenCore>> tweens_;
};

namespace tween {

// ---- making tweens (on the current World)

// Moves the target's world position along the path in `duration` seconds. The path
// is shared: replacing its waypoints redirects the running tween.
Tween MovePath(Ref<Transform> target, std::shared_ptr<TweenPath> path, float duration);
// The same for a rigid body, moved with MovePosition (so in the next physics step).
Tween MovePath(Ref<Rigidbody> target, std::shared_ptr<TweenPath> path, float duration);
// Turns the world rotation by Euler degrees added to its start angles (so turns
// beyond 360 degrees are kept); with LoopType::Incremental each loop turns on from
// where the last ended.
Tween RotateBy(Ref<Transform> target, const Vector3& eulerDegrees, float duration);
// Turns the world rotation to the Euler degrees, the shorter way.
Tween RotateTo(Ref<Transform> target, const Vector3& eulerDegrees, float duration);
// Changes the local scale to `scale`.
Tween ScaleTo(Ref<Transform> target, const Vector3& scale, float duration);
Tween ScaleTo(Ref<Transform> target, float uniformScale, float duration);
// A damped swing of the local scale around its start: out towards start + punch and
// back, `vibrato` swings over the duration; elasticity 0 never swings back past the
// start, 1 swings back as far as out. Ends exactly at the start. Linear by default.
Tween PunchScale(Ref<Transform> target, const Vector3& punch, float duration, int vibrato = 10,
                 float elasticity = 1.0f);
// Calls `setter` with values from `from` to `to`; stops when `owner` is destroyed.
Tween To(const Trackable& owner, float from, float to, float duration, std::function<void(float)> setter);
Sequence NewSequence();

}  // namespace tween
}  // namespace engine
