#pragma once
// A headless particle system: it keeps its playback state over scaled time and
// simulates no particle.
//
// Promises:
// - IsPlaying(false) is true from a Play until `duration` plus `startLifetime` seconds
//   of scaled time have passed (the last particle's end), for ever when `loop` is set;
//   false at once after Stop, after Simulate, and while the component is disabled or
//   its object inactive (disabling stops it).
// - Children are the particle systems on the objects below this one that are active
//   in the hierarchy. With `withChildren` Play, Stop and Simulate act on them too, and
//   IsPlaying is true while this one or any of them plays.
// - Play does nothing on a system that plays, or whose component is not active and
//   enabled; otherwise it starts at the playback time (0, unless Simulate set it).
// - Simulate(t, withChildren, restart) leaves the system paused at playback time t
//   (restart) or its playback time plus t; the next Play goes on from there.
// - With `playOnAwake` the system plays (itself) each time it is enabled.
// - The shape may name a skinned mesh renderer to emit from; it is only kept.
#include <vector>

#include "engine/render/Renderers.h"
#include "engine/scene/Component.h"

namespace engine {

class ParticleSystem final : public Component {
 public:
  struct ShapeModule {
    Ref<SkinnedMeshRenderer> skinnedMeshRenderer;
    void Serialize(Archive& archive);
  };

  void Play(bool withChildren = true);
  void Stop(bool withChildren = true);
  void Simulate(float t, bool withChildren = true, bool restart = true);
  bool IsPlaying(bool withChildren = true) const;
  // Seconds of scaled time since the start of the playback.
  float PlaybackTime() const;

  ShapeModule& Shape() { return shape_; }
  const ShapeModule& Shape() const { return shape_; }

  bool PlayOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool value) { playOnAwake_ = value; }
  float Duration() const { return duration_; }
  void SetDuration(float value) { duration_ = value; }
  float StartLifetime() const { return startLifetime_; }
  void SetStartLifetime(float value) { startLifetime_ = value; }
  bool Loop() const { return loop_; }
  void SetLoop(bool value) { loop_ = value; }

  void Serialize(Archive& archive) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::vector<ParticleSystem*> Children() const;
  bool PlaysItself() const;

  bool playOnAwake_ = true;
  float duration_ = 5;
  float startLifetime_ = 5;
  bool loop_ = false;
  ShapeModule shape_;

  bool playing_ = false;
  double startTime_ = 0;     // scaled time at which playback time 0 was
  double pausedTime_ = 0;    // playback time while not playing
};

}  // namespace engine
