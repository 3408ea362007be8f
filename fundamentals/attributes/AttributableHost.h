#pragma once
// Makes `Base` an IAttributable backed by one AttributeStore. Serialize writes the
// subclass's members (SerializeMembers) and then "_attributes".
#include <type_traits>

#include "engine/serialization/Archive.h"
#include "fundamentals/attributes/AttributeStore.h"

namespace fundamentals {

// The base of the attributables that are plain objects.
class PlainObject {};

template <class Base>
class AttributableHost : public Base, public virtual IAttributable {
 public:
  using Base::Base;

  AttributeDictionary& Attributes() override { return _store._attributes; }

  void Serialize(engine::Archive& archive) override {
    SerializeMembers(archive);
    _store.Serialize(archive);
  }

 protected:
  // Subclasses put their own fields here (calling this first), so that they come
  // before "_attributes".
  virtual void SerializeMembers(engine::Archive& archive) {
    if constexpr (std::is_base_of_v<engine::Trackable, Base>) Base::Serialize(archive);
  }

  TagPtr DoGetTag(const TagKind& kind) override { return _store.GetTag(kind); }
  AttributePtr DoGetAttribute(const TagPtr& tag, const AttributeKind& kind, const IAttribute* sample) override {
    return _store.GetAttribute(tag, kind, sample);
  }
  AttributeList DoGetAttributes(const TagPtr& tag, const AttributeKind& kind, bool exact) override {
    return _store.GetAttributes(tag, kind, exact);
  }
  void DoAddAttribute(const TagPtr& tag, const AttributePtr& attribute) override {
    _store.AddAttribute(tag, attribute, this->OnAttributeAdded);
  }
  void DoRemoveAttribute(const TagPtr& tag, const AttributePtr& attribute) override {
    _store.RemoveAttribute(tag, attribute, this->OnAttributeRemoved);
  }

  AttributeStore _store;
};

}  // namespace fundamentals
