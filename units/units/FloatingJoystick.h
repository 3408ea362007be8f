#pragma once
// The on-screen floating joystick: it shows itself where the finger touches and
// reports a direction, the drag offset from the press point over its radius (in
// canvas units, times the canvas's scale factor in pixels), clamped to length 1;
// below the dead zone the direction is zero, and it is zero while released.
//
// Data: "_radius" (canvas units), "_handleRange" (how far the handle travels, in
// radii), "_deadZone" (0 to 1), "_background" and "_handle" (optional visuals). The
// background is hidden until a press and placed at the press point, taken in this
// object's rectangle relative to its pivot (so the background's anchors belong at
// that pivot); the handle is placed at direction x radius x handle range.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace units {

class FloatingJoystick : public engine::Component,
                         public engine::ui::IPointerDownHandler,
                         public engine::ui::IDragHandler,
                         public engine::ui::IPointerUpHandler {
 public:
  engine::Vector2 Direction() const { return _input; }
  float Radius() const { return _radius; }
  void SetRadius(float radius) { _radius = radius; }
  void SetDeadZone(float deadZone) { _deadZone = deadZone; }
  void SetVisuals(engine::Ref<engine::ui::RectTransform> background, engine::Ref<engine::ui::RectTransform> handle) {
    _background = std::move(background);
    _handle = std::move(handle);
  }

  void HandlePointerDown(engine::ui::PointerEventData& data) override;
  void HandleDrag(engine::ui::PointerEventData& data) override;
  void HandlePointerUp(engine::ui::PointerEventData& data) override;

  void Serialize(engine::Archive& archive) override;

 protected:
  void Awake() override;

 private:
  float PixelRadius() const;
  void PlaceHandle();

  float _radius = 100.0f;
  float _handleRange = 1.0f;
  float _deadZone = 0.0f;
  engine::Ref<engine::ui::RectTransform> _background;
  engine::Ref<engine::ui::RectTransform> _handle;

  engine::Vector2 _pressPosition{0.0f};
  engine::Vector2 _input{0.0f};
};

}  // namespace units
