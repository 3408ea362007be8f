#pragma once
// The one implementation of the attributable algorithms, held by every container
// class (see IAttributable.h for the rules).
#include <typeindex>
#include <unordered_map>

#include "fundamentals/attributes/IAttributable.h"

namespace engine {
class Archive;
}

namespace fundamentals {

class AttributeStore {
 public:
  AttributeDictionary _attributes;
  // The tag instance found for each tag class; never cleared.
  std::unordered_map<std::type_index, TagPtr> _tags;

  TagPtr GetTag(const TagKind& kind);
  AttributePtr GetAttribute(const TagPtr& tag, const AttributeKind& kind, const IAttribute* sample) const;
  AttributeList GetAttributes(const TagPtr& tag, const AttributeKind& kind, bool exact) const;
  void AddAttribute(const TagPtr& tag, const AttributePtr& attribute, AttributeEvent& onAdded);
  void RemoveAttribute(const TagPtr& tag, const AttributePtr& attribute, AttributeEvent& onRemoved);

  // The "_attributes" member: a list of {"Key": tag, "Value": attributes} pairs in
  // dictionary order. Reading replaces the dictionary; a tag class named twice fails.
  void Serialize(engine::Archive& archive);
};

}  // namespace fundamentals
