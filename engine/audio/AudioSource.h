#pragma once
// A headless audio source: it plays a clip by counting its position through the
// clip's length, and keeps its volume, pitch, loop and mute settings for game code
// and tests to read back.
//
// Promises:
// - Play() starts the clip from its beginning (again, when it plays). It does
//   nothing without a clip, or while the source is disabled or its object inactive.
// - While playing, the position advances in the update phase of every frame by the
//   unscaled frame time times the pitch (so sounds go on while the game is paused).
//   A non-looping clip stops at its end (the position then reads 0); a looping clip
//   wraps around.
// - Pause() holds the position; UnPause() goes on from it. IsPlaying() is false while
//   paused. Stop() ends the play and resets the position; so does disabling the
//   source or deactivating its object.
// - Volume is kept between 0 and 1; muting keeps the play going (silently).
#include "engine/audio/AudioClip.h"
#include "engine/scene/Component.h"

namespace engine {

class AudioSource final : public Component {
 public:
  const Ref<AudioClip>& Clip() const { return clip_; }
  void SetClip(Ref<AudioClip> clip) { clip_ = std::move(clip); }
  float Volume() const { return volume_; }
  void SetVolume(float volume) { volume_ = volume < 0 ? 0 : (volume > 1 ? 1 : volume); }
  float Pitch() const { return pitch_; }
  void SetPitch(float pitch) { pitch_ = pitch; }
  bool Loop() const { return loop_; }
  void SetLoop(bool loop) { loop_ = loop; }
  bool Mute() const { return mute_; }
  void SetMute(bool mute) { mute_ = mute; }

  void Play();
  void Pause();
  void UnPause();
  void Stop();
  bool IsPlaying() const { return playing_ && !paused_; }
  bool IsPaused() const { return playing_ && paused_; }
  // Seconds into the clip.
  float Time() const { return position_; }
  // How many times a play was started, for tests.
  int PlayCount() const { return playCount_; }

  void Serialize(Archive& archive) override;

 protected:
  void Update() override;
  void OnDisable() override { Stop(); }

 private:
  Ref<AudioClip> clip_;
  float volume_ = 1;
  float pitch_ = 1;
  bool loop_ = false;
  bool mute_ = false;
  bool playing_ = false;
  bool paused_ = false;
  float position_ = 0;
  int playCount_ = 0;
};

}  // namespace engine
