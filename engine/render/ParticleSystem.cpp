/*
 * Derives playback from the scaled clock instead of advancing it each frame. While playing_ is
 * set, the playback time is now minus startTime_; otherwise pausedTime_ holds it, and Play turns
 * the second form into the first. A run that reaches its end changes no field, so playing_ alone
 * does not tell whether the system still plays; PlaysItself does.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/serialization/Archive.h"

namespace engine {

std::vector<ParticleSystem*> ParticleSystem::Children() const {
  std::vector<ParticleSystem*> out;
  for (Transform* child : GetTransform().Children())
    for (ParticleSystem* system : child->GetGameObject().GetComponentsInChildren<ParticleSystem>()) out.push_back(system);
  return out;
}

bool ParticleSystem::PlaysItself() const {
  if (!playing_) return false;
  if (loop_) return true;
  // With the default 5 s duration and 5 s lifetime, a run started at 12 has ended once the clock
  // reads 22.
  return Time::TimeAsDouble() - startTime_ < static_cast<double>(duration_) + startLifetime_;
}

void ParticleSystem::Play(bool withChildren) {
  if (IsActiveAndEnabled() && !PlaysItself()) {
    // A run that ended by itself starts over.
    if (playing_) pausedTime_ = 0;
    playing_ = true;
    // Moving the start back resumes the run: paused at 3 with the clock at 10, startTime_ becomes
    // 7 and PlaybackTime() gives 3.
    startTime_ = Time::TimeAsDouble() - pausedTime_;
  }
  // Children() already covers the levels below, so a child is told not to pass the call on.
  if (withChildren)
    for (ParticleSystem* child : Children()) child->Play(false);
}

void ParticleSystem::Stop(bool withChildren) {
  playing_ = false;
  pausedTime_ = 0;
  if (withChildren)
    for (ParticleSystem* child : Children()) child->Stop(false);
}

void ParticleSystem::Simulate(float t, bool withChildren, bool restart) {
  // Read before playing_ is cleared, because PlaybackTime() picks its source by that flag.
  const double base = restart ? 0.0 : PlaybackTime();
  playing_ = false;
  pausedTime_ = base + t;
  if (withChildren)
    for (ParticleSystem* child : Children()) child->Simulate(t, false, restart);
}

bool ParticleSystem::IsPlaying(bool withChildren) const {
  if (PlaysItself()) return true;
  if (withChildren)
    for (ParticleSystem* child : Children())
      if (child->PlaysItself()) return true;
  return false;
}

float ParticleSystem::PlaybackTime() const {
  return static_cast<float>(playing_ ? Time::TimeAsDouble() - startTime_ : pausedTime_);
}

void ParticleSystem::OnEnable() {
  if (playOnAwake_) Play(false);
}

void ParticleSystem::OnDisable() {
  playing_ = false;
  pausedTime_ = 0;
}

void ParticleSystem::ShapeModule::Serialize(Archive& archive) { archive.Field("skinnedMeshRenderer", skinnedMeshRenderer); }

void ParticleSystem::Serialize(Archive& archive) {
  Component::Serialize(archive);
  archive.Field("playOnAwake", playOnAwake_);
  archive.Field("duration", duration_);
  archive.Field("startLifetime", startLifetime_);
  archive.Field("loop", loop_);
  archive.Field("shape", shape_);
}

}  // namespace engine
