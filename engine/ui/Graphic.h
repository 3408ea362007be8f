#pragma once
// The base of the visible screen elements (images, labels): a tint and whether the
// pointer event system may hit it. Only graphics are hit by screen ray casts; a hit
// names the graphic's scene object (see EventSystem.h).
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/ScreenChanges.h"

namespace engine::ui {

class Graphic : public Component {
 public:
  Color GetColor() const { return color_; }
  void SetColor(const Color& color) { color_ = color; }
  // On by default; off, pointer events pass through to what lies behind.
  bool RaycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool target) {
    if (raycastTarget_ != target) ScreenChanges::Note();
    raycastTarget_ = target;
  }

  void Serialize(Archive& archive) override;

 protected:
  // Subclasses that override them call these.
  void OnEnable() override { ScreenChanges::Note(); }
  void OnDisable() override { ScreenChanges::Note(); }

 private:
  Color color_{1, 1, 1, 1};
  bool raycastTarget_ = true;
};

}  // namespace engine::ui
