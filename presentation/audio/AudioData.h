/*
 * Holds sound settings as plain data, in two kinds that share a base, and a map that finds either
 * by its key. The map stores Refs to the base, so a reader has to cast the result to learn which
 * kind it got. A playlist names its sounds by key instead of holding them, so each takes a further
 * lookup in the configuration. The fields are public for direct access, with getters for readers.
 */
#pragma once
// The audio configuration: keys naming single sounds (a clip with its volume, pitch,
// loop and fade settings) or playlists (keys of single sounds).
//
// In data files each sound is a data asset of its own, and the configuration maps
// keys to them: {"_audioDatas": {"Click": {"$asset": "Configs/Audio/Click"}, ...}}.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Curve.h"
#include "engine/scene/Object.h"
#include "fundamentals/attributes/Attributable.h"
#include "fundamentals/attributes/Equality.h"
#include "fundamentals/contracts/AssetsContracts.h"

namespace presentation {

// Adds nothing to its base; it exists so that one map can hold single sounds and playlists alike.
class AudioData : public fundamentals::AttributableScriptableData {};

class SingleAudioData : public AudioData {
 public:
  using ClipContract = fundamentals::AddressableLoadContract<engine::AudioClip>;

  // Compares the class alone: two sounds with different clips and volumes are equal, and null is
  // not. Use the key or the object's address to tell sounds apart.
  bool Equals(const engine::Trackable* other) const { return dynamic_cast<const SingleAudioData*>(other) != nullptr; }
  // Depends on the class name alone, in step with Equals: equal objects must have equal hashes.
  std::size_t GetHashCode() const { return fundamentals::ClassNameHash("SingleAudioData"); }

  const std::shared_ptr<ClipContract>& AudioClipContract() const { return _audioClipContract; }
  float Volume() const { return _volume; }
  float Pitch() const { return _pitch; }
  bool RandomPitch() const { return _randomPitch; }
  float PitchAmplitude() const { return _pitchAmplitude; }
  bool Loop() const { return _loop; }
  bool Reusable() const { return _reusable; }
  float FadeInTime() const { return _fadeInTime; }
  const engine::Curve& FadeInCurve() const { return _fadeInCurve; }
  float FadeOutTime() const { return _fadeOutTime; }
  const engine::Curve& FadeOutCurve() const { return _fadeOutCurve; }

  std::shared_ptr<ClipContract> _audioClipContract;
  // With these defaults a sound whose data sets only the clip has volume and pitch 1, no loop and
  // no fade time.
  float _volume = 1;
  float _pitch = 1;
  bool _randomPitch = false;
  float _pitchAmplitude = 0;
  bool _loop = false;
  bool _reusable = false;
  float _fadeInTime = 0;
  // Rises evenly from 0 to 1 over a time running from 0 to 1, so halfway through it gives 0.5.
  engine::Curve _fadeInCurve = engine::Curve::Linear(0, 0, 1, 1);
  float _fadeOutTime = 0;
  // The mirror image of the fade-in: it starts at 1 and ends at 0, so a quarter of the way through
  // it gives 0.75.
  engine::Curve _fadeOutCurve = engine::Curve::Linear(0, 1, 1, 0);

 protected:
  void SerializeMembers(engine::Archive& archive) override;
};

class PlaylistAudioData : public AudioData {
 public:
  // Any two playlists are equal, whatever their keys, but a playlist never equals a single sound.
  bool Equals(const engine::Trackable* other) const { return dynamic_cast<const PlaylistAudioData*>(other) != nullptr; }
  std::size_t GetHashCode() const { return fundamentals::ClassNameHash("PlaylistAudioData"); }

  const std::vector<std::string>& Keys() const { return _keys; }
  bool RandomSequence() const { return _randomSequence; }
  bool Loop() const { return _loop; }
  bool AutoPlayNext() const { return _autoPlayNext; }

  // Keys into the map of AudioConfig, kept in the order given. Nothing here checks that a key
  // exists or occurs once, so a lookup may come back empty.
  std::vector<std::string> _keys;
  bool _randomSequence = false;
  bool _loop = false;
  bool _autoPlayNext = false;

 protected:
  void SerializeMembers(engine::Archive& archive) override;
};

class AudioConfig : public engine::ScriptableObject {
 public:
  // Empty when the key is absent.
  engine::Ref<AudioData> GetAudioData(const std::string& key) const;

  void Serialize(engine::Archive& archive) override;

  // Each key occurs once. A present key may still hold an empty Ref, so callers must test the
  // result of GetAudioData in either case.
  std::map<std::string, engine::Ref<AudioData>> _audioDatas;
};

}  // namespace presentation
