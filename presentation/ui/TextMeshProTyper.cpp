/*
 * Runs the typing as a routine tracked by two flags. `_routineRunning` covers the whole run from
 * StartTyping, `_isTyping` only the span between the start and end events, so a skip during the
 * first frame's wait raises no OnTypingEnd.
 */
#include "presentation/ui/TextMeshProTyper.h"

#include "engine/async/Wait.h"
#include "engine/serialization/Archive.h"

namespace presentation {

void TextMeshProTyper::StartTyping() {
  SkipTyping();
  _routineRunning = true;
  StartRoutine(Type());
}

engine::Task<void> TextMeshProTyper::Type() {
  if (engine::ui::TextLabel* label = _textComponent.Get()) label->SetMaxVisibleCharacters(0);
  co_await engine::NextFrame();
  engine::ui::TextLabel* label = _textComponent.Get();
  const int total = label ? label->CharacterCount() : 0;
  int visible = 0;
  _isTyping = true;
  OnTypingStart.Raise();
  if (!_routineRunning) co_return;  // skipped from a start handler
  while (true) {
    // With 3 characters and a delay of 0.05, they appear at about 0, 0.05 and 0.10 seconds, and
    // the end comes at about 0.15.
    if (visible >= total) {
      _isTyping = false;
      _routineRunning = false;
      OnTypingEnd.Raise();
      co_return;
    }
    ++visible;
    // Fetched again after each wait, since the label may have gone meanwhile.
    if ((label = _textComponent.Get())) label->SetMaxVisibleCharacters(visible);
    co_await engine::UnscaledSeconds(_typeDelay);
  }
}

void TextMeshProTyper::SkipTyping() {
  if (_routineRunning) {
    StopAllRoutines();
    _routineRunning = false;
  }
  if (_isTyping) {
    _isTyping = false;
    OnTypingEnd.Raise();
  }
  if (engine::ui::TextLabel* label = _textComponent.Get()) label->SetMaxVisibleCharacters(label->CharacterCount());
}

void TextMeshProTyper::Serialize(engine::Archive& archive) {
  engine::Component::Serialize(archive);
  archive.Field("_textComponent", _textComponent);
  archive.Field("_typeDelay", _typeDelay);
}

}  // namespace presentation
