#pragma once
// An object holding lists of attributes under tags.
//
// Promises:
// - Attributes() is the live, insertion-ordered dictionary; keys compare by tag
//   class, so there is one list per tag class.
// - A null tag argument means GetTag<T1>(); a null attribute argument means "the
//   first T2" for lookups and removal and "a new T2" for AddAttribute.
// - GetAttribute with an attribute matches its exact class only; GetAttributes with
//   an attribute collects the elements of exactly class T2.
// - AddAttribute merges (SetInstance) into a stored attribute of exactly the same
//   class, raising nothing and storing nothing; otherwise it appends the attribute's
//   GetInstance() and raises OnAttributeAdded.
// - RemoveAttribute removes the stored attribute of exactly the given class and
//   raises OnAttributeRemoved; the tag keeps its (possibly empty) list.
// - Both events are raised after the list changed; a subscriber may change the
//   attributable again.
// - GetTag<T>() returns the stored key of class T (cached once found), else a fresh T.
// C++ has no virtual templates: the templates below run once on a few virtual core
// operations that take the classes as run-time kinds.
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Event.h"
#include "engine/serialization/OrderedMap.h"
#include "fundamentals/attributes/IAttribute.h"
#include "fundamentals/attributes/IData.h"
#include "fundamentals/attributes/ITag.h"

namespace fundamentals {

struct SameTagClass {
  bool operator()(const TagPtr& stored, const TagPtr& key) const {
    if (!stored || !key) return stored == key;
    return stored->GetHashCode() == key->GetHashCode() && stored->Equals(key.get());
  }
};

using AttributeDictionary = engine::OrderedMap<TagPtr, AttributeList, SameTagClass>;
using AttributeEvent = engine::Event<const TagPtr&, const AttributePtr&>;

// A tag class at run time.
struct TagKind {
  const std::type_info* type;
  TagPtr (*make)();  // null for abstract classes

  template <class T>
  static const TagKind& Of() {
    static_assert(std::is_base_of_v<ITag, T>);
    static const TagKind kind{&typeid(T), [] {
                                if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
                                  return TagPtr(std::make_shared<T>());
                                else
                                  return TagPtr();
                              }};
    return kind;
  }
};

// An attribute class at run time: "is a T2".
struct AttributeKind {
  const std::type_info* type;
  bool (*isA)(const IAttribute&);

  template <class T>
  static const AttributeKind& Of() {
    static_assert(std::is_base_of_v<IAttribute, T>);
    static const AttributeKind kind{&typeid(T),
                                    [](const IAttribute& a) {
                                      if constexpr (std::is_same_v<T, IAttribute>)
                                        return true;
                                      else
                                        return dynamic_cast<const T*>(&a) != nullptr;
                                    }};
    return kind;
  }
};

class IAttributable : public virtual engine::Trackable {
 public:
  IAttributable() = default;
  // A copy would share the attribute objects and copy the subscribers.
  IAttributable(const IAttributable&) = delete;
  IAttributable& operator=(const IAttributable&) = delete;

  AttributeEvent OnAttributeAdded;
  AttributeEvent OnAttributeRemoved;

  virtual AttributeDictionary& Attributes() = 0;

  template <class T>
  std::shared_ptr<T> GetTag() {
    return std::dynamic_pointer_cast<T>(DoGetTag(TagKind::Of<T>()));
  }
  // Whether there is a list for the tag's class.
  bool ContainTag(const TagPtr& tag) { return tag && Attributes().contains(tag); }
  template <class T>
  bool ContainTag(const std::shared_ptr<T>& tag) {
    return ContainTag(TagPtr(tag));
  }

  template <class T1, class T2>
  std::shared_ptr<T2> GetAttribute() {
    return GetAttribute<T1, T2>(nullptr, nullptr);
  }
  template <class T1, class T2>
  std::shared_ptr<T2> GetAttribute(const std::shared_ptr<T1>& tag, const std::shared_ptr<T2>& attribute) {
    TagPtr resolved = Resolve<T1>(tag);
    if (!resolved) return nullptr;
    return std::dynamic_pointer_cast<T2>(DoGetAttribute(resolved, AttributeKind::Of<T2>(), attribute.get()));
  }

  // A new list: a snapshot the caller may keep.
  template <class T1, class T2>
  std::vector<std::shared_ptr<T2>> GetAttributes() {
    return GetAttributes<T1, T2>(nullptr, nullptr);
  }
  template <class T1, class T2>
  std::vector<std::shared_ptr<T2>> GetAttributes(const std::shared_ptr<T1>& tag, const std::shared_ptr<T2>& attribute) {
    std::vector<std::shared_ptr<T2>> out;
    TagPtr resolved = Resolve<T1>(tag);
    if (!resolved) return out;
    for (const AttributePtr& a : DoGetAttributes(resolved, AttributeKind::Of<T2>(), attribute != nullptr))
      if (auto typed = std::dynamic_pointer_cast<T2>(a)) out.push_back(std::move(typed));
    return out;
  }

  template <class T1, class T2>
  void AddAttribute() {
    AddAttribute<T1, T2>(nullptr, nullptr);
  }
  template <class T1, class T2>
  void AddAttribute(const std::shared_ptr<T1>& tag, const std::shared_ptr<T2>& attribute) {
    TagPtr resolved = Resolve<T1>(tag);
    if (!resolved) return;
    AttributePtr added = attribute;
    if (!added) {
      if constexpr (!std::is_abstract_v<T2> && std::is_default_constructible_v<T2>)
        added = std::make_shared<T2>();
      else
        return;
    }
    DoAddAttribute(resolved, added);
  }

