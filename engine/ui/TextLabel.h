#pragma once
// A headless interface text label: the text it shows.
#include <string>

#include "engine/scene/Component.h"

namespace engine::ui {

class TextLabel final : public Component {
 public:
  const std::string& Text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }

  void Serialize(Archive& archive) override;

 private:
  std::string text_;
};

}  // namespace engine::ui
