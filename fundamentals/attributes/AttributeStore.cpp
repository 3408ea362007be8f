/*
 * Files attributes in lists under tags and finds, merges and removes them by their run-time class.
 * GetAttribute is the shared lookup: adding uses it to choose between merging and appending,
 * removing uses it to find the element to erase. Both finish with the list before raising their
 * event, since a subscriber may change the store again.
 */
#include "fundamentals/attributes/AttributeStore.h"

#include <algorithm>

#include "fundamentals/attributes/DictionaryConverter.h"

namespace fundamentals {

// Compares exact classes, so a stored key of a derived tag class is not returned for its base. The
// result is null when no key matches and the class cannot be made.
TagPtr AttributeStore::GetTag(const TagKind& kind) {
  const std::type_index key(*kind.type);
  if (auto cached = _tags.find(key); cached != _tags.end()) return cached->second;
  for (const auto& [tag, list] : _attributes) {
    if (tag && typeid(*tag) == *kind.type) {
      _tags.emplace(key, tag);
      return tag;
    }
  }
  // Not cached: the class is looked up again until a tag of it is stored.
  return kind.make();
}

AttributePtr AttributeStore::GetAttribute(const TagPtr& tag, const AttributeKind& kind, const IAttribute* sample) const {
  auto entry = _attributes.find(tag);
  if (entry == _attributes.end()) return nullptr;
  for (const AttributePtr& a : entry->second) {
    if (!a) continue;
    if (sample ? typeid(*a) == typeid(*sample) : kind.isA(*a)) return a;
  }
  return nullptr;
}

AttributeList AttributeStore::GetAttributes(const TagPtr& tag, const AttributeKind& kind, bool exact) const {
  AttributeList out;
  auto entry = _attributes.find(tag);
  if (entry == _attributes.end()) return out;
  for (const AttributePtr& a : entry->second) {
    if (!a) continue;
    if (exact ? typeid(*a) == *kind.type : kind.isA(*a)) out.push_back(a);
  }
  return out;
}

void AttributeStore::AddAttribute(const TagPtr& tag, const AttributePtr& attribute, AttributeEvent& onAdded) {
  AttributeList& list = _attributes[tag];
  // The attribute must not be null here: a null sample would match the first element, whatever its
  // class.
  if (AttributePtr stored = GetAttribute(tag, AttributeKind::Of<IAttribute>(), attribute.get())) {
    stored->SetInstance(attribute.get());
    return;
  }
  AttributePtr instance = attribute->GetInstance();
  if (!instance) instance = attribute;
  list.push_back(instance);
  onAdded.Raise(tag, instance);
}

void AttributeStore::RemoveAttribute(const TagPtr& tag, const AttributePtr& attribute, AttributeEvent& onRemoved) {
  AttributePtr stored = GetAttribute(tag, AttributeKind::Of<IAttribute>(), attribute.get());
  if (!stored) return;
  // The lookup above succeeded, so the tag is known to have an entry.
  AttributeList& list = _attributes.find(tag)->second;
  AttributePtr announced = attribute;
  // If the caller passes a new BoolAttribute while the list holds another, the two are equal, so
  // the event carries the caller's object although the stored one is erased.
  const bool containedByEquality =
      std::any_of(list.begin(), list.end(), [&](const AttributePtr& e) { return e && e->Equals(attribute.get()); });
  if (!containedByEquality) announced = stored;
  // By identity: a merely "equal" element may be of another class (a base-class
  // attribute equals every derived one).
  auto target = std::find(list.begin(), list.end(), announced);
  if (target == list.end()) target = std::find(list.begin(), list.end(), stored);
  list.erase(target);
  onRemoved.Raise(tag, announced);
}

void AttributeStore::Serialize(engine::Archive& archive) {
  using Converter = DictionaryConverter<AttributeDictionary>;
  archive.Field("_attributes", _attributes, Converter::Read, Converter::Write);
}

}  // namespace fundamentals
