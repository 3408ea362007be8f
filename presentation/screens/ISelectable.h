#pragma once
#include "engine/core/Event.h"
#include "engine/core/Trackable.h"

namespace presentation {

// A member of a group of which one is selected at a time.
class ISelectable : public virtual engine::Trackable {
 public:
  engine::Event<ISelectable&> OnSelected;
  engine::Event<ISelectable&> OnDeselected;

  virtual bool IsSelected() const = 0;
  virtual void Select() = 0;
  virtual void Deselect() = 0;
};

}  // namespace presentation
