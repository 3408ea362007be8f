#pragma once
// The handlers of floors and of the visitors who hold them.
#include <memory>
#include <string>
#include <vector>

#include "economy/containers/IItemsContainer.h"
#include "economy/inventory/InventoryManager.h"
#include "engine/di/Resolver.h"
#include "engine/serialization/OrderedMap.h"
#include "fundamentals/behaviours/AbstractHandler.h"
#include "fundamentals/behaviours/IBehaviour.h"
#include "fundamentals/behaviours/IImplementor.h"
#include "gameplay/discovering/DiscoveringAttributes.h"
#include "gameplay/hotels/HotelAttributes.h"

namespace gameplay {

// A floor's availability: true exactly when no reservation marker is on it. While
// enabled, every attribute added to or removed from the floor sets it again (and a
// BoolAttribute notifies on every set); enabling sets it too, so a floor authored
// unavailable and restored from the save is offered.
class FloorAvailabilityAttributeHandler : public fundamentals::AttributeHandler {
 public:
  const std::vector<fundamentals::AttributePtr>& DeactivatorAttributes() const { return _deactivatorAttributes; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void HandleAttributeAdded(const fundamentals::TagPtr& tag, const fundamentals::AttributePtr& attribute);
  void HandleAttributeRemoved(const fundamentals::TagPtr& tag, const fundamentals::AttributePtr& attribute);
  void Refresh();

  std::shared_ptr<AvailabilityAttribute> _availabilityAttribute;
  std::vector<fundamentals::AttributePtr> _deactivatorAttributes;
  engine::Ref<fundamentals::IAttributable> _subscribed;
};

// On a visitor: moves the reservation marker to the floor its FloorAttribute names.
class FloorAttributeHandler : public fundamentals::AttributeHandler {
 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void HandleFloorChanged(const engine::Ref<DiscoverableObject>& floor);

  std::shared_ptr<FloorAttribute> _floorAttribute;
  std::shared_ptr<FloorAttribute> _subscribed;
  engine::Ref<DiscoverableObject> _lastFloor;
};

// The bricks laid on a floor built by delivery: as many shown as the progress covers,
// and the container's receiver point moved one brick on at each receiving request, so
// that each flying item lands on the next brick. Without bricks it does nothing.
class FloorProgressHandler : public fundamentals::AttributeHandler {
 public:
  void Construct(std::shared_ptr<economy::InventoryManager> inventoryManager);

  int TargetBrickIndex() const { return _targetBrickIndex; }
  void Serialize(engine::Archive& archive) override;

  std::vector<engine::Ref<engine::GameObject>> _bricksObjects;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void HandleProgressChanged(float progress);
  void HandleReceivingRequested(const std::string& id, int amount);
  void ShowBricks();
  void AimAtTarget();

  std::shared_ptr<ProgressAttribute> _progressAttribute;
  std::shared_ptr<economy::InventoryManager> _inventoryManager;
  engine::Ref<economy::IItemsContainer> _itemsContainer;
  int _targetBrickIndex = 0;
  std::shared_ptr<ProgressAttribute> _subscribedProgress;
  engine::Ref<economy::IItemsContainer> _subscribedContainer;
};

// Reactions while a visitor occupies the floor: performed when an
// OccupiedEffectAttribute is added under EffectsTag, interrupted when it is removed;
// enabling matches them to the floor's state.
class OccupiedAttributeHandler : public fundamentals::AttributeHandler, public virtual fundamentals::IImplementor {
 public:
  void Construct(engine::di::IObjectResolver& resolver);
  engine::Ref<engine::Object> FindObject(const std::string& key) override;
  void Serialize(engine::Archive& archive) override;

  std::vector<std::shared_ptr<fundamentals::IBehaviour>> _reactions;
  engine::OrderedMap<std::string, engine::Ref<engine::Object>> _objectsDictionary;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void HandleAttributeAdded(const fundamentals::TagPtr& tag, const fundamentals::AttributePtr& attribute);
  void HandleAttributeRemoved(const fundamentals::TagPtr& tag, const fundamentals::AttributePtr& attribute);

  engine::Ref<fundamentals::IAttributable> _subscribed;
};

// Reactions when a stay or the elevator is completed: a CompletedEffectAttribute added
// under EffectsTag performs them, while enabled.
class CompletionEffectAttributeHandler : public fundamentals::AttributeHandler,
                                         public virtual fundamentals::IImplementor {
 public:
  void Construct(engine::di::IObjectResolver& resolver);
  engine::Ref<engine::Object> FindObject(const std::string& key) override;
  void Serialize(engine::Archive& archive) override;

  std::vector<std::shared_ptr<fundamentals::IBehaviour>> _completionReactions;
  engine::OrderedMap<std::string, engine::Ref<engine::Object>> _objectsDictionary;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void HandleAttributeAdded(const fundamentals::TagPtr& tag, const fundamentals::AttributePtr& attribute);

  engine::Ref<fundamentals::IAttributable> _subscribed;
};

}  // namespace gameplay
