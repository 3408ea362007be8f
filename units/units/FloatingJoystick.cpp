/*
 * Turns pointer events into a direction vector and moves the two visuals to match. A press fixes
 * the origin, drags measure from it, and a release clears the vector. Pointer offsets are measured
 * in pixels, whereas the handle is placed in canvas units, hence the two forms of the radius.
 */
#include "units/units/FloatingJoystick.h"

#include <cmath>
#include <optional>

#include "engine/scene/GameObject.h"
#include "engine/serialization/Archive.h"
#include "engine/ui/Canvas.h"

namespace units {

using engine::Vector2;

void FloatingJoystick::Awake() {
  if (engine::ui::RectTransform* background = _background.Get()) background->GetGameObject().SetActive(false);
}

// A radius of 100 under a root scale factor of 1.5 gives 150 pixels; without a canvas the scale
// stays 1.
float FloatingJoystick::PixelRadius() const {
  float scale = 1.0f;
  if (auto* canvas = GetGameObject().GetComponentInParent<engine::ui::Canvas>())
    if (engine::ui::Canvas* root = canvas->RootCanvas()) scale = root->ScaleFactor();
  return _radius * scale;
}

void FloatingJoystick::HandlePointerDown(engine::ui::PointerEventData& data) {
  _pressPosition = data.position;
  _input = Vector2(0.0f);
  if (engine::ui::RectTransform* background = _background.Get()) {
    // If the point cannot be converted, the background appears where it last was.
    if (auto* area = GetGameObject().GetComponent<engine::ui::RectTransform>())
      if (std::optional<Vector2> local = area->ScreenPointToLocalPoint(data.position))
        background->SetAnchoredPosition(*local);
    background->GetGameObject().SetActive(true);
  }
  // The offset is still zero here, so this centres the handle.
  HandleDrag(data);
}

void FloatingJoystick::HandleDrag(engine::ui::PointerEventData& data) {
  float radius = PixelRadius();
  // With a 150 pixel radius, a drag of (75, 0) gives (0.5, 0) and one of (300, 0) is cut from
  // length 2 to 1. A radius of zero or less gives no input instead of a division by zero.
  Vector2 input = radius > 0 ? (data.position - _pressPosition) / radius : Vector2(0.0f);
  float length = std::sqrt(input.x * input.x + input.y * input.y);
  if (length > 1.0f)
    input /= length;
  else if (length < _deadZone)
    input = Vector2(0.0f);
  _input = input;
  PlaceHandle();
}

void FloatingJoystick::HandlePointerUp(engine::ui::PointerEventData&) {
  _input = Vector2(0.0f);
  PlaceHandle();
  if (engine::ui::RectTransform* background = _background.Get()) background->GetGameObject().SetActive(false);
}

void FloatingJoystick::PlaceHandle() {
  if (engine::ui::RectTransform* handle = _handle.Get()) handle->SetAnchoredPosition(_input * _radius * _handleRange);
}

void FloatingJoystick::Serialize(engine::Archive& archive) {
  engine::Component::Serialize(archive);
  archive.Field("_radius", _radius);
  archive.Field("_handleRange", _handleRange);
  archive.Field("_deadZone", _deadZone);
  archive.Field("_background", _background);
  archive.Field("_handle", _handle);
}

}  // namespace units
