#pragma once
// Reveals a label's text one character at a time, on real time (so it types while the
// game is paused). It counts the characters the label lays out, so rich-text markup
// is never typed out.
//
// StartTyping skips any typing under way, hides every character, waits a frame (the
// label's layout), raises OnTypingStart and shows one more character every
// `_typeDelay` seconds; once all are shown and one more delay has passed it raises
// OnTypingEnd. SkipTyping (and disabling) stops the typing, raises OnTypingEnd when
// typing was under way and shows the whole text.
#include "engine/async/Task.h"
#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/ui/TextLabel.h"

namespace presentation {

class TextMeshProTyper : public engine::Component {
 public:
  engine::Event<> OnTypingStart;
  engine::Event<> OnTypingEnd;

  void StartTyping();
  void SkipTyping();
  bool IsTyping() const { return _isTyping; }
  const engine::Ref<engine::ui::TextLabel>& TextComponent() const { return _textComponent; }

  void SetText(engine::Ref<engine::ui::TextLabel> label, float typeDelay) {
    _textComponent = std::move(label);
    _typeDelay = typeDelay;
  }
  void Serialize(engine::Archive& archive) override;

 protected:
  void OnDisable() override { SkipTyping(); }

 private:
  engine::Task<void> Type();

  engine::Ref<engine::ui::TextLabel> _textComponent;
  float _typeDelay = 0.05f;
  bool _routineRunning = false;
  bool _isTyping = false;
};

}  // namespace presentation
