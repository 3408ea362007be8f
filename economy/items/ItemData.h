#pragma once
// Item definitions: one data asset per item kind, listed by the items configuration.
#include <cstddef>
#include <vector>

#include "engine/core/Trackable.h"
#include "engine/scene/Object.h"
#include "fundamentals/attributes/Attributable.h"
#include "fundamentals/attributes/Equality.h"

namespace economy {

// Its attributes, under StaticsTag: IdAttribute (the item id), one ItemTypeAttribute
// subclass (the category), the model's contract, a SpriteAttribute (the icon).
// Every ItemData equals every other: definitions are told apart by their id only.
class ItemData : public fundamentals::AttributableScriptableData {
 public:
  bool Equals(const engine::Trackable* other) const { return dynamic_cast<const ItemData*>(other) != nullptr; }
  std::size_t GetHashCode() const { return fundamentals::ClassNameHash("ItemData"); }
};

class ItemsConfig : public engine::ScriptableObject {
 public:
  const std::vector<engine::Ref<fundamentals::IData>>& ItemsDatas() const { return _itemsDatas; }

  void Serialize(engine::Archive& archive) override;

  std::vector<engine::Ref<fundamentals::IData>> _itemsDatas;
};

}  // namespace economy
