#pragma once
// The bulldozer: a device the player rides to clear land plots, given back once the
// object it serves (`_discoverable`) is built.
//
// Promises:
// - At creation it sets its destination one unit ahead; when its discoverable is built
//   already it hides itself.
// - Activate: the owner is stored and the object shown, the body turns non-kinematic,
//   DrivingEffectAttribute goes to the owner (its ride starts), the camera is detached
//   and made live through the cameras controller. One frame later, if it still has an
//   owner, it is given back at once when its discoverable is built, else once the
//   discoverable is built (one frame after; only while it still has an owner).
// - Deactivate: the body turns kinematic, the owner's DrivingEffectAttribute is removed
//   (the owner steps off before the device's object goes), the camera is reset, the
//   discovery is no longer heard, then the device is hidden and has no owner.
// - BulldozerClearFundamentBehaviour discovers the land plots it meets and raises the
//   slow-down to at least `_slowDownStrength`.
// - BulldozerDiscoverAttributeHandler performs its reactions once its bound object is
//   discovered, while the bulldozer's discoverable is not; it unsubscribes at every
//   disabling, so a re-enabled handler hears each discovery once.
#include <memory>
#include <string>
#include <vector>

#include "economy/interplay/InterplayBehaviour.h"
#include "engine/async/Task.h"
#include "engine/cameras/VirtualCamera.h"
#include "engine/di/Resolver.h"
#include "engine/physics/Rigidbody.h"
#include "engine/serialization/OrderedMap.h"
#include "fundamentals/behaviours/AbstractHandler.h"
#include "fundamentals/behaviours/IBehaviour.h"
#include "fundamentals/behaviours/IImplementor.h"
#include "fundamentals/services/DataManager.h"
#include "gameplay/devices/Devices.h"
#include "gameplay/discovering/DiscoverableObject.h"
#include "units/cameras/CamerasController.h"

namespace gameplay {

class BulldozerDevice : public UsableDevice {
 public:
  void Construct(std::shared_ptr<fundamentals::DataManager> dataManager);

  void Activate(fundamentals::IAttributable* ownerAttributable) override;
  void Deactivate() override;
  void HandleDiscovering(IDiscoverable& discoverable);

  DiscoverableObject* Discoverable() const { return _discoverable.Get(); }

  engine::Ref<DiscoverableObject> _discoverable;
  engine::Ref<engine::Rigidbody> _rigidbody;
  engine::Ref<engine::VirtualCamera> _camera;

 protected:
  void Awake() override;
  void SerializeMembers(engine::Archive& archive) override;

 private:
  engine::Task<void> AfterActivation();
  engine::Task<void> GiveBackNextFrame();
  void GiveBack();

  std::shared_ptr<fundamentals::DataManager> _dataManager;
  engine::Ref<units::CamerasController> _camerasController;
  bool _listening = false;
};

class BulldozerClearFundamentBehaviour : public economy::InterplayBehaviour {
 public:
  void Interplay(economy::IInterplayObject& interplayObject) override;
  void Break(economy::IInterplayObject&) override {}
  void Serialize(engine::Archive& archive) override;

  engine::Ref<BulldozerDevice> _bulldozer;
  float _slowDownStrength = 0.3f;
};

class BulldozerDiscoverAttributeHandler : public fundamentals::AttributeHandler,
                                          public virtual fundamentals::IImplementor {
 public:
  // Injects every reaction, so that reactions get their own dependencies.
  void Construct(engine::di::IObjectResolver& resolver);
  void HandleAttributeAdding(const fundamentals::TagPtr& tag, const fundamentals::AttributePtr& attribute);
  void HandleDiscovering();

  engine::Ref<engine::Object> FindObject(const std::string& key) override;
  void Serialize(engine::Archive& archive) override;

  engine::Ref<BulldozerDevice> _bulldozer;
  std::vector<std::shared_ptr<fundamentals::IBehaviour>> _discoverReactions;
  engine::OrderedMap<std::string, engine::Ref<engine::Object>> _objectsDictionary;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool BulldozerDone() const;
};

}  // namespace gameplay
