#pragma once
// The registry of destinations by key, and the spawning of pointers on targets.
//
// Promises:
// - RegisterDestination ignores a null destination and a null or empty key; the same
//   destination registered twice is listed twice. UnregisterDestination removes the
//   first occurrence and drops a key whose list empties.
// - GetClosestDestination scans in registration order by squared distance; only a
//   strictly closer one replaces the best, so ties keep the earliest registered.
// - SetPointerTarget<T>(transform): null, with no event, for a missing transform or a
//   type without a contract. Else it obtains a pooled T through the asset manager and
//   then, if the target still exists: SetDestination, appends the pointer to the list,
//   queues the contract for release at the level change, raises OnDestinationSet and
//   completes with the pointer. A target gone during the request (a released target,
//   a level change) gets nothing: the pointer is released and the result is null.
//   (key) uses the first registered destination of the key, (key, relative) the
//   closest; a key without destinations gives null.
// - ResetPointerTarget acts only on a listed pointer: it leaves the list, then resets
//   (which returns it to its pool). HandleLevelUnloading (on LevelUnloadingEvent)
//   resets every listed pointer in list order, over a copy, and empties the list.
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/async/Task.h"
#include "engine/core/Event.h"
#include "engine/di/Resolver.h"
#include "frame/assets/AssetsManager.h"
#include "fundamentals/services/EventsManager.h"
#include "units/destinations/DestinationPointer.h"
#include "units/destinations/DestinationsConfig.h"
#include "units/destinations/IDestination.h"

namespace units {

class DestinationsManager : public engine::di::IInitializable {
 public:
  engine::Event<DestinationPointer*> OnDestinationSet;

  void Construct(engine::di::Named<"destinationsConfig", engine::Ref<DestinationsConfig>> destinationsConfig,
                 std::shared_ptr<frame::AssetsManager> assetsManager,
                 std::shared_ptr<fundamentals::EventsManager> eventsManager);
  void Initialize() override {}

  void RegisterDestination(IDestination* destination);
  void UnregisterDestination(IDestination* destination);
  // The live destinations of the key, in registration order.
  std::vector<IDestination*> Destinations(const std::string& key) const;

  engine::Ref<engine::Transform> GetClosestDestination(const std::string& key,
                                                       engine::Ref<engine::Transform> relativeTransform) const;

  template <class T>
  engine::Task<engine::Ref<T>> SetPointerTarget(engine::Ref<engine::Transform> destinationTransform);
  template <class T>
  engine::Task<engine::Ref<T>> SetPointerTarget(const std::string& destinationKey) {
    return SetPointerTarget<T>(engine::Ref<engine::Transform>(FirstTarget(destinationKey)));
  }
  template <class T>
  engine::Task<engine::Ref<T>> SetPointerTarget(const std::string& destinationKey,
                                                engine::Ref<engine::Transform> relativeTransform) {
    return SetPointerTarget<T>(GetClosestDestination(destinationKey, std::move(relativeTransform)));
  }

  void ResetPointerTarget(DestinationPointer* pointer);
  void HandleLevelUnloading();

  // The pointers set and not yet reset, in the order they were set.
  const std::vector<engine::Ref<DestinationPointer>>& Pointers() const { return _pointers; }

 private:
  engine::Transform* FirstTarget(const std::string& key) const;

  std::map<std::string, std::vector<engine::Ref<IDestination>>> _destinations;
  std::vector<engine::Ref<DestinationPointer>> _pointers;
  engine::Ref<DestinationsConfig> _destinationsConfig;
  std::shared_ptr<frame::AssetsManager> _assetsManager;
};

namespace detail {
// Gone, or about to be destroyed at the end of the frame.
bool IsGone(const engine::Ref<engine::Transform>& target);
}  // namespace detail

template <class T>
engine::Task<engine::Ref<T>> DestinationsManager::SetPointerTarget(engine::Ref<engine::Transform> destinationTransform) {
  static_assert(std::is_base_of_v<DestinationPointer, T>, "pointers derive from DestinationPointer");
  if (!destinationTransform) co_return engine::Ref<T>();
  engine::Ref<DestinationsConfig::Contract> contract;
  if (const DestinationsConfig* config = _destinationsConfig.Get()) contract = config->GetPointerContract<T>();
  if (!contract) co_return engine::Ref<T>();
  if (!_assetsManager) throw std::logic_error("DestinationsManager: no assets manager");

  engine::Ref<DestinationsManager> self(this);
  engine::Task<engine::Ref<T>> pending = _assetsManager->GetAsset<T>(frame::ContractRef(contract.Get()));
  engine::Ref<T> pointer = co_await pending;
  T* made = pointer.Get();
  if (!made) co_return engine::Ref<T>();
  if (!self || detail::IsGone(destinationTransform)) {
    made->Release();
    co_return engine::Ref<T>();
  }
  made->SetDestination(destinationTransform);
  _pointers.emplace_back(made);
  _assetsManager->EnqueueContract(frame::ContractRef(contract.Get()));
  OnDestinationSet.Raise(made);
  co_return pointer;
}

}  // namespace units
