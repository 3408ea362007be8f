#pragma once
// The customizable objects of a level and the spaces that open their screen.
//
// Promises:
// - CustomizationObject shows the model of the option stored for its customization
//   id under its view container (local placement reset) whenever it is enabled and
//   whenever that id's option changes; with no usable option (none stored, no asset,
//   no model contract) the model shown stays. The model's contract is queued for the
//   level change. A model that arrives after a newer Display began is released at
//   once, so overlapping displays never leave two models.
#include <memory>
#include <string>

#include "economy/interplay/InterplayBehaviour.h"
#include "engine/async/Task.h"
#include "frame/assets/AssetsManager.h"
#include "fundamentals/attributes/GameObjectInstance.h"
#include "gameplay/customizations/Customizations.h"

namespace gameplay {

class CustomizationObject : public engine::Component {
 public:
  void Construct(std::shared_ptr<CustomizationsManager> customizationsManager,
                 std::shared_ptr<frame::AssetsManager> assetsManager);
  void OnCustomizationOptionChangedHandler(const std::string& customizationDataId,
                                           const std::string& customizationOptionId);
  engine::Task<void> Display();

  const std::string& CustomizationDataId() const { return _customizationDataId; }
  fundamentals::GameObjectInstance* ViewObject() const { return _customizationViewObject.Get(); }

  void Serialize(engine::Archive& archive) override;

  engine::Ref<engine::Transform> _customizationViewContainer;
  std::string _customizationDataId;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::shared_ptr<CustomizationsManager> _customizationsManager;
  std::shared_ptr<frame::AssetsManager> _assetsManager;
  engine::Ref<fundamentals::GameObjectInstance> _customizationViewObject;
  int _displays = 0;
};

// Where the player opens the customization of `_customizationObject`.
class CustomizationSpace : public economy::GameObjectSpace {
 public:
  CustomizationObject* GetCustomizationObject() const { return _customizationObject.Get(); }
  void Serialize(engine::Archive& archive) override;

  engine::Ref<CustomizationObject> _customizationObject;
};

}  // namespace gameplay
