#pragma once
// A headless rich text label: its text, tint and how many characters are shown.
//
// CharacterCount() is the number of characters the label lays out: the code points
// of the UTF-8 text outside rich-text tags ("<b>", "</color>", "<size=40>"...). A '<'
// without a closing '>' counts as text.
#include <string>

#include "engine/ui/Graphic.h"

namespace engine::ui {

class TextLabel final : public Graphic {
 public:
  static constexpr int kAllCharacters = 99999;

  const std::string& Text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }

  // Characters beyond this count are hidden; negative values are taken as 0.
  int MaxVisibleCharacters() const { return maxVisibleCharacters_; }
  void SetMaxVisibleCharacters(int count) { maxVisibleCharacters_ = count < 0 ? 0 : count; }
  int CharacterCount() const;
  // The shown characters: min(CharacterCount, MaxVisibleCharacters).
  int VisibleCharacterCount() const;

  void Serialize(Archive& archive) override;

 private:
  std::string text_;
  int maxVisibleCharacters_ = kAllCharacters;
};

}  // namespace engine::ui
