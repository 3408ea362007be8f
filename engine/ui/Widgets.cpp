/*
 * Holds the serialization of graphics, images, labels and buttons, along with label character
 * counting and button presses. Reading fills fields directly, so values with a limited range are
 * passed through their setters again afterwards.
 */
#include <cmath>

#include "engine/serialization/Archive.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"

namespace engine::ui {

void Graphic::Serialize(Archive& archive) {
  ScreenChanges::Note();
  Component::Serialize(archive);
  archive.Field("color", color_);
  archive.Field("raycastTarget", raycastTarget_);
}

// NaN is replaced first, because a range clamp built on comparisons cannot be relied on to remove
// it.
void Image::SetFillAmount(float amount) { fillAmount_ = std::isnan(amount) ? 0.0f : math::Clamp01(amount); }

void Image::Serialize(Archive& archive) {
  Graphic::Serialize(archive);
  archive.Field("sprite", sprite_);
  archive.Field("type", type_);
  archive.Field("fillMethod", fillMethod_);
  archive.Field("fillOrigin", fillOrigin_);
  archive.Field("fillClockwise", fillClockwise_);
  archive.Field("fillAmount", fillAmount_);
  if (archive.IsReading()) SetFillAmount(fillAmount_);
}

int TextLabel::CharacterCount() const {
  int count = 0;
  const std::string& s = text_;
  // Walks bytes but counts code points. "<b>Hé" gives 2: the tag is skipped whole, H counts once,
  // and of the two bytes of é only the first counts. In "a<b" no '>' follows, so '<' is counted
  // and the result is 3.
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] == '<') {
      std::size_t close = s.find('>', i + 1);
      if (close != std::string::npos) {
        i = close + 1;
        continue;
      }
    }
    // A UTF-8 lead byte starts a character; continuation bytes do not.
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++count;
    ++i;
  }
  return count;
}

int TextLabel::VisibleCharacterCount() const {
  int all = CharacterCount();
  return maxVisibleCharacters_ < all ? maxVisibleCharacters_ : all;
}

void TextLabel::Serialize(Archive& archive) {
  Graphic::Serialize(archive);
  archive.Field("text", text_);
  archive.Field("maxVisibleCharacters", maxVisibleCharacters_);
  if (archive.IsReading()) SetMaxVisibleCharacters(maxVisibleCharacters_);
}

void Button::Press() {
  // Checked once for both kinds of listeners: those on onClick run first, then the serialized
  // calls.
  if (!interactable_ || !IsActiveAndEnabled()) return;
  onClick.Raise();
  onClickCalls_.Invoke();
}

void Button::HandlePointerClick(PointerEventData&) { Press(); }

void Button::Serialize(Archive& archive) {
  Component::Serialize(archive);
  archive.Field("interactable", interactable_);
  archive.Field("onClick", onClickCalls_);
}

}  // namespace engine::ui
