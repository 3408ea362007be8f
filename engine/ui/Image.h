#pragma once
// A headless interface image: the sprite it shows, its tint and, for filled images,
// how much of it is shown. The fill settings are kept as data; nothing is drawn.
#include "engine/render/RenderAssets.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image final : public Graphic {
 public:
  Ref<Sprite> GetSprite() const { return sprite_; }
  void SetSprite(const Ref<Sprite>& sprite) { sprite_ = sprite; }

  ImageType Type() const { return type_; }
  void SetType(ImageType type) { type_ = type; }
  FillMethod GetFillMethod() const { return fillMethod_; }
  void SetFillMethod(FillMethod method) { fillMethod_ = method; }
  int FillOrigin() const { return fillOrigin_; }
  void SetFillOrigin(int origin) { fillOrigin_ = origin; }
  bool FillClockwise() const { return fillClockwise_; }
  void SetFillClockwise(bool clockwise) { fillClockwise_ = clockwise; }
  // The shown share, 0 to 1; set values are clamped into that range (NaN gives 0).
  float FillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount);

  void Serialize(Archive& archive) override;

 private:
  Ref<Sprite> sprite_;
  ImageType type_ = ImageType::Simple;
  FillMethod fillMethod_ = FillMethod::Radial360;
  int fillOrigin_ = 0;
  bool fillClockwise_ = true;
  float fillAmount_ = 1.0f;
};

}  // namespace engine::ui
