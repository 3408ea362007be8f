/*
 * Stores the audio settings field by field, finds sounds by key and registers the manager that
 * does so at run time. A lookup goes from AudioManager to the AudioConfig it was given and on to
 * the map. A missing configuration and an unknown key both end in an empty Ref.
 */
#include "presentation/audio/AudioData.h"

#include "engine/serialization/Archive.h"
#include "presentation/audio/AudioManager.h"

namespace presentation {

// The strings are the field names in the data, so changing one cuts it off from values stored
// under the old name.
void SingleAudioData::SerializeMembers(engine::Archive& archive) {
  AudioData::SerializeMembers(archive);
  archive.Field("_audioClipContract", _audioClipContract);
  archive.Field("_volume", _volume);
  archive.Field("_pitch", _pitch);
  archive.Field("_randomPitch", _randomPitch);
  archive.Field("_pitchAmplitude", _pitchAmplitude);
  archive.Field("_loop", _loop);
  archive.Field("_reusable", _reusable);
  archive.Field("_fadeInTime", _fadeInTime);
  archive.Field("_fadeInCurve", _fadeInCurve);
  archive.Field("_fadeOutTime", _fadeOutTime);
  archive.Field("_fadeOutCurve", _fadeOutCurve);
}

void PlaylistAudioData::SerializeMembers(engine::Archive& archive) {
  AudioData::SerializeMembers(archive);
  archive.Field("_keys", _keys);
  archive.Field("_randomSequence", _randomSequence);
  archive.Field("_loop", _loop);
  archive.Field("_autoPlayNext", _autoPlayNext);
}

engine::Ref<AudioData> AudioConfig::GetAudioData(const std::string& key) const {
  // Searching with find leaves the map as it is, so asking for an unknown key adds no entry.
  auto it = _audioDatas.find(key);
  return it == _audioDatas.end() ? engine::Ref<AudioData>() : it->second;
}

void AudioConfig::Serialize(engine::Archive& archive) {
  engine::ScriptableObject::Serialize(archive);
  archive.Field("_audioDatas", _audioDatas);
}

void AudioManager::Construct(engine::di::Named<"audioConfig", engine::Ref<AudioConfig>> audioConfig) {
  _audioConfig = audioConfig.Value();
}

engine::Ref<AudioData> AudioManager::GetAudioData(const std::string& key) const {
  const AudioConfig* config = _audioConfig.Get();
  return config ? config->GetAudioData(key) : engine::Ref<AudioData>();
}

void AudioManagerInstaller::Install(engine::di::ContainerBuilder& builder) {
  // The parameter name must match the one in AudioManager::Construct, which is how the
  // configuration reaches it.
  builder.RegisterEntryPoint<AudioManager>(engine::di::Lifetime::Singleton).WithParameter("audioConfig", _audioConfig);
}

void AudioManagerInstaller::Serialize(engine::Archive& archive) {
  engine::di::IInstaller::Serialize(archive);
  archive.Field("_audioConfig", _audioConfig);
}

}  // namespace presentation
