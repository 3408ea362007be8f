#pragma once
// Stand-alone scene components: relays of engine notices and animation events to
// inspector events, delayed enabling, engine settings, a trail fix for pooled objects,
// and two rig tools.
#include <string>
#include <vector>

#include "engine/animation/AnimationEvent.h"
#include "engine/async/Task.h"
#include "engine/core/Event.h"
#include "engine/events/InspectorEvent.h"
#include "engine/render/Renderers.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace fundamentals {

// The target of animation clip events that name an event of the list by index.
class AnimationEventsContainer : public engine::Component {
 public:
  std::vector<engine::InspectorEvent> animationEvents;

  // An index outside the list is logged as a warning and does nothing.
  void InvokeEvent(int index);
  void Serialize(engine::Archive& archive) override;
};

// The target of animation clip events that pass a record.
class AnimatorEventsListener : public engine::Component {
 public:
  engine::Event<const engine::AnimationEvent&> OnEvent;
  engine::Event<const std::string&> OnEventReceived;  // the record's string parameter

  // Raises OnEvent, then OnEventReceived.
  void ReceiveEvent(const engine::AnimationEvent& animationEvent);
};

// Activates its objects `_time` seconds of scaled time after EnableObjects (or after
// each enabling, with `_triggerOnEnable`). Each start waits on its own; all end when
// the component's object is deactivated or destroyed.
class EnablingDelayed : public engine::Component {
 public:
  void EnableObjects();

  void SetObjectsToEnable(std::vector<engine::Ref<engine::GameObject>> objects) { _objectsToEnable = std::move(objects); }
  void SetTime(float time) { _time = time; }
  void SetTriggerOnEnable(bool trigger) { _triggerOnEnable = trigger; }
  void Serialize(engine::Archive& archive) override;

 protected:
  void OnEnable() override;

 private:
  engine::Task<void> EnableAfterDelay();

  std::vector<engine::Ref<engine::GameObject>> _objectsToEnable;
  float _time = 1;
  bool _triggerOnEnable = false;
};

// Invokes its events at creation, at start, when enabled and when disabled.
class GameObjectEvents : public engine::Component {
 public:
  engine::InspectorEvent OnAwoken;
  engine::InspectorEvent OnStarted;
  engine::InspectorEvent OnEnabled;
  engine::InspectorEvent OnDisabled;

  void Serialize(engine::Archive& archive) override;

 protected:
  void Awake() override { OnAwoken.Invoke(); }
  void Start() override { OnStarted.Invoke(); }
  void OnEnable() override { OnEnabled.Invoke(); }
  void OnDisable() override { OnDisabled.Invoke(); }
};

// At creation: the target frame rate, vertical sync off, and a screen that never sleeps.
class GameSystemSettings : public engine::Component {
 public:
  // Also turns vertical sync off, which would otherwise cap the rate.
  void SetTargetFPS(int fps);
  void SetTimeScale(float val);

  void Serialize(engine::Archive& archive) override;

 protected:
  void Awake() override;

 private:
  int _targetFPS = 60;
};

// A pooled object's trail would draw a streak from where it was released: cleared when
// disabled, and again one frame after each enabling, once the object has been placed.
class PooledTrailFixer : public engine::Component {
 public:
  void SetTrail(engine::Ref<engine::TrailRenderer> trail) { _trail = std::move(trail); }
  void Serialize(engine::Archive& archive) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Ref<engine::TrailRenderer> _trail;
};

// Saves the world pose of a hierarchy and puts it back.
class PrefabPoseSetter : public engine::Component {
 public:
  struct CustomBones {
    CustomBones() = default;
    CustomBones(engine::Ref<engine::Transform> target, engine::Vector3 position, engine::Quaternion rotation)
        : Target(std::move(target)), Position(position), Rotation(rotation) {}

    engine::Ref<engine::Transform> Target;
    engine::Vector3 Position{0.0f};  // world space
    engine::Quaternion Rotation = engine::math::Identity;  // world space

    void Serialize(engine::Archive& archive);
  };

  engine::Ref<engine::Transform> ParentTransform;

  // Every transform on active objects under ParentTransform, itself first, depth first.
  void SavePose();
  // Restores the saved transforms only, in saved order; destroyed ones are skipped.
  void SetPose();

  const std::vector<engine::Ref<engine::Transform>>& TargetBones() const { return _targetBones; }
  const std::vector<CustomBones>& SavedBones() const { return _savedBones; }
  void Serialize(engine::Archive& archive) override;

 private:
  std::vector<engine::Ref<engine::Transform>> _targetBones;
  std::vector<CustomBones> _savedBones;
};

// Gives the skinned mesh renderer on its own object the bone list of `targetSkin`, and
// logs both lists of bone names.
class SkinnedMeshRigFix : public engine::Component {
 public:
  engine::Ref<engine::SkinnedMeshRenderer> targetSkin;

  void FixBones();
  void Serialize(engine::Archive& archive) override;
};

}  // namespace fundamentals
