#pragma once
// The trigger components that feed an interplay controller.
//
// InterplayContinuousProvider: an object whose collider enters the trigger is stored
// with all of its IInterplayObject components (an object with none is not stored, one
// already stored is not stored again); each frame the controller's Interplay runs for
// every interplay object of every stored object. A collider leaving removes its
// object's entry without Break. Since the engine sends no exit for a collider that is
// destroyed, disabled or deactivated, such an entry is dropped at the next frame, and
// the entries are forgotten when the provider's own object is deactivated (its trigger
// then stops tracking; it gets fresh enters when it comes back).
//
// InterplayTriggerProvider: Interplay with the first IInterplayObject component of an
// object whose collider enters, Break with it when a collider of it leaves.
#include <vector>

#include "economy/interplay/InterplayController.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"

namespace economy {

class InterplayContinuousProvider : public engine::Component {
 public:
  struct Entry {
    engine::Ref<engine::GameObject> object;
    engine::Ref<engine::Collider> collider;  // the one that brought the object in
    std::vector<engine::Ref<IInterplayObject>> interplayObjects;
  };

  const std::vector<Entry>& InterplayObjects() const { return _interplayObjects; }
  bool Contains(const engine::GameObject& object) const;

  void Serialize(engine::Archive& archive) override;

  engine::Ref<InterplayController> _interplayController;

 protected:
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void Update() override;
  void OnDisable() override;

 private:
  std::vector<Entry> _interplayObjects;
};

class InterplayTriggerProvider : public engine::Component {
 public:
  void Serialize(engine::Archive& archive) override;

  engine::Ref<InterplayController> _interplayController;

 protected:
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
};

}  // namespace economy
