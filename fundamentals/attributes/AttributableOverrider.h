#pragma once
// Imposes its own attributes on a target attributable when its object is created:
// each one is copied (SetInstance) into the target's attribute of exactly its class
// under the same tag, or, with _addNewAttributes, added to the target when absent.
#include "engine/scene/Component.h"
#include "fundamentals/attributes/IAttributable.h"

namespace fundamentals {

class AttributableOverrider : public engine::Component {
 public:
  const engine::Ref<IAttributable>& Target() const { return _attributable; }
  void SetTarget(engine::Ref<IAttributable> target) { _attributable = std::move(target); }
  AttributeDictionary& Attributes() { return _attributes; }
  bool AddNewAttributes() const { return _addNewAttributes; }
  void SetAddNewAttributes(bool add) { _addNewAttributes = add; }

  void Serialize(engine::Archive& archive) override;

 protected:
  void Awake() override;

 private:
  engine::Ref<IAttributable> _attributable;
  AttributeDictionary _attributes;
  bool _addNewAttributes = false;
};

}  // namespace fundamentals
