#pragma once
// The scene components that register destinations, and the tester that points the
// arrow at the nearest destination of a key.
//
// Promises:
// - DestinationTarget registers after a per-frame wait for its manager, never inside
//   OnEnable (so at the earliest on the next frame); disabling unregisters it and
//   cancels a wait still running. Its target is `_destinationTarget`, else its own
//   transform.
// - StaticDestinationTarget also asks, when enabled and without waiting, for an object
//   marker on `_destinationTarget` itself (no marker without one, nor before the
//   manager has been handed over). A marker that arrives once the component is no
//   longer enabled and active, or was disabled since it asked, is reset at once;
//   disabling resets the marker it holds.
// - DestinationTester, when enabled, logs "Target doesn't exist!" when its key has no
//   destination, else asks for the arrow toward the closest one; disabling resets it.
#include <memory>
#include <optional>
#include <string>

#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"
#include "engine/scene/Component.h"
#include "units/destinations/DestinationPointer.h"
#include "units/destinations/DestinationsManager.h"
#include "units/destinations/IDestination.h"

namespace units {

class DestinationTarget : public engine::Component, public virtual IDestination {
 public:
  void Construct(std::shared_ptr<DestinationsManager> destinationsManager);

  engine::Transform* GetDestinationTarget() const override;
  const std::string& DestinationKey() const override { return _destinationKey; }

  void Serialize(engine::Archive& archive) override;

  std::string _destinationKey;
  engine::Ref<engine::Transform> _destinationTarget;

 protected:
  void OnEnable() override;
  void OnDisable() override;

  std::shared_ptr<DestinationsManager> _destinationsManager;

 private:
  engine::Task<void> RegisterWhenReady(engine::CancellationToken token);

  std::optional<engine::CancellationTokenSource> _cancellationSource;
};

class StaticDestinationTarget : public DestinationTarget {
 public:
  ObjectDestinationPointer* PointerInstance() const { return _pointerInstance.Get(); }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  static engine::Task<void> ShowMarker(engine::Ref<StaticDestinationTarget> self,
                                       std::shared_ptr<DestinationsManager> manager,
                                       engine::Ref<engine::Transform> target, unsigned disables);

  PointerLease<ObjectDestinationPointer> _pointerInstance;
  // Counts the disablings, so that a marker asked for before the last one is reset.
  unsigned _disables = 0;
};

class DestinationTester : public engine::Component {
 public:
  void Construct(std::shared_ptr<DestinationsManager> destinationsManager);
  PlayerDirectionPointer* PointerInstance() const { return _pointerInstance.Get(); }

  void Serialize(engine::Archive& archive) override;

  std::string _destinationKey;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  static engine::Task<void> ShowArrow(engine::Ref<DestinationTester> self, std::shared_ptr<DestinationsManager> manager,
                                      engine::Task<engine::Ref<PlayerDirectionPointer>> request);

  std::shared_ptr<DestinationsManager> _destinationsManager;
  PointerLease<PlayerDirectionPointer> _pointerInstance;
};

}  // namespace units
