#include "engine/serialization/Archive.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"

namespace engine::ui {

void Image::Serialize(Archive& archive) {
  Component::Serialize(archive);
  archive.Field("sprite", sprite_);
  archive.Field("color", color_);
}

void TextLabel::Serialize(Archive& archive) {
  Component::Serialize(archive);
  archive.Field("text", text_);
}

}  // namespace engine::ui
