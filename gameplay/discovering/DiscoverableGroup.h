#pragma once
// Building a group part by part: a group is built when all its parts are, and the
// builder's zone behaviour flies one building item at a time onto the free part
// nearest to the builder.
#include <memory>
#include <string>
#include <vector>

#include "economy/containers/IItemsContainer.h"
#include "economy/flight/TradeItemContainer.h"
#include "economy/interplay/InterplayBehaviour.h"
#include "economy/items/ItemsManager.h"
#include "engine/animation/Animator.h"
#include "engine/async/Task.h"
#include "engine/core/Math.h"
#include "frame/assets/AssetsManager.h"
#include "fundamentals/contracts/AssetsContracts.h"
#include "gameplay/discovering/DiscoverableObject.h"
#include "units/units/UnitAttributes.h"

namespace gameplay {

// Promises:
// - Enabled while not built, the group rebuilds its lists from its parts: built parts
//   count at once (so a group whose parts were all restored is built), the others are
//   free, and the group listens to each of them once, for good.
// - A part counts once however often it is heard; progress = built / parts.
// - The free list keeps part order: a reserved part leaves it, an unreserved one goes
//   back to its place.
class DiscoverableGroup : public DiscoverableObject, public virtual economy::IInterplayObject {
 public:
  int AviableDiscoverablesAmount() const { return static_cast<int>(_aviableDiscoverables.size()); }
  const std::vector<engine::Ref<DiscoverableObject>>& Parts() const { return _discoverableObjects; }
  const std::vector<engine::Ref<DiscoverableObject>>& DiscoveredParts() const { return _discoveredObjects; }

  // The free part whose ground position (projected onto the ellipsoid when there is
  // one) is nearest to the target's ground position; ties go to the earlier free part.
  DiscoverableObject* GetClosestDiscoverable(const engine::Transform& target) const;
  // Takes the part off the free list: an item is on its way to it.
  void ReserveDiscoverable(DiscoverableObject& part);
  // Gives an unbuilt part of the group back to the free list (its item never landed).
  void UnreserveDiscoverable(DiscoverableObject& part);
  engine::Vector3 TransformPointToEllipsoidSurface(const engine::Vector3& point) const;

  void SetParts(std::vector<engine::Ref<DiscoverableObject>> parts) { _discoverableObjects = std::move(parts); }

  engine::Ref<engine::Transform> _elipsoid;

 protected:
  void OnEnable() override;
  void SerializeMembers(engine::Archive& archive) override;

  std::vector<engine::Ref<DiscoverableObject>> _discoverableObjects;
  std::vector<engine::Ref<DiscoverableObject>> _aviableDiscoverables;
  std::vector<engine::Ref<DiscoverableObject>> _discoveredObjects;

 private:
  void HandlePartDiscovered(IDiscoverable& part);
  void CountPart(DiscoverableObject& part);
};

// Held by the builder's interplay controller: each Interplay with a group starts one
// send, which flies one unit of the group's first requirement the provider can give
// onto the nearest free part. One send is prepared at a time, and the next may leave
// `_transmitDelay` / BuildingSpeedMultiplier seconds after the last (the multiplier
// object is the builder's, cached at Construct, so upgrades reach it).
// - Nothing to send (no requirement the provider has, or no free part): the delay is
//   not restarted. A missing item definition, model contract or provider anchor:
//   nothing is requested and the delay restarts.
// - The part is built when the item lands and the provider handed out a stack; a
//   flight that lands without a stack, ends early, or never starts (no carrier or
//   model) cancels the request and frees the part again. An item landing on a part
//   already built is not taken from the provider.
// - The carrier contract and the model contract are queued for release at each use:
//   the builder outlives the levels.
class DiscoveringFloorZoneBehaviour : public economy::InterplayBehaviour {
 public:
  using CarrierContract = fundamentals::IAssetsContract<economy::TradeItemContainer>;

  DiscoveringFloorZoneBehaviour();

  void Construct(std::shared_ptr<frame::AssetsManager> assetsManager, std::shared_ptr<economy::ItemsManager> itemsManager);

  void Interplay(economy::IInterplayObject& interplayObject) override;
  void Break(economy::IInterplayObject&) override {}
  engine::Task<void> Execute(engine::Ref<economy::IItemProvider> provider, engine::Ref<DiscoverableGroup> group);

  // The delay between two sends at the builder's current multiplier.
  float CurrentDelay() const;
  bool IsExecuting() const { return _executing; }

  void Serialize(engine::Archive& archive) override;

  engine::Ref<fundamentals::IAttributable> _attributable;
  engine::Ref<economy::IItemProvider> _provider;
  engine::Ref<engine::Animator> _animator;
  std::string _animationKey;
  float _transmitDelay = 0.1f;
  std::shared_ptr<CarrierContract> _container;
  std::shared_ptr<frame::AssetsManager> _assetsManager;
  std::shared_ptr<economy::ItemsManager> _itemsManager;
  float _lastTransmitionTime = 0;
  std::shared_ptr<units::BuildingSpeedMultiplier> _buldingSpeedMultiplier;
  bool _executing = false;
};

}  // namespace gameplay
