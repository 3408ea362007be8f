#pragma once
// Satisfied when the watched object has been built. An object built already when the
// condition is initialized satisfies it at once (restored floors are built while they
// register, which may come before or after the condition's holder is injected).
#include <memory>

#include "engine/core/Trackable.h"
#include "gameplay/discovering/DiscoverableObject.h"
#include "presentation/conditions/Condition.h"

namespace presentation {

class ObjectDiscoveredCondition : public EqualCondition<bool> {
 public:
  ObjectDiscoveredCondition() { _satisfyingValue = true; }
  explicit ObjectDiscoveredCondition(engine::Ref<gameplay::DiscoverableObject> discoverable)
      : ObjectDiscoveredCondition() {
    _discoverable = std::move(discoverable);
  }

  void Initialize() override;
  void Satisfy() override;
  // The flags and the object; the values are those of a new one.
  std::shared_ptr<Condition> CopyInstance() const override;
  // Saves do not keep the object: a restored condition takes the definition's.
  void RestoreReferences(const Condition& definition) override;

  void Serialize(engine::Archive& archive) override;

  // Editor data; not written to saves.
  engine::Ref<gameplay::DiscoverableObject> _discoverable;

 private:
  void HandleDiscovered(gameplay::IDiscoverable& discoverable);
};

}  // namespace presentation
