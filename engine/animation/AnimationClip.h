#pragma once
// A headless animation clip: no curves, only what the animator needs to play it
// through: a length, whether it loops, and the events it calls at key times.
//
// In data files:
//   {"kind": "asset", "$type": "Engine.AnimationClip, Engine", "length": 0.25, "loop": false,
//    "events": [{"time": 0.25, "method": "OnDisplayAnimationEnded"},
//               {"time": 0.1, "method": "ReceiveEvent", "record": {"stringParameter": "Step"}}]}
// An event calls the method registered under its name as inspector methods are
// (InspectorEvent.h), on every component of the animator's object that has it: a
// method taking nothing, the record, or the record's int, float or string parameter.
#include <string>
#include <vector>

#include "engine/animation/AnimationEvent.h"
#include "engine/scene/Object.h"

namespace engine {

struct AnimationClipEvent {
  float time = 0;  // seconds into the clip
  std::string method;
  AnimationEvent record;

  void Serialize(Archive& archive);
};

class AnimationClip final : public ScriptableObject {
 public:
  AnimationClip() = default;
  AnimationClip(std::string name, float length, bool loop = false, std::vector<AnimationClipEvent> events = {})
      : length_(length < 0 ? 0 : length), loop_(loop), events_(std::move(events)) {
    SetName(std::move(name));
  }

  float Length() const { return length_; }
  bool IsLooping() const { return loop_; }
  const std::vector<AnimationClipEvent>& Events() const { return events_; }
  void AddEvent(AnimationClipEvent event) { events_.push_back(std::move(event)); }

  void Serialize(Archive& archive) override;

 private:
  float length_ = 1;
  bool loop_ = false;
  std::vector<AnimationClipEvent> events_;
};

}  // namespace engine
