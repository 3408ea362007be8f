#pragma once
// A headless interface image: the sprite it shows and its tint.
#include "engine/core/Math.h"
#include "engine/render/RenderAssets.h"
#include "engine/scene/Component.h"

namespace engine::ui {

class Image final : public Component {
 public:
  Ref<Sprite> GetSprite() const { return sprite_; }
  void SetSprite(const Ref<Sprite>& sprite) { sprite_ = sprite; }
  Color GetColor() const { return color_; }
  void SetColor(const Color& color) { color_ = color; }

  void Serialize(Archive& archive) override;

 private:
  Ref<Sprite> sprite_;
  Color color_{1, 1, 1, 1};
};

}  // namespace engine::ui