  // A null sequence does nothing.
  template <class T1, class T2>
  void AddAttributes(const std::vector<std::shared_ptr<T2>>* attributes) {
    if (attributes) AddAttributes<T1, T2>(GetTag<T1>(), attributes);
  }
  template <class T1, class T2>
  void AddAttributes(const std::vector<std::shared_ptr<T2>>& attributes) {
    AddAttributes<T1, T2>(&attributes);
  }
  template <class T1, class T2>
  void AddAttributes(const std::shared_ptr<T1>& tag, const std::vector<std::shared_ptr<T2>>* attributes) {
    if (!attributes) return;
    for (const auto& a : *attributes) AddAttribute<T1, T2>(tag, a);
  }
  template <class T1, class T2>
  void AddAttributes(const std::shared_ptr<T1>& tag, const std::vector<std::shared_ptr<T2>>& attributes) {
    AddAttributes<T1, T2>(tag, &attributes);
  }

  template <class T1, class T2>
  void RemoveAttribute() {
    RemoveAttribute<T1, T2>(nullptr, nullptr);
  }
  template <class T1, class T2>
  void RemoveAttribute(const std::shared_ptr<T1>& tag, const std::shared_ptr<T2>& attribute) {
    TagPtr resolved = Resolve<T1>(tag);
    if (!resolved) return;
    AttributePtr removed = attribute;
    if (!removed) removed = DoGetAttribute(resolved, AttributeKind::Of<T2>(), nullptr);
    if (removed) DoRemoveAttribute(resolved, removed);
  }

  // A null sequence does nothing.
  template <class T1, class T2>
  void RemoveAttributes(const std::vector<std::shared_ptr<T2>>* attributes) {
    if (attributes) RemoveAttributes<T1, T2>(GetTag<T1>(), attributes);
  }
  template <class T1, class T2>
  void RemoveAttributes(const std::vector<std::shared_ptr<T2>>& attributes) {
    RemoveAttributes<T1, T2>(&attributes);
  }
  template <class T1, class T2>
  void RemoveAttributes(const std::shared_ptr<T1>& tag, const std::vector<std::shared_ptr<T2>>* attributes) {
    if (!attributes) return;
    for (const auto& a : *attributes) RemoveAttribute<T1, T2>(tag, a);
  }
  template <class T1, class T2>
  void RemoveAttributes(const std::shared_ptr<T1>& tag, const std::vector<std::shared_ptr<T2>>& attributes) {
    RemoveAttributes<T1, T2>(tag, &attributes);
  }

  template <class T1, class T2>
  bool ContainAttribute() {
    return ContainAttribute<T1, T2>(nullptr, nullptr);
  }
  template <class T1, class T2>
  bool ContainAttribute(const std::shared_ptr<T1>& tag, const std::shared_ptr<T2>& attribute) {
    return GetAttribute<T1, T2>(tag, attribute) != nullptr;
  }

  // False for a null sequence; true for an empty one.
  template <class T1, class T2>
  bool ContainAttributes(const std::vector<std::shared_ptr<T2>>* attributes) {
    return attributes && ContainAttributes<T1, T2>(GetTag<T1>(), attributes);
  }
  template <class T1, class T2>
  bool ContainAttributes(const std::vector<std::shared_ptr<T2>>& attributes) {
    return ContainAttributes<T1, T2>(&attributes);
  }
  template <class T1, class T2>
  bool ContainAttributes(const std::shared_ptr<T1>& tag, const std::vector<std::shared_ptr<T2>>* attributes) {
    if (!attributes) return false;
    for (const auto& a : *attributes)
      if (!ContainAttribute<T1, T2>(tag, a)) return false;
    return true;
  }
  template <class T1, class T2>
  bool ContainAttributes(const std::shared_ptr<T1>& tag, const std::vector<std::shared_ptr<T2>>& attributes) {
    return ContainAttributes<T1, T2>(tag, &attributes);
  }

 protected:
  // The core operations; `tag` is never null.
  virtual TagPtr DoGetTag(const TagKind& kind) = 0;
  // With `sample`: the first element of exactly its class; without: the first of `kind`.
  virtual AttributePtr DoGetAttribute(const TagPtr& tag, const AttributeKind& kind, const IAttribute* sample) = 0;
  // With `exact`: the elements of exactly `kind`'s class; without: every element of `kind`.
  virtual AttributeList DoGetAttributes(const TagPtr& tag, const AttributeKind& kind, bool exact) = 0;
  // `attribute` is never null.
  virtual void DoAddAttribute(const TagPtr& tag, const AttributePtr& attribute) = 0;
  // `attribute` is never null.
  virtual void DoRemoveAttribute(const TagPtr& tag, const AttributePtr& attribute) = 0;

 private:
  template <class T1>
  TagPtr Resolve(const std::shared_ptr<T1>& tag) {
    static_assert(std::is_base_of_v<ITag, T1>);
    if (tag) return tag;
    return DoGetTag(TagKind::Of<T1>());
  }
};

// An attributable that is also a data object. Nothing implements it; data lists and
// fields may name it.
class IAttributableData : public virtual IAttributable, public virtual IData {};

// The attribute of class A under Tag, added (default-made) when the object lacks it.
template <class Tag, class A>
std::shared_ptr<A> OwnAttribute(IAttributable& attributable) {
  auto attribute = attributable.GetAttribute<Tag, A>();
  if (!attribute) {
    attribute = std::make_shared<A>();
    attributable.AddAttribute<Tag, A>(nullptr, attribute);
  }
  return attribute;
}

}  // namespace fundamentals
