#pragma once
// A headless sound: nothing is decoded or heard; a clip is its length, which the
// sources that play it count through. A data asset
// ({"kind": "asset", "$type": "Engine.AudioClip, Engine", "length": 2.5}) or made in
// code; a data asset takes its name from its file name.
#include <string>

#include "engine/scene/Object.h"

namespace engine {

class AudioClip final : public ScriptableObject {
 public:
  AudioClip() = default;
  AudioClip(std::string name, float length) : length_(length < 0 ? 0 : length) { SetName(std::move(name)); }

  // Seconds; never negative.
  float Length() const { return length_; }

  void Serialize(Archive& archive) override;

 private:
  float length_ = 0;
};

}  // namespace engine
