#pragma once
// The audio players: scene components that drive one audio source for a key of the
// audio configuration. Play and Stop are asynchronous; callers start them and do not
// wait (they end quietly when the player is destroyed).
//
// Put the audio source before the player on its object, so that it is enabled when
// an automatic player starts.
//
// Promises beyond the plain steps:
// - Plays are numbered: a stop (and its fade-out) started for one play never
//   silences or ends a later one, so a restart with a fade-out keeps the new sound.
// - A single player's Play waits until the clip load its creation step started has
//   finished or failed, so an automatic player enabled at scene load plays its clip.
// - A playlist moves on by itself only while the player is active and enabled.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/async/Task.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"
#include "frame/assets/AssetsManager.h"
#include "presentation/audio/AudioData.h"
#include "presentation/audio/AudioManager.h"
#include "units/input/Interactable.h"

namespace presentation {

class AudioPlayer : public engine::Component {
 public:
  void Construct(std::shared_ptr<AudioManager> audioManager, std::shared_ptr<frame::AssetsManager> assetsManager);

  virtual engine::Task<void> Play() = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  virtual engine::Task<void> Stop() = 0;
  virtual void Mute() = 0;
  virtual void Unmute() = 0;

  bool IsConstructed() const { return _isConstructed; }
  bool IsPlayed() const { return _isPlayed; }
  bool IsPaused() const { return _isPaused; }
  const engine::Ref<AudioData>& Data() const { return _audioData; }
  // For players made in code; data files set the fields.
  void SetAudioSource(engine::Ref<engine::AudioSource> source) { _audioSource = std::move(source); }
  void SetKey(std::string key) { _key = std::move(key); }

  void Serialize(engine::Archive& archive) override;

 protected:
  // The disabling step: starts Stop().
  void OnDisable() override;

  void PauseSource();
  void ResumeSource();
  void MuteSource();
  void UnmuteSource();
  // Plays once constructed (the automatic players' enabling).
  engine::Task<void> PlayWhenConstructed();

  engine::Ref<engine::AudioSource> _audioSource;
  std::string _key;
  std::shared_ptr<AudioManager> _audioManager;
  std::shared_ptr<frame::AssetsManager> _assetsManager;
  engine::Ref<AudioData> _audioData;
  bool _isConstructed = false;
  bool _isPlayed = false;
  bool _isPaused = false;
};

class SingleAudioPlayer : public AudioPlayer {
 public:
  engine::Task<void> Play() override;
  void Pause() override { PauseSource(); }
  void Resume() override { ResumeSource(); }
  engine::Task<void> Stop() override;
  void Mute() override { MuteSource(); }
  void Unmute() override { UnmuteSource(); }

  const engine::Ref<engine::AudioClip>& Clip() const { return _audioClip; }

 protected:
  // The creation step: loads the clip.
  void Awake() override;
  void OnDestroy() override;

  engine::Ref<SingleAudioData> _singleAudioData;
  engine::Ref<engine::AudioClip> _audioClip;

 private:
  engine::Task<void> LoadClip();
  engine::Task<void> FadeIn(int play);
  engine::Task<void> FadeOut(int play);

  bool _isLoading = false;
  int _playNumber = 0;
};

class AutoSingleAudioPlayer : public SingleAudioPlayer {
 protected:
  void OnEnable() override { PlayWhenConstructed().Forget(); }
};

class InteractableSingleAudioPlayer : public SingleAudioPlayer {
 public:
  void OnPointerClickHandler() { Play().Forget(); }
  void SetInteractable(engine::Ref<units::Interactable> interactable) { _interactable = std::move(interactable); }
  void Serialize(engine::Archive& archive) override;

 protected:
  void OnEnable() override;
  // Replaces the base's: unsubscribes, then stops.
  void OnDisable() override;

  engine::Ref<units::Interactable> _interactable;
};

class PlaylistAudioPlayer : public AudioPlayer {
 public:
  engine::Task<void> Play() override;
  void Pause() override { PauseSource(); }
  void Resume() override { ResumeSource(); }
  engine::Task<void> Stop() override;
  void Mute() override { MuteSource(); }
  void Unmute() override { UnmuteSource(); }

  const std::vector<int>& KeysOrder() const { return _keysOrder; }
  int OrderIndex() const { return _orderIndex; }
  const std::string& LastAudioKey() const { return _lastAudioKey; }

 protected:
  // The creation step: reads the playlist.
  void Awake() override;

  bool UpdateOrderIndex();
  engine::Task<bool> ConfigureAudioSource();

  engine::Ref<PlaylistAudioData> _playlistAudioData;
  std::vector<std::string> _playlistKeys;
  std::map<std::string, engine::Ref<SingleAudioData>> _playlist;
  bool _randomSequence = false;
  bool _loop = false;
  bool _autoPlayNext = false;
  int _orderIndex = -1;
  std::vector<int> _keysOrder;
  std::string _lastAudioKey;

 private:
  std::set<std::string> _reportedGaps;
};

class AutoPlaylistAudioPlayer : public PlaylistAudioPlayer {
 protected:
  void OnEnable() override { PlayWhenConstructed().Forget(); }
};

}  // namespace presentation
