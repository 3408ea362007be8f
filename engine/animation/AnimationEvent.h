#pragma once
// The record an animation clip passes to the function it calls at a key time.
#include <string>

namespace engine {

class Archive;

struct AnimationEvent {
  std::string stringParameter;
  float floatParameter = 0;
  int intParameter = 0;

  void Serialize(Archive& archive);
};

}  // namespace engine
