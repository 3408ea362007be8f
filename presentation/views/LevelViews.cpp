#include "presentation/views/LevelViews.h"

#include "engine/serialization/Archive.h"
#include "fundamentals/attributes/Tags.h"
#include "gameplay/hotels/HotelAttributes.h"

namespace presentation {

void OccupieFloorTimeView::OnEnable() {
  SetContainerActive(false);
  if (fundamentals::IAttributable* floor = _floorAttributable.Get()) {
    floor->OnAttributeAdded.Subscribe<&OccupieFloorTimeView::HandleAttributeAdded>(this);
    _subscribed = _floorAttributable;
  }
}

void OccupieFloorTimeView::OnDisable() {
  if (fundamentals::IAttributable* floor = _subscribed.Get())
    floor->OnAttributeAdded.Unsubscribe<&OccupieFloorTimeView::HandleAttributeAdded>(this);
  _subscribed.Reset();
}

void OccupieFloorTimeView::HandleAttributeAdded(const fundamentals::TagPtr& tag,
                                                const fundamentals::AttributePtr& attribute) {
  if (!dynamic_cast<const fundamentals::EffectsTag*>(tag.get())) return;
  auto* occupied = dynamic_cast<const gameplay::OccupiedEffectAttribute*>(attribute.get());
  if (!occupied) return;
  // The old countdown would hide the ring mid-stay and fight over the fill.
  _tween.Kill();
  engine::ui::Image* ring = _recoverFillImage.Get();
  if (ring) ring->SetFillAmount(1);
  SetContainerActive(true);
  engine::Ref<engine::ui::Image> ringRef = _recoverFillImage;
  _tween = engine::tween::To(*this, 1, 0, occupied->Value(),
                             [ringRef](float fill) {
                               if (engine::ui::Image* image = ringRef.Get()) image->SetFillAmount(fill);
                             })
               .SetEase(engine::Ease::Linear)
               .OnComplete([this] { SetContainerActive(false); });
}

void OccupieFloorTimeView::SetContainerActive(bool active) {
  if (engine::GameObject* container = _container.Get()) container->SetActive(active);
}

void OccupieFloorTimeView::Serialize(engine::Archive& archive) {
  engine::Component::Serialize(archive);
  archive.Field("_floorAttributable", _floorAttributable);
  archive.Field("_container", _container);
  archive.Field("_recoverFillImage", _recoverFillImage);
}

}  // namespace presentation
