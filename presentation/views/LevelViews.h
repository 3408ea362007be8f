#pragma once
// World-state displays: the ring over a floor that counts down a visitor's stay.
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "fundamentals/attributes/IAttributable.h"

namespace presentation {

// Enabled, it hides the ring and watches the floor: a visitor's OccupiedEffectAttribute
// (its value the stay in seconds) fills the ring and shows it, and the fill runs down
// linearly to 0 over the stay, in game time; then the ring hides. A new stay while one
// runs stops the old countdown and starts again. Disabling only stops watching: a
// countdown under way goes on.
class OccupieFloorTimeView : public engine::Component {
 public:
  void Serialize(engine::Archive& archive) override;

  engine::Ref<fundamentals::IAttributable> _floorAttributable;
  engine::Ref<engine::GameObject> _container;
  engine::Ref<engine::ui::Image> _recoverFillImage;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void HandleAttributeAdded(const fundamentals::TagPtr& tag, const fundamentals::AttributePtr& attribute);
  void SetContainerActive(bool active);

  engine::Ref<fundamentals::IAttributable> _subscribed;
  engine::Tween _tween;
};

}  // namespace presentation
