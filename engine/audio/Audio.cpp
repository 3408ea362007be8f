/*
 * Simulates playback by counting: Play resets a position, Update moves it by unscaled time times
 * pitch and stops or wraps it at the clip's length, and the pause and stop calls set the flags
 * that Update tests first. Loaded data is held to the same limits as setters: a negative length
 * fails the archive, and volume is clamped.
 */
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/serialization/Archive.h"

namespace engine {

void AudioClip::Serialize(Archive& archive) {
  ScriptableObject::Serialize(archive);
  archive.Field("length", length_);
  if (archive.IsReading() && length_ < 0) archive.Fail("a clip's length cannot be negative");
}

void AudioSource::Play() {
  if (!clip_ || !IsActiveAndEnabled()) return;
  playing_ = true;
  paused_ = false;
  position_ = 0;
  ++playCount_;
}

void AudioSource::Pause() {
  if (playing_) paused_ = true;
}

void AudioSource::UnPause() { paused_ = false; }

void AudioSource::Stop() {
  playing_ = false;
  paused_ = false;
  position_ = 0;
}

void AudioSource::Update() {
  if (!playing_ || paused_) return;
  AudioClip* clip = clip_.Get();
  if (!clip) {
    Stop();
    return;
  }
  position_ += Time::UnscaledDeltaTime() * pitch_;
  float length = clip->Length();
  if (position_ >= 0 && position_ < length) return;
  if (!loop_ || length <= 0) {
    Stop();
    return;
  }
  position_ = std::fmod(position_, length);
  // fmod keeps the sign of the position: with length 2, 4.5 wraps to 0.5, but -0.5 stays -0.5 and
  // needs the length added to become 1.5.
  if (position_ < 0) position_ += length;
}

void AudioSource::Serialize(Archive& archive) {
  Component::Serialize(archive);
  archive.Field("clip", clip_);
  archive.Field("volume", volume_);
  archive.Field("pitch", pitch_);
  archive.Field("loop", loop_);
  archive.Field("mute", mute_);
  if (archive.IsReading()) SetVolume(volume_);
}

}  // namespace engine
