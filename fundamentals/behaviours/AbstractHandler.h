#pragma once
// Handler components: game logic writes attributes and a handler on the same object
// reacts. Subclasses read IsActive before they react.
#include "engine/scene/Component.h"
#include "fundamentals/attributes/IAttributable.h"

namespace fundamentals {

class AbstractHandler : public engine::Component {
 public:
  AbstractHandler() : _isActive(true) {}

  bool IsActive() const { return _isActive; }
  virtual void Activate() { _isActive = true; }
  virtual void Deactivate() { _isActive = false; }

  void Serialize(engine::Archive& archive) override;

 protected:
  bool _isActive;
};

// A handler bound to one attributable; its subclasses bind to attributes when enabled
// and unbind when disabled.
class AttributeHandler : public AbstractHandler {
 public:
  const engine::Ref<IAttributable>& GetAttributable() const { return _attributable; }
  // For handlers made in code; data files set it.
  void SetAttributable(engine::Ref<IAttributable> attributable) { _attributable = std::move(attributable); }

  void Serialize(engine::Archive& archive) override;

 protected:
  engine::Ref<IAttributable> _attributable;
};

}  // namespace fundamentals
