#pragma once
// A toolkit button: a click on it (see EventSystem.h) raises onClick and then runs its
// authored calls, while it is interactable and enabled. A graphic on the same object
// or under it makes it hittable.
#include "engine/core/Event.h"
#include "engine/events/InspectorEvent.h"
#include "engine/scene/Component.h"
#include "engine/ui/EventSystem.h"

namespace engine::ui {

class Button final : public Component, public IPointerClickHandler {
 public:
  Event<> onClick;

  bool Interactable() const { return interactable_; }
  void SetInteractable(bool interactable) { interactable_ = interactable; }
  // The authored calls ("onClick" in data files).
  InspectorEvent& OnClickCalls() { return onClickCalls_; }

  // As a click would, when interactable and enabled.
  void Press();
  void HandlePointerClick(PointerEventData& data) override;

  void Serialize(Archive& archive) override;

 private:
  bool interactable_ = true;
  InspectorEvent onClickCalls_;
};

}  // namespace engine::ui
