/*
 * Shows a marker by starting one detached Show for each Perform that has a manager. `_pointer`
 * records the marker currently held, while each Show keeps its own lease, so an old timer can tell
 * its marker from a later one. The derived classes supply the target and decide whether to wait
 * when no marker came.
 */
#include "units/destinations/PointerBehaviours.h"

#include "engine/async/Wait.h"
#include "engine/serialization/Archive.h"

namespace units {

using engine::Ref;

void PointerBehaviour::Construct(std::shared_ptr<DestinationsManager> destinationsManager) {
  _destinationsManager = std::move(destinationsManager);
}

void PointerBehaviour::Perform(fundamentals::IImplementor&) {
  if (!_destinationsManager) return;
  if (_pointer.Holds()) _destinationsManager->ResetPointerTarget(_pointer.Get());
  _pointer.Reset();
  // Request runs here, while the behaviour surely exists; the time, flag and interrupt count go
  // along as copies because Show may outlive it.
  Show(Ref<PointerBehaviour>(this), _destinationsManager, Request(*_destinationsManager), _pointingTime,
       SkipsResetWithoutMarker(), _interrupts)
      .Forget();
}

void PointerBehaviour::Interrupt(fundamentals::IImplementor&) {
  ++_interrupts;
  if (_destinationsManager && _pointer.Holds()) _destinationsManager->ResetPointerTarget(_pointer.Get());
  _pointer.Reset();
}

engine::Task<void> PointerBehaviour::Show(Ref<PointerBehaviour> self, std::shared_ptr<DestinationsManager> manager,
                                          engine::Task<Ref<ObjectDestinationPointer>> request, float pointingTime,
                                          bool skipWithoutMarker, unsigned interrupts) {
  const PointerLease<ObjectDestinationPointer> mine(co_await request);
  PointerBehaviour* owner = self.Get();
  // If Perform started with a count of 2 and Interrupt raised it to 3, the late marker is reset
  // instead of held.
  if (!owner || owner->_interrupts != interrupts) {
    manager->ResetPointerTarget(mine.Get());
    co_return;
  }
  // A perform made while this one waited for its marker may hold one already.
  if (owner->_pointer.Holds() && owner->_pointer.Get() != mine.Get()) manager->ResetPointerTarget(owner->_pointer.Get());
  owner->_pointer = mine;
  if (pointingTime <= 0 || (skipWithoutMarker && !mine.Get())) co_return;

  co_await engine::Seconds(pointingTime);
  // With a time of 3 and prompt markers, a Perform at second 0 and another at 2 leave the first
  // timer ending at 3. Its lease no longer holds, even if the pool handed out the same object
  // again, so the second marker stays until 5.
  if (mine.Holds()) manager->ResetPointerTarget(mine.Get());
  if (PointerBehaviour* after = self.Get();
      after && after->_pointer.Get() == mine.Get() && after->_pointer.placement == mine.placement)
    after->_pointer.Reset();
}

// The key is resolved to a transform during this call, before any waiting, so a destination
// registered later is not considered.
engine::Task<Ref<ObjectDestinationPointer>> SetPointerToDestinationBehaviour::Request(DestinationsManager& manager) {
  return manager.SetPointerTarget<ObjectDestinationPointer>(_destinationKey);
}

void SetPointerToDestinationBehaviour::Serialize(engine::Archive& archive) {
  PointerBehaviour::Serialize(archive);
  archive.Field("_destinationKey", _destinationKey);
  // PointerBehaviour declares this field but does not serialize it, so each derived class does.
  archive.Field("_pointingTime", _pointingTime);
}

engine::Task<Ref<ObjectDestinationPointer>> SetPointerToTransformBehaviour::Request(DestinationsManager& manager) {
  return manager.SetPointerTarget<ObjectDestinationPointer>(_destinationTarget);
}

void SetPointerToTransformBehaviour::Serialize(engine::Archive& archive) {
  PointerBehaviour::Serialize(archive);
  archive.Field("_destinationTarget", _destinationTarget);
  archive.Field("_pointingTime", _pointingTime);
}

}  // namespace units
