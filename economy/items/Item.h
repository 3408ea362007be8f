#pragma once
// An item stack: a plain attributable holding, under StaticsTag, the item id
// (IdAttribute, absent when built without a definition) and, under DynamicsTag, an
// AmountAttribute bounded by the int range and a UniqueIdAttribute.
#include <memory>
#include <string>

#include "fundamentals/attributes/Attributable.h"
#include "fundamentals/attributes/IData.h"

namespace economy {

class AmountAttribute;

class Item : public fundamentals::Attributable {
 public:
  // The reader's constructor; what it builds is replaced by the read attributes.
  Item() : Item(0) {}
  explicit Item(int amount) : Item(nullptr, amount) {}
  explicit Item(fundamentals::IData* data) : Item(data, 0) {}
  // Copies the definition's StaticsTag IdAttribute when it is an attributable that has one.
  Item(fundamentals::IData* data, int amount);

  // The StaticsTag IdAttribute's value; empty without one.
  std::string ItemId();
  bool HasItemId();
  // 0 for a stack without an AmountAttribute (a damaged save).
  int Amount();
  // Adds (or, negative, takes) without overflow, within the amount's bounds; a stack
  // without an amount gets one. Returns the change that was made.
  int ChangeAmount(int delta);
  std::string UniqueId();
};

using ItemPtr = std::shared_ptr<Item>;

}  // namespace economy
