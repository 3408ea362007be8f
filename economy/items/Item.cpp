/*
 * Builds and changes an item stack whose state lives in its attributes, not in fields of its own.
 * The constructor attaches a copied item id, an amount and a fresh unique id; each accessor looks
 * its attribute up again on every call. An attribute that is absent reads as an empty text or 0.
 */
#include "economy/items/Item.h"

#include <cstdint>
#include <limits>

#include "economy/items/ItemAttributes.h"
#include "fundamentals/attributes/Tags.h"

namespace economy {

using fundamentals::DynamicsTag;
using fundamentals::StaticsTag;

Item::Item(fundamentals::IData* data, int amount) {
  // The cast of a null `data` gives null, so such a stack simply gets no id.
  if (auto* definition = dynamic_cast<fundamentals::IAttributable*>(data))
    if (auto id = definition->GetAttribute<StaticsTag, fundamentals::IdAttribute>())
      AddAttribute<StaticsTag, fundamentals::IAttribute>(nullptr, id->CopyInstance());
  AddAttribute<DynamicsTag, AmountAttribute>(
      nullptr, std::make_shared<AmountAttribute>(amount, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  AddAttribute<DynamicsTag, UniqueIdAttribute>(nullptr, std::make_shared<UniqueIdAttribute>());
}

std::string Item::ItemId() {
  auto id = GetAttribute<StaticsTag, fundamentals::IdAttribute>();
  return id ? id->Value() : std::string();
}

bool Item::HasItemId() { return GetAttribute<StaticsTag, fundamentals::IdAttribute>() != nullptr; }

int Item::Amount() {
  auto amount = GetAttribute<DynamicsTag, AmountAttribute>();
  return amount ? amount->Value() : 0;
}

int Item::ChangeAmount(int delta) {
  auto amount = GetAttribute<DynamicsTag, AmountAttribute>();
  if (!amount) {
    amount = std::make_shared<AmountAttribute>(0, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    AddAttribute<DynamicsTag, AmountAttribute>(nullptr, amount);
  }
  const int before = amount->Value();
  amount->IncreaseValue(delta);
  // At five below the int maximum, a delta of 10 returns 5. The subtraction runs in 64 bits so it
  // cannot overflow.
  return static_cast<int>(static_cast<std::int64_t>(amount->Value()) - before);
}

std::string Item::UniqueId() {
  auto id = GetAttribute<DynamicsTag, UniqueIdAttribute>();
  return id ? id->Value() : std::string();
}

}  // namespace economy
