#pragma once
// Configured behaviours that show an object marker for a while.
//
// Promises:
// - Perform first resets a marker still held from an earlier perform, then asks the
//   manager for a marker: SetPointerToDestinationBehaviour on the first registered
//   destination of `_destinationKey`, SetPointerToTransformBehaviour on
//   `_destinationTarget`. The marker is held once it arrives, replacing (and
//   resetting) one that another perform brought meanwhile.
// - With `_pointingTime` > 0, that many seconds of scaled time after the marker came
//   the perform resets the marker it obtained, if it is still that placement, and
//   forgets it only if it is still the one held. The destination form skips that wait
//   when no marker came; the transform form waits and then finds nothing. With 0 or
//   less the marker stays until Interrupt, the next Perform or the level unload.
// - Interrupt resets the marker held, if any; a marker that arrives later for a perform
//   made before the interrupt is reset at once.
// - The wait runs detached, holding only refs: a behaviour destroyed meanwhile is left
//   alone, and a marker arriving for it is reset.
#include <memory>
#include <string>

#include "engine/async/Task.h"
#include "fundamentals/behaviours/IBehaviour.h"
#include "units/destinations/DestinationPointer.h"
#include "units/destinations/DestinationsManager.h"

namespace units {

class PointerBehaviour : public fundamentals::IBehaviour {
 public:
  void Construct(std::shared_ptr<DestinationsManager> destinationsManager);

  void Interrupt(fundamentals::IImplementor& implementor) override;
  void Perform(fundamentals::IImplementor& implementor) override;

  // The marker currently shown, or null.
  ObjectDestinationPointer* Pointer() const { return _pointer.Holds() ? _pointer.Get() : nullptr; }

  float _pointingTime = 0;

 protected:
  virtual engine::Task<engine::Ref<ObjectDestinationPointer>> Request(DestinationsManager& manager) = 0;
  virtual bool SkipsResetWithoutMarker() const = 0;

  std::shared_ptr<DestinationsManager> _destinationsManager;

 private:
  static engine::Task<void> Show(engine::Ref<PointerBehaviour> self, std::shared_ptr<DestinationsManager> manager,
                                 engine::Task<engine::Ref<ObjectDestinationPointer>> request, float pointingTime,
                                 bool skipWithoutMarker, unsigned interrupts);

  PointerLease<ObjectDestinationPointer> _pointer;
  // Counts the interrupts, so that a marker still on its way when one came is reset.
  unsigned _interrupts = 0;
};

class SetPointerToDestinationBehaviour : public PointerBehaviour {
 public:
  void Serialize(engine::Archive& archive) override;

  std::string _destinationKey;

 protected:
  engine::Task<engine::Ref<ObjectDestinationPointer>> Request(DestinationsManager& manager) override;
  bool SkipsResetWithoutMarker() const override { return true; }
};

class SetPointerToTransformBehaviour : public PointerBehaviour {
 public:
  void Serialize(engine::Archive& archive) override;

  engine::Ref<engine::Transform> _destinationTarget;

 protected:
  engine::Task<engine::Ref<ObjectDestinationPointer>> Request(DestinationsManager& manager) override;
  bool SkipsResetWithoutMarker() const override { return false; }
};

}  // namespace units
