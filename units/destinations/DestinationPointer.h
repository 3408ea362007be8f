#pragma once
// Pooled pointers that show the player where to go: the object marker that sits
// upright on its target, and the player's direction arrow.
//
// Promises:
// - Set and reset leave a pointer clean for its pool: reset detaches it (it stays in
//   the scene it was in), zeroes its local position and rotation, raises
//   OnDestinationReset and releases it. The arrow also kills its scale tween at reset
//   and starts its scale-out, which runs on while the arrow waits in its pool.
// - Placement() grows at every set and reset, so whoever obtained a pointer can tell
//   its own placement from a later reuse of the pooled object (PointerLease).
// - Every frame after the updates (LateUpdate) the marker's world rotation becomes the
//   identity; the arrow turns toward the horizontal direction from the player to its
//   target, and scales out when the arrow itself is closer to the target (in 3-D) than
//   `_deactivateDistance`, in again when it is farther.
// - Activate and Deactivate do nothing in the state they would make; otherwise they
//   kill the last tween without completing it and scale from the current scale.
#include <memory>
#include <optional>
#include <string>

#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"
#include "engine/core/Event.h"
#include "engine/tween/Tween.h"
#include "fundamentals/attributes/GameObjectInstance.h"
#include "fundamentals/services/DataManager.h"
#include "units/units/Unit.h"

namespace units {

class DestinationPointer : public fundamentals::GameObjectInstance {
 public:
  engine::Event<DestinationPointer*> OnDestinationSet;
  engine::Event<DestinationPointer*> OnDestinationReset;

  virtual engine::Transform* Target() const = 0;
  virtual void SetDestination(engine::Ref<engine::Transform> target) = 0;
  virtual void ResetDestination() = 0;

  unsigned Placement() const { return placement_; }

 protected:
  void NextPlacement() { ++placement_; }
  // Detached, at local position zero with the identity local rotation.
  void Detach();

 private:
  unsigned placement_ = 0;
};

// A pointer together with the placement it had when it was obtained.
template <class T>
struct PointerLease {
  engine::Ref<T> pointer;
  unsigned placement = 0;

  PointerLease() = default;
  explicit PointerLease(engine::Ref<T> obtained)
      : pointer(std::move(obtained)), placement(pointer ? pointer->Placement() : 0) {}

  // Still the same placement: not reset, reused or destroyed since.
  bool Holds() const {
    T* live = pointer.Get();
    return live && live->Placement() == placement;
  }
  T* Get() const { return pointer.Get(); }
  void Reset() { *this = PointerLease(); }
};

class ObjectDestinationPointer : public DestinationPointer {
 public:
  engine::Transform* Target() const override { return _target.Get(); }
  void SetDestination(engine::Ref<engine::Transform> target) override;
  void ResetDestination() override;

 protected:
  void LateUpdate() override;

 private:
  engine::Ref<engine::Transform> _target;
};

class PlayerDirectionPointer : public DestinationPointer {
 public:
  static constexpr const char* PlayerUnitId = "PlayerUnit";

  void Construct(std::shared_ptr<fundamentals::DataManager> dataManager);

  engine::Transform* Target() const override { return _target.Get(); }
  void SetDestination(engine::Ref<engine::Transform> target) override;
  void ResetDestination() override;

  void Activate();
  void Deactivate();
  bool IsShown() const { return _isActive; }
  Unit* Player() const { return _player.Get(); }

  void HandleDataReceiving(const fundamentals::DataManager::Value& value);

  void Serialize(engine::Archive& archive) override;

  engine::Ref<engine::Transform> _container;
  float _scaleTime = 0.25f;
  float _deactivateDistance = 3.0f;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  engine::Task<void> SubscribeWhenReady(engine::CancellationToken token);
  void ScaleContainer(float scale);

  std::shared_ptr<fundamentals::DataManager> _dataManager;
  engine::Ref<Unit> _player;
  engine::Ref<engine::Transform> _target;
  std::optional<engine::CancellationTokenSource> _cancellationSource;
  engine::Tween _lastTween;
  bool _isActive = false;
  bool _subscribed = false;
};

}  // namespace units
