#pragma once
// Field-by-field reading and writing of this system's classes as JSON.
//
// Each class describes its serialized fields once, in Serialize(Archive&):
//     void IntAttribute::Serialize(Archive& a) { Attribute::Serialize(a); a.Field("_value", _value); }
// and the same description reads a data file, writes a save value, and copies a
// template. Fields are read directly, without setters; writing never changes the object.
//
// Promises:
// - Members are written in Serialize order (insertion-ordered JSON).
// - Reading: a member absent from the JSON keeps the field's default; a member of the
//   wrong JSON shape fails the read with a SerializationError naming the file and the
//   field path ("Scenes/Start: objects[0].components[1]._items[2]: expected a number").
//   With SerializeContext::rejectUnknownMembers (the default), a member that no field
//   reads (other than "$..." members) fails the read too: it is most likely a typo.
// - Polymorphic fields (shared_ptr / unique_ptr of a Trackable class) carry "$type".
//   A "$type" is resolved only through the closed TypeRegistry, and one that is
//   unknown or not of the declared type fails the read: a file never chooses a class.
// - Type-name roles: TypeNames::All writes "$type" first on every object and turns every
//   list into {"$type": <list type name>, "$values": [...]}; a map becomes an object with
//   "$type" first, then one member per entry. TypeNames::Auto writes "$type" only where
//   an object's class differs from the declared one and keeps lists as arrays and maps
//   as plain objects. Reading accepts both forms; a "$type" that is present must match
//   the declared type (for lists and maps: the same type name).
// - Type names of value kinds come from TypeName<T> (Values.h): "Boolean", "Int32",
//   "Int64", "Single", "Double", "String", "Vector2", "Vector3", "Vector4", "Quaternion",
//   "Color", "List[[E]]", "Dictionary[[K],[V]]", "Optional[[T]]", and for a map written as
//   pairs "List[[KeyValuePair[[K],[V]]]]";
//   every class name comes from the TypeRegistry.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/Trackable.h"
#include "engine/serialization/Json.h"
#include "engine/serialization/OrderedMap.h"
#include "engine/serialization/TypeRegistry.h"

namespace engine {

class Archive;

// The declared target type of a Ref field, as a resolver sees it.
struct RefType {
  const std::type_info* type;
  bool (*matches)(const Trackable&);  // the candidate is of the declared type

  template <class T>
  static RefType Of() {
    return {&typeid(T), [](const Trackable& t) { return dynamic_cast<const T*>(&t) != nullptr; }};
  }
  std::string Name() const { return TypeRegistry::DisplayName(*type); }
};

// Hooks of the surrounding document: data files resolve references to objects of the
// same file and to assets by key; saves have none.
struct SerializeContext {
  TypeNames typeNames = TypeNames::Auto;
  std::string file;  // named in error messages
  bool rejectUnknownMembers = true;
  // Reading a non-null Ref field (e.g. {"$ref": 3} or {"$asset": "key"}): the target or
  // nullptr; may call at.Fail. Empty: refs read as empty.
  std::function<Trackable*(const Json& value, const RefType& declared, Archive& at)> resolveRef;
  // Writing a non-empty Ref field. Empty: refs are written as null.
  std::function<Json(const Trackable& target, Archive& at)> writeRef;
  // Reading an asset key (AssetReference): whether it names a data file. Empty: keys
  // are not checked.
  std::function<bool(const std::string& key)> assetExists;
  // Reading {"$asset": "key"} in an owned polymorphic slot (shared_ptr): a shared
  // owner of the data asset itself; may call at.Fail. Empty: such an entry fails.
  std::function<std::shared_ptr<Trackable>(const std::string& key, Archive& at)> resolveAsset;
};

// At most `limit` characters of outside input, for messages ("..." marks a cut).
std::string QuoteShort(std::string_view text, std::size_t limit = 80);

// Conversion of one C++ type to and from JSON:
//     static void Write(Json& out, const T& value, Archive& at);
//     static void Read(const Json& in, T& value, Archive& at);
// where `at` is the archive positioned at that value. Specialised in Values.h for the
// value kinds of the system and every class with a Serialize method.
template <class T, class Enable = void>
struct JsonValue;

class Archive {
 public:
  // Root archives. A reader never changes its node. `pathPrefix` starts every field
  // path (e.g. "objects[0].components[1]").
  static Archive Reader(const Json& node, SerializeContext& context, std::string pathPrefix = {});
  static Archive Writer(Json& node, SerializeContext& context, std::string pathPrefix = {});
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  bool IsReading() const { return reading_; }
  bool IsWriting() const { return !reading_; }
  const Json& Node() const { return *node_; }
  Json& Node() { return *node_; }  // for writing
  SerializeContext& Context() const { return *context_; }
  TypeNames Names() const { return context_->typeNames; }

  template <class T>
  void Field(std::string_view name, T& value) {
    if (reading_) {
      if (const Json* member = Member(name)) {
        Archive at = Child(*member, name);
        JsonValue<T>::Read(*member, value, at);
      }
    } else {
      Json& slot = AddMember(name);
      Archive at = Child(slot, name);
      JsonValue<T>::Write(slot, value, at);
    }
  }

  // A field with a converter of its own:
  //     read(const Json&, T&, Archive& at)   write(const T&, Archive& at) -> Json
  template <class T, class Read, class Write>
  void Field(std::string_view name, T& value, Read&& read, Write&& write) {
    if (reading_) {
      if (const Json* member = Member(name)) {
        Archive at = Child(*member, name);
        read(*member, value, at);
      }
    } else {
      Json& slot = AddMember(name);
      Archive at = Child(slot, name);
      slot = write(static_cast<const T&>(value), at);
    }
  }

  // Reading: the member `name` of this object node, or null; it counts as read.
  const Json* Member(std::string_view name);
  // Reading: fails on the first member of this object node that no Field or Member
  // asked for, other than "$..." members and `alsoKnown`.
  void RejectUnknownMembers(std::initializer_list<std::string_view> alsoKnown = {}) const;

  // Nested archives over a member or an element of this node, with the same mode and
  // context. They refer to this archive for their path: they must not outlive it.
  Archive Child(Json& node, std::string_view name) const;
  Archive Child(const Json& node, std::string_view name) const;  // readers only
  Archive Element(Json& node, std::size_t index) const;
  Archive Element(const Json& node, std::size_t index) const;  // readers only

  // The field path from the root, e.g. "objects[0].components[1]._items[2]".
  std::string Path() const;
  // Throws SerializationError("<file>: <path>: <message>").
  [[noreturn]] void Fail(std::string_view message) const;

 private:
  static constexpr std::size_t kNoIndex = static_cast<std::size_t>(-1);
  Archive(Json* node, bool reading, SerializeContext* context, const Archive* parent, std::string_view name,
          std::size_t index, std::string prefix = {})
      : node_(node),
        reading_(reading),
        context_(context),
        parent_(parent),
        name_(name),
        index_(index),
        prefix_(std::move(prefix)) {}
  Json& AddMember(std::string_view name);
  Json* Writable(const Json& node) const;

  Json* node_;
  bool reading_;
  SerializeContext* context_;
  const Archive* parent_;
  std::string_view name_;
  std::size_t index_;
  std::string prefix_;
  // Which members of the node were read, by position (first 64, then the rest).
  std::uint64_t seen_ = 0;
  std::vector<bool> seenMore_;
};

}  // namespace engine

#include "engine/serialization/Values.h"  // IWYU pragma: export
