/*
 * Applies a tagged set of attributes to another object once, in Awake, and does nothing when no
 * target is set. Serialize stores the target, the attributes and the add flag after the
 * component's own fields.
 */
#include "fundamentals/attributes/AttributableOverrider.h"

#include "fundamentals/attributes/DictionaryConverter.h"

namespace fundamentals {

void AttributableOverrider::Awake() {
  IAttributable* target = _attributable.Get();
  if (!target) return;
  for (const auto& [tag, list] : _attributes) {
    for (const AttributePtr& attribute : list) {
      if (!attribute) continue;
      // A match is updated in place, not replaced, so code already holding the target's attribute
      // keeps the live one.
      if (AttributePtr stored = target->GetAttribute<ITag, IAttribute>(tag, attribute))
        stored->SetInstance(attribute.get());
      else if (_addNewAttributes)
        target->AddAttribute<ITag, IAttribute>(tag, attribute);
    }
  }
}

void AttributableOverrider::Serialize(engine::Archive& archive) {
  engine::Component::Serialize(archive);
  archive.Field("_attributable", _attributable);
  using Converter = DictionaryConverter<AttributeDictionary>;
  archive.Field("_attributes", _attributes, Converter::Read, Converter::Write);
  archive.Field("_addNewAttributes", _addNewAttributes);
}

}  // namespace fundamentals
