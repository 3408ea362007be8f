/*
 * Drives an engine audio source with the sounds of the audio configuration. Construct looks up the
 * data of the player's key, Awake turns it into a clip or a playlist, and Play sets up the source,
 * starts it and waits until it falls silent. Play, Stop and the fades are coroutines that share
 * _isPlayed and _isPaused; they hold a reference to the player and test it after a wait, because
 * the player may be gone by then. Construct has to run before Awake, which sets up nothing while
 * _audioData is empty.
 */
#include "presentation/audio/AudioPlayers.h"

#include <exception>

#include "engine/async/Wait.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/serialization/Archive.h"
#include "fundamentals/utilities/Extensions.h"

namespace presentation {

using engine::AudioClip;
using engine::AudioSource;
using engine::Ref;
using engine::Task;

namespace {

// With random pitch on, a pitch of 1 and an amplitude of 0.1 give a value between 0.9 and 1.1,
// drawn anew on each call.
float PitchOf(const SingleAudioData& data) {
  if (!data.RandomPitch()) return data.Pitch();
  return engine::Random::Range(data.Pitch() - data.PitchAmplitude(), data.Pitch() + data.PitchAmplitude());
}

// The clip of the contract, or an empty Ref when it could not be loaded (the asset
// pipeline has logged why).
Task<Ref<AudioClip>> LoadClipOf(std::shared_ptr<frame::AssetsManager> assets,
                                std::shared_ptr<SingleAudioData::ClipContract> contract) {
  // Both pointers are parameters by value, so the coroutine keeps the manager and the contract
  // alive until the load ends, even if the player is destroyed first.
  if (!assets || !contract) co_return Ref<AudioClip>();
  Ref<AudioClip> clip;
  try {
    clip = co_await assets->GetAsset<AudioClip>(frame::ContractRef(contract.get()));
  } catch (const std::exception&) {
  }
  co_return clip;
}

}  // namespace

// ---------------------------------------------------------------- AudioPlayer

void AudioPlayer::Construct(std::shared_ptr<AudioManager> audioManager,
                            std::shared_ptr<frame::AssetsManager> assetsManager) {
  _audioManager = std::move(audioManager);
  _assetsManager = std::move(assetsManager);
  // The key is looked up just this once, so SetKey has to come before Construct to have an effect
  // on the sound.
  _audioData = _audioManager ? _audioManager->GetAudioData(_key) : Ref<AudioData>();
  _isConstructed = true;
}

// Stop is virtual, so a single player still fades out here if its data asks for it, while a
// playlist stops at once.
void AudioPlayer::OnDisable() { Stop().Forget(); }

void AudioPlayer::PauseSource() {
  AudioSource* source = _audioSource.Get();
  // The flag is set only when a sounding source was really paused; otherwise the waits in Play
  // would take a silent player for a paused one.
  if (_isPaused || !source || !source->IsPlaying()) return;
  source->Pause();
  _isPaused = true;
}

void AudioPlayer::ResumeSource() {
  // A play that was stopped while paused is not brought back.
  if (!_isPaused || !_isPlayed) return;
  if (AudioSource* source = _audioSource.Get()) source->UnPause();
  _isPaused = false;
}

void AudioPlayer::MuteSource() {
  AudioSource* source = _audioSource.Get();
  if (source && !source->Mute()) source->SetMute(true);
}

void AudioPlayer::UnmuteSource() {
  AudioSource* source = _audioSource.Get();
  if (source && source->Mute()) source->SetMute(false);
}

Task<void> AudioPlayer::PlayWhenConstructed() {
  Ref<AudioPlayer> self(this);
  // Turns false when the player is destroyed as well, so that the wait cannot go on for a player
  // that no longer exists.
  auto unconstructed = [self] { return self && !self->_isConstructed; };
  co_await engine::While(unconstructed);
  if (!self) co_return;
  Play().Forget();
}

// Only the source and the key are stored; the remaining state is built again by Construct and
// Awake.
void AudioPlayer::Serialize(engine::Archive& archive) {
  engine::Component::Serialize(archive);
  archive.Field("_audioSource", _audioSource);
  archive.Field("_key", _key);
}

// ---------------------------------------------------------------- SingleAudioPlayer

void SingleAudioPlayer::Awake() { LoadClip().Forget(); }

Task<void> SingleAudioPlayer::LoadClip() {
  if (_audioData && !_singleAudioData) _singleAudioData = _audioData.As<SingleAudioData>();
  // A clip that is already there is kept, and without single-sound data _isLoading stays false, so
  // Play does not wait for a load.
  if (_audioClip || !_singleAudioData) co_return;
  Ref<SingleAudioPlayer> self(this);
  // Raised before the first suspension, so that a Play started during the load waits for it. A
  // failed load also gets to the reset below, with an empty clip.
  _isLoading = true;
  Ref<AudioClip> clip = co_await LoadClipOf(_assetsManager, _singleAudioData->AudioClipContract());
  if (!self) co_return;
  _audioClip = clip;
  _isLoading = false;
}

void SingleAudioPlayer::OnDestroy() {
  SingleAudioData* data = _singleAudioData.Get();
  // Reusable clips are left with the assets manager; others are given back along with the player.
  if (data && !data->Reusable() && _assetsManager && data->AudioClipContract())
    _assetsManager->RevokeAsset(frame::ContractRef(data->AudioClipContract().get()));
}

Task<void> SingleAudioPlayer::Play() {
  Ref<SingleAudioPlayer> self(this);
  // Both parts are needed: before Construct there is no data to play, and during the load there is
  // no clip yet.
  auto notReady = [self] { return self && (!self->_isConstructed || self->_isLoading); };
  if (notReady()) {
    co_await engine::While(notReady);
    if (!self) co_return;
  }
  SingleAudioData* data = _singleAudioData.Get();
  if (!data) co_return;  // no sound of this key: nothing to play
  // Without a fade-out this silences the source right here. With one, the fade belongs to the old
  // number and ends once the number below has grown.
  if (_isPlayed) Stop().Forget();

  // Each play keeps its own number; a coroutine whose number no longer equals _playNumber must
  // leave the source and the flags alone.
  const int play = ++_playNumber;
  _isPlayed = true;
  _isPaused = false;
  if (AudioSource* source = _audioSource.Get()) {
    source->SetClip(_audioClip);
    if (data->FadeInTime() > 0)
      FadeIn(play).Forget();
    else
      source->SetVolume(data->Volume());
    source->SetPitch(PitchOf(*data));
    source->SetLoop(data->Loop());
    source->Play();
  }

  // A paused source reports that it is not playing, so the pause flag keeps the wait going. During
  // a fade-out _isPlayed is already false, but the source still sounds and the wait lasts until it
  // stops.
  auto playing = [self] {
    AudioSource* source = self ? self->_audioSource.Get() : nullptr;
    return source && (source->IsPlaying() || (self->_isPlayed && self->_isPaused));
  };
  co_await engine::While(playing);
  // After a restart the wait of the older play also ends here, and must not clear the flag of the
  // newer one.
  if (self && _playNumber == play) _isPlayed = false;
}

// Expects _singleAudioData to be set, which Play has checked. The curve scales the configured
// volume: with volume 0.8 and a duration of 2 seconds, at t = 0.5 the curve is read at 0.25, and a
// result of 0.5 there gives 0.4.
Task<void> SingleAudioPlayer::FadeIn(int play) {
  Ref<SingleAudioPlayer> self(this);
  Ref<SingleAudioData> data = _singleAudioData;
  const float volume = data->Volume();
  const float duration = data->FadeInTime();
  float t = 0;
  while (self && _audioSource && t < duration && _isPlayed && _playNumber == play) {
    _audioSource->SetVolume(volume * data->FadeInCurve().Evaluate(t / duration));
    t += engine::Time::DeltaTime();
    co_await engine::NextFrame();
  }
  // The loop ends before the curve is read at 1, so the full volume is set explicitly.
  if (self && _audioSource && _playNumber == play) _audioSource->SetVolume(volume);
}

Task<void> SingleAudioPlayer::Stop() {
  if (!_isPlayed) co_return;
  Ref<SingleAudioPlayer> self(this);
  const int play = _playNumber;
  // Cleared before the fade: FadeOut runs only while it is false, and a second Stop during the
  // fade returns at once.
  _isPlayed = false;
  SingleAudioData* data = _singleAudioData.Get();
  if (data && data->FadeOutTime() > 0) {
    co_await FadeOut(play);
    if (!self) co_return;
  }
  if (_playNumber != play) co_return;  // a later play owns the source now
  if (AudioSource* source = _audioSource.Get()) source->Stop();
}

Task<void> SingleAudioPlayer::FadeOut(int play) {
  Ref<SingleAudioPlayer> self(this);
  Ref<SingleAudioData> data = _singleAudioData;
  const float volume = data->Volume();
  const float duration = data->FadeOutTime();
  float t = 0;
  // The mirror of FadeIn: a new Play changes the number and so ends the loop, and the check after
  // it keeps the new sound from being set to volume 0.
  while (self && _audioSource && t < duration && !_isPlayed && _playNumber == play) {
    _audioSource->SetVolume(volume * data->FadeOutCurve().Evaluate(t / duration));
    t += engine::Time::DeltaTime();
    co_await engine::NextFrame();
  }
  if (self && _audioSource && _playNumber == play) _audioSource->SetVolume(0);
}

// ---------------------------------------------------------------- InteractableSingleAudioPlayer

void InteractableSingleAudioPlayer::OnEnable() {
  if (units::Interactable* interactable = _interactable.Get())
    interactable->OnPointerClick.Subscribe<&InteractableSingleAudioPlayer::OnPointerClickHandler>(this);
}

void InteractableSingleAudioPlayer::OnDisable() {
  if (units::Interactable* interactable = _interactable.Get())
    interactable->OnPointerClick.Unsubscribe<&InteractableSingleAudioPlayer::OnPointerClickHandler>(this);
  // This override does not call the base's, so it has to start Stop itself.
  Stop().Forget();
}

void InteractableSingleAudioPlayer::Serialize(engine::Archive& archive) {
  SingleAudioPlayer::Serialize(archive);
  archive.Field("_interactable", _interactable);
}

// ---------------------------------------------------------------- PlaylistAudioPlayer

void PlaylistAudioPlayer::Awake() {
  if (!_audioData || _playlistAudioData) return;
  _playlistAudioData = _audioData.As<PlaylistAudioData>();
  const PlaylistAudioData* data = _playlistAudioData.Get();
  if (!data) return;
  _playlistKeys = data->Keys();
  _playlist.clear();
  for (const std::string& key : _playlistKeys) {
    // A repeated key is reported but keeps its place in _playlistKeys: for a, b, a the map has two
    // entries and the play order three.
    if (_playlist.count(key)) {
      engine::Log::Error("Playlist \"{}\" lists \"{}\" more than once", _key, key);
      continue;
    }
    _playlist[key] = _audioManager ? _audioManager->GetAudioData(key).As<SingleAudioData>() : Ref<SingleAudioData>();
  }
  _randomSequence = data->RandomSequence();
  _loop = data->Loop();
  _autoPlayNext = data->AutoPlayNext();
  // UpdateOrderIndex advances before it is used, so the first play gets index 0.
  _orderIndex = -1;
  const int count = static_cast<int>(_playlistKeys.size());
  _keysOrder = _randomSequence ? fundamentals::ExtensionMethods::GenerateShuffledNumsArray(count)
                               : fundamentals::ExtensionMethods::GenerateNumsArray(count);
}

// With three keys the index runs 0, 1, 2 and then, when looping, returns to 0, with a new shuffle
// for a random sequence. Without looping it is left past the end, and later calls return false
// too.
bool PlaylistAudioPlayer::UpdateOrderIndex() {
  if (_keysOrder.empty()) return false;
  ++_orderIndex;
  if (_orderIndex < static_cast<int>(_keysOrder.size())) return true;
  if (!_loop) return false;
  if (_randomSequence) fundamentals::ListExtensions::Shuffle(_keysOrder);
  _orderIndex = 0;
  return true;
}

Task<bool> PlaylistAudioPlayer::ConfigureAudioSource() {
  Ref<PlaylistAudioPlayer> self(this);
  auto found = _playlist.find(_lastAudioKey);
  Ref<SingleAudioData> data = found == _playlist.end() ? Ref<SingleAudioData>() : found->second;
  if (!data) {
    // insert reports true only for a new element, so each missing key is logged once however often
    // its turn comes.
    if (_reportedGaps.insert(_lastAudioKey).second)
      engine::Log::Error("Playlist \"{}\": \"{}\" names no single sound", _key, _lastAudioKey);
    co_return false;
  }
  Ref<AudioClip> clip = co_await LoadClipOf(_assetsManager, data->AudioClipContract());
  // The data is tested again as well, since it is read after the wait.
  if (!self || !data) co_return false;
  if (AudioSource* source = _audioSource.Get()) {
    source->SetClip(clip);
    source->SetVolume(data->Volume());
    source->SetPitch(data->Pitch());
    source->SetLoop(data->Loop());
  }
  // The clip stays cached by the asset store, so the source keeps it.
  if (!data->Reusable() && _assetsManager && data->AudioClipContract())
    _assetsManager->RevokeAsset(frame::ContractRef(data->AudioClipContract().get()));
  co_return true;
}

Task<void> PlaylistAudioPlayer::Play() {
  // The order of the tests matters: a Play during a running one returns before the index is
  // advanced, so no key is skipped.
  if (_isPlayed || !UpdateOrderIndex()) co_return;
  Ref<PlaylistAudioPlayer> self(this);
  // _keysOrder holds positions in _playlistKeys: with the order 2, 0, 1 and index 0, the third key
  // is played.
  const std::string key = _playlistKeys[static_cast<std::size_t>(_keysOrder[static_cast<std::size_t>(_orderIndex)])];
  auto found = _playlist.find(key);
  Ref<SingleAudioData> current = found == _playlist.end() ? Ref<SingleAudioData>() : found->second;
  // When the same key comes up twice in a row, the source is still set up for it and the load is
  // skipped.
  if (key != _lastAudioKey) {
    _lastAudioKey = key;
    co_await ConfigureAudioSource();
    if (!self) co_return;
  }
  AudioSource* source = _audioSource.Get();
  // Drawn for each play, because ConfigureAudioSource sets the plain pitch and is skipped for a
  // repeated key.
  if (current && current->RandomPitch() && source) source->SetPitch(PitchOf(*current));
  if (source) source->Play();
  _isPlayed = true;
  _isPaused = false;

  auto playing = [self] {
    AudioSource* s = self ? self->_audioSource.Get() : nullptr;
    return s && (s->IsPlaying() || (self->_isPlayed && self->_isPaused));
  };
  co_await engine::While(playing);
  if (!self) co_return;
  _isPlayed = false;
  // A disabled player cannot sound: moving on would only run through the playlist.
  if (_autoPlayNext && IsActiveAndEnabled()) Play().Forget();
}

// Stops without a fade and leaves the index as it is, so the next Play goes on with the following
// key.
Task<void> PlaylistAudioPlayer::Stop() {
  if (!_isPlayed) co_return;
  if (AudioSource* source = _audioSource.Get()) source->Stop();
  _isPlayed = false;
}

}  // namespace presentation
