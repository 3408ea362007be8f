/*
 * Keeps the model shown for one customization in step with the option chosen for it. Construct
 * supplies the managers, then OnEnable subscribes to option changes and starts Display, which
 * looks up the option, releases the old model and awaits the new one. Display suspends while the
 * asset loads, so runs can overlap; the counter _displays decides which of them may place its
 * model.
 */
#include "gameplay/customizations/CustomizationObjects.h"

#include "engine/serialization/Archive.h"
#include "fundamentals/attributes/Tags.h"
#include "fundamentals/contracts/InstantiateContractAttribute.h"

namespace gameplay {

void CustomizationObject::Construct(std::shared_ptr<CustomizationsManager> customizationsManager,
                                    std::shared_ptr<frame::AssetsManager> assetsManager) {
  _customizationsManager = std::move(customizationsManager);
  _assetsManager = std::move(assetsManager);
}

void CustomizationObject::OnEnable() {
  // Construct has to come before enabling: without the manager nothing is subscribed or shown, and
  // Construct does not catch up on it.
  if (!_customizationsManager) return;
  _customizationsManager->OnCustomizationOptionChanged
      .Subscribe<&CustomizationObject::OnCustomizationOptionChangedHandler>(this);
  Display().Forget();
}

// Ends the subscription only. The shown model stays, and a Display still loading goes on to place
// its own.
void CustomizationObject::OnDisable() {
  if (_customizationsManager)
    _customizationsManager->OnCustomizationOptionChanged
        .Unsubscribe<&CustomizationObject::OnCustomizationOptionChangedHandler>(this);
}

void CustomizationObject::OnCustomizationOptionChangedHandler(const std::string& customizationDataId,
                                                              const std::string&) {
  // The new option id is not needed, since Display asks the manager, which stores the option
  // before raising the event.
  if (customizationDataId == _customizationDataId) Display().Forget();
}

engine::Task<void> CustomizationObject::Display() {
  if (!_customizationsManager || !_assetsManager) co_return;
  auto* option = dynamic_cast<fundamentals::IAttributable*>(
      _customizationsManager->GetCustomizationOptionData(_customizationDataId).Get());
  if (!option) co_return;
  auto model = option->GetAttribute<fundamentals::StaticsTag, fundamentals::GameObjectContractAttribute>();
  if (!model || !model->Contract() || !model->Contract()->AssetReference().RuntimeKeyIsValid()) co_return;
  auto contract = model->Contract();
  // This local copy keeps the assets manager alive across the co_await, even if the component is
  // destroyed meanwhile.
  std::shared_ptr<frame::AssetsManager> assets = _assetsManager;
  assets->EnqueueContract(contract);
  if (fundamentals::GameObjectInstance* shown = _customizationViewObject.Get()) shown->Release();
  _customizationViewObject.Reset();

  // Each run takes a number. If run 1 is still loading when run 2 starts, _displays is 2, so run 1
  // finds 1 != 2 and releases its model.
  const int display = ++_displays;
  engine::Ref<CustomizationObject> self(this);
  engine::Ref<fundamentals::GameObjectInstance> arrived =
      co_await assets->GetAsset<fundamentals::GameObjectInstance>(contract);
  fundamentals::GameObjectInstance* instance = arrived.Get();
  if (!instance) co_return;
  // The self test must come first, because _displays is a member and cannot be read once the
  // component is gone.
  if (!self || display != _displays) {
    // A newer display has begun (or the object is gone): this model is not wanted.
    instance->Release();
    co_return;
  }
  _customizationViewObject = arrived;
  engine::Transform& placement = instance->GetTransform();
  placement.SetParent(_customizationViewContainer.Get());
  // Reset after SetParent, so that the zero offset is relative to the container.
  placement.SetLocalPosition(engine::math::Zero);
  placement.SetLocalRotation(engine::math::Identity);
}

void CustomizationObject::Serialize(engine::Archive& archive) {
  engine::Component::Serialize(archive);
  archive.Field("_customizationViewContainer", _customizationViewContainer);
  archive.Field("_customizationDataId", _customizationDataId);
}

void CustomizationSpace::Serialize(engine::Archive& archive) {
  economy::GameObjectSpace::Serialize(archive);
  archive.Field("_customizationObject", _customizationObject);
}

}  // namespace gameplay
