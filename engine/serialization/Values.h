#pragma once
// The JSON forms of the value kinds (included by Archive.h; include that instead).
//
//   bool, integers, enums (as their integer)   true, 7
//   float, double                              numbers; a float reads back exactly
//   std::string                                "text"
//   Vector2/3/4, Quaternion, Color             [x,y], [x,y,z], [x,y,z,w], [x,y,z,w], [r,g,b,a]
//   std::optional<T>                           null when empty
//   std::vector<T>                             [...]
//   std::map / OrderedMap, string or int keys  {"key": value, ...} (int keys as decimal text)
//   OrderedMap with other keys                 [{"Key": k, "Value": v}, ...] (see WritePairList)
//   shared_ptr / unique_ptr<Trackable class>   {"$type"?, fields...} or null; a shared_ptr
//                                              to a data asset loaded by key: {"$asset": key}
//   Ref<T>                                     whatever the context's ref hooks make; else null
//   any class with Serialize(Archive&)         {fields...}
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// ---------------------------------------------------------------- type names

// The type-name text of T in "$type" members. Classes: their registered name.
template <class T, class Enable = void>
struct TypeName {
  static std::string Get() { return TypeRegistry::NameOf(typeid(T)); }
};

#define ENGINE_VALUE_TYPE_NAME(type, text) \
  template <>                              \
  struct TypeName<type> {                  \
    static std::string Get() { return text; } \
  };
ENGINE_VALUE_TYPE_NAME(bool, "Boolean")
ENGINE_VALUE_TYPE_NAME(int, "Int32")
ENGINE_VALUE_TYPE_NAME(std::int64_t, "Int64")
ENGINE_VALUE_TYPE_NAME(float, "Single")
ENGINE_VALUE_TYPE_NAME(double, "Double")
ENGINE_VALUE_TYPE_NAME(std::string, "String")
ENGINE_VALUE_TYPE_NAME(Vector2, "Vector2")
ENGINE_VALUE_TYPE_NAME(Vector3, "Vector3")
ENGINE_VALUE_TYPE_NAME(Vector4, "Vector4")
ENGINE_VALUE_TYPE_NAME(Quaternion, "Quaternion")
ENGINE_VALUE_TYPE_NAME(Color, "Color")
#undef ENGINE_VALUE_TYPE_NAME

namespace detail {
inline std::string GenericName(std::string_view generic, std::initializer_list<std::string> arguments) {
  std::string out(generic);
  out += '[';
  bool first = true;
  for (const std::string& a : arguments) {
    if (!first) out += ',';
    first = false;
    out += '[';
    out += a;
    out += ']';
  }
  out += ']';
  return out;
}
}  // namespace detail

// Enums: their registered name if any, else their integer's.
template <class T>
  requires std::is_enum_v<T>
struct TypeName<T, void> {
  static std::string Get() {
    if (const TypeEntry* e = TypeRegistry::Find(typeid(T))) return e->name;
    return TypeName<std::underlying_type_t<T>>::Get();
  }
};
template <class T>
struct TypeName<std::vector<T>> {
  static std::string Get() { return detail::GenericName("List", {TypeName<T>::Get()}); }
};
template <class T>
struct TypeName<std::optional<T>> {
  static std::string Get() { return detail::GenericName("Optional", {TypeName<T>::Get()}); }
};
template <class K, class V, class C>
struct TypeName<std::map<K, V, C>> {
  static std::string Get() { return detail::GenericName("Dictionary", {TypeName<K>::Get(), TypeName<V>::Get()}); }
};
template <class K, class V, class E>
struct TypeName<OrderedMap<K, V, E>> {
  static std::string Get() { return detail::GenericName("Dictionary", {TypeName<K>::Get(), TypeName<V>::Get()}); }
};
template <class T>
struct TypeName<std::shared_ptr<T>> : TypeName<T> {};
template <class T>
struct TypeName<std::unique_ptr<T>> : TypeName<T> {};
template <class T>
struct TypeName<Ref<T>> : TypeName<T> {};

// The entries of a map written as a list of pairs, and that list.
template <class K, class V>
std::string PairTypeName() {
  return detail::GenericName("KeyValuePair", {TypeName<K>::Get(), TypeName<V>::Get()});
}
template <class M>
std::string PairListTypeName() {
  return detail::GenericName("List", {PairTypeName<typename M::key_type, typename M::mapped_type>()});
}

// ---------------------------------------------------------------- helpers

namespace detail {

template <class T>
concept Serializable = requires(T& t, Archive& a) { t.Serialize(a); };

template <class T>
concept TextKey = std::is_same_v<T, std::string> || (std::is_integral_v<T> && !std::is_same_v<T, bool>);

void ExpectObject(const Json& in, Archive& at);
// A "$type" member, when present, must name exactly `type`.
void CheckTypeMember(const Json& in, const std::type_info& type, Archive& at);
// A "$type" member, when present, must be exactly `expected()` (lists and maps).
void CheckGenericTypeMember(const Json& in, std::string (*expected)(), Archive& at);
// The elements of a list in either form.
const Json& ListValues(const Json& in, std::string (*expected)(), Archive& at);
// Writes the "$type" of a value of the given dynamic class.
void WriteTypeMember(Json& out, const std::type_info& type, Archive& at);
Json FloatToJson(float value, Archive& at);
float FloatFromJson(const Json& in, Archive& at);
double DoubleFromJson(const Json& in, Archive& at);
void ReadFloats(const Json& in, float* out, std::size_t count, Archive& at);
Json WriteFloats(const float* values, std::size_t count, Archive& at);
std::unique_ptr<Trackable> CreateNamed(const Json& typeMember, bool (*isDeclared)(Trackable*),
                                       const std::type_info& declared, Archive& at);
// The same, made by the class's shared factory.
std::shared_ptr<Trackable> CreateNamedShared(const Json& typeMember, bool (*isDeclared)(Trackable*),
                                             const std::type_info& declared, Archive& at);
// The key of a data asset loaded from a file, or null (anything else, or made in code).
const std::string* SharedAssetKey(const Trackable& value);
// The key of an {"$asset": key} entry, or null when `in` is not one.
const Json* AssetEntryKey(const Json& in);
// The shared data asset an {"$asset": key} entry names, through the context's hook.
std::shared_ptr<Trackable> ReadSharedAsset(const Json& key, Archive& at);

template <class T>
void WriteObject(Json& out, const T& value, Archive& at, bool withType) {
  out = Json::object();
  if (withType) WriteTypeMember(out, typeid(value), at);
  const_cast<T&>(value).Serialize(at);
}

template <class T>
void ReadObject(const Json& in, T& value, Archive& at) {
  ExpectObject(in, at);
  CheckTypeMember(in, typeid(value), at);
  value.Serialize(at);
  if (at.Context().rejectUnknownMembers) at.RejectUnknownMembers();
}

template <class K>
std::string KeyText(const K& key) {
  if constexpr (std::is_same_v<K, std::string>)
    return key;
  else
    return std::to_string(key);
}

template <class K>
K ParseKey(const std::string& text, Archive& at) {
  if constexpr (std::is_same_v<K, std::string>) {
    return text;
  } else {
    K key{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), key);
    if (error != std::errc() || end != text.data() + text.size()) at.Fail("expected an integer key");
    return key;
  }
}

// Map with text keys as a JSON object.
template <class M>
void WriteKeyedObject(Json& out, const M& map, Archive& at) {
  out = Json::object();
  if (at.Names() == TypeNames::All) out["$type"] = TypeName<M>::Get();
  for (const auto& [key, value] : map) {
    std::string text = KeyText(key);
    Json& slot = out[text];
    Archive entry = at.Child(slot, text);
    JsonValue<typename M::mapped_type>::Write(slot, value, entry);
  }
}

template <class M>
void ReadKeyedObject(const Json& in, M& map, Archive& at) {
  using K = typename M::key_type;
  using V = typename M::mapped_type;
  ExpectObject(in, at);
  CheckGenericTypeMember(in, &TypeName<M>::Get, at);
  M result;
  for (auto it = in.begin(); it != in.end(); ++it) {
    if (it.key() == "$type") continue;
    Archive entry = at.Child(it.value(), it.key());
    K key = ParseKey<K>(it.key(), entry);
    V value{};
    JsonValue<V>::Read(it.value(), value, entry);
    if (!result.emplace(std::move(key), std::move(value)).second) entry.Fail("duplicate key");
  }
  map = std::move(result);
}

}  // namespace detail

// A map written as [{"Key": k, "Value": v}, ...] in map order; under TypeNames::All the
// list is {"$type": "List[[KeyValuePair[[K],[V]]]]", "$values": [...]} and the pairs hold
// only "Key" and "Value". Reading replaces the map and fails when a key occurs twice.
// For Archive::Field(name, map, ReadPairList{}, WritePairList{}).
struct WritePairList {
  template <class M>
  Json operator()(const M& map, Archive& at) const {
    using K = typename M::key_type;
    using V = typename M::mapped_type;
    bool all = at.Names() == TypeNames::All;
    Json out = all ? Json{{"$type", PairListTypeName<M>()}, {"$values", Json::array()}} : Json::array();
    Json& list = all ? out["$values"] : out;
    std::size_t i = 0;
    for (const auto& [key, value] : map) {
      Json& element = list.emplace_back(Json::object());
      Archive pair = at.Element(element, i++);
      Json& k = element["Key"];
      Archive keyAt = pair.Child(k, "Key");
      JsonValue<K>::Write(k, key, keyAt);
      Json& v = element["Value"];
      Archive valueAt = pair.Child(v, "Value");
      JsonValue<V>::Write(v, value, valueAt);
    }
    return out;
  }
};

struct ReadPairList {
  template <class M>
  void operator()(const Json& in, M& map, Archive& at) const {
    using K = typename M::key_type;
    using V = typename M::mapped_type;
    const Json& list = detail::ListValues(in, &PairListTypeName<M>, at);
    M result;
    for (std::size_t i = 0; i < list.size(); ++i) {
      Archive pair = at.Element(list[i], i);
      detail::ExpectObject(list[i], pair);
      const Json* k = pair.Member("Key");
      if (!k) pair.Fail("missing Key");
      Archive keyAt = pair.Child(*k, "Key");
      K key{};
      JsonValue<K>::Read(*k, key, keyAt);
      V value{};
      if (const Json* v = pair.Member("Value")) {
        Archive valueAt = pair.Child(*v, "Value");
        JsonValue<V>::Read(*v, value, valueAt);
      }
      if (at.Context().rejectUnknownMembers) pair.RejectUnknownMembers();
      if (!result.emplace(std::move(key), std::move(value)).second) keyAt.Fail("duplicate key");
    }
    map = std::move(result);
  }
};

// ---------------------------------------------------------------- scalars

template <>
struct JsonValue<bool> {
  static void Write(Json& out, const bool& v, Archive&) { out = v; }
  static void Read(const Json& in, bool& v, Archive& at) {
    if (!in.is_boolean()) at.Fail("expected true or false");
    v = in.get<bool>();
  }
};

template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct JsonValue<T, void> {
  static void Write(Json& out, const T& v, Archive&) { out = v; }
  static void Read(const Json& in, T& v, Archive& at) {
    if (in.is_number_unsigned()) {
      auto u = in.get<std::uint64_t>();
      if (!std::in_range<T>(u)) at.Fail("number out of range");
      v = static_cast<T>(u);
    } else if (in.is_number_integer()) {
      auto s = in.get<std::int64_t>();
      if (!std::in_range<T>(s)) at.Fail("number out of range");
      v = static_cast<T>(s);
    } else {
      at.Fail("expected an integer");
    }
  }
};

template <class T>
  requires std::is_enum_v<T>
struct JsonValue<T, void> {
  using U = std::underlying_type_t<T>;
  static void Write(Json& out, const T& v, Archive&) { out = static_cast<U>(v); }
  static void Read(const Json& in, T& v, Archive& at) {
    U raw{};
    JsonValue<U>::Read(in, raw, at);
    v = static_cast<T>(raw);
  }
};

template <>
struct JsonValue<float> {
  static void Write(Json& out, const float& v, Archive& at) { out = detail::FloatToJson(v, at); }
  static void Read(const Json& in, float& v, Archive& at) { v = detail::FloatFromJson(in, at); }
};

template <>
struct JsonValue<double> {
  static void Write(Json& out, const double& v, Archive& at) {
    if (!std::isfinite(v)) at.Fail("cannot write a number that is not finite");
    out = v;
  }
  static void Read(const Json& in, double& v, Archive& at) { v = detail::DoubleFromJson(in, at); }
};

template <>
struct JsonValue<std::string> {
  static void Write(Json& out, const std::string& v, Archive&) { out = v; }
  static void Read(const Json& in, std::string& v, Archive& at) {
    if (!in.is_string()) at.Fail("expected a string");
    v = in.get_ref<const std::string&>();
  }
};

// ---------------------------------------------------------------- maths

template <glm::length_t N>
struct JsonValue<glm::vec<N, float, glm::defaultp>> {
  using V = glm::vec<N, float, glm::defaultp>;
  static void Write(Json& out, const V& v, Archive& at) {
    float f[N];
    for (glm::length_t i = 0; i < N; ++i) f[i] = v[i];
    out = detail::WriteFloats(f, N, at);
  }
  static void Read(const Json& in, V& v, Archive& at) {
    float f[N];
    detail::ReadFloats(in, f, N, at);
    for (glm::length_t i = 0; i < N; ++i) v[i] = f[i];
  }
};

template <>
struct JsonValue<Quaternion> {
  static void Write(Json& out, const Quaternion& q, Archive& at) {
    float f[4] = {q.x, q.y, q.z, q.w};
    out = detail::WriteFloats(f, 4, at);
  }
  static void Read(const Json& in, Quaternion& q, Archive& at) {
    float f[4];
    detail::ReadFloats(in, f, 4, at);
    q = math::Quat(f[0], f[1], f[2], f[3]);
  }
};

template <>
struct JsonValue<Color> {
  static void Write(Json& out, const Color& c, Archive& at) {
    float f[4] = {c.r, c.g, c.b, c.a};
    out = detail::WriteFloats(f, 4, at);
  }
  static void Read(const Json& in, Color& c, Archive& at) {
    float f[4];
    detail::ReadFloats(in, f, 4, at);
    c = Color{f[0], f[1], f[2], f[3]};
  }
};

// ---------------------------------------------------------------- containers

template <class T>
struct JsonValue<std::optional<T>> {
  static void Write(Json& out, const std::optional<T>& v, Archive& at) {
    if (v)
      JsonValue<T>::Write(out, *v, at);
    else
      out = nullptr;
  }
  static void Read(const Json& in, std::optional<T>& v, Archive& at) {
    if (in.is_null()) {
      v.reset();
      return;
    }
    T value{};
    JsonValue<T>::Read(in, value, at);
    v = std::move(value);
  }
};

template <class T>
struct JsonValue<std::vector<T>> {
  static void Write(Json& out, const std::vector<T>& v, Archive& at) {
    bool all = at.Names() == TypeNames::All;
    out = all ? Json{{"$type", TypeName<std::vector<T>>::Get()}, {"$values", Json::array()}} : Json::array();
    Json& list = all ? out["$values"] : out;
    std::size_t i = 0;
    for (const auto& item : v) {
      Json& slot = list.emplace_back();
      Archive element = at.Element(slot, i++);
      JsonValue<T>::Write(slot, item, element);
    }
  }
  static void Read(const Json& in, std::vector<T>& v, Archive& at) {
    const Json& list = detail::ListValues(in, &TypeName<std::vector<T>>::Get, at);
    std::vector<T> result;
    result.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
      Archive element = at.Element(list[i], i);
      T item{};
      JsonValue<T>::Read(list[i], item, element);
      result.push_back(std::move(item));
    }
    v = std::move(result);
  }
};

template <class K, class V, class C>
  requires detail::TextKey<K>
struct JsonValue<std::map<K, V, C>> {
  static void Write(Json& out, const std::map<K, V, C>& m, Archive& at) { detail::WriteKeyedObject(out, m, at); }
  static void Read(const Json& in, std::map<K, V, C>& m, Archive& at) { detail::ReadKeyedObject(in, m, at); }
};

template <class K, class V, class E>
struct JsonValue<OrderedMap<K, V, E>> {
  static void Write(Json& out, const OrderedMap<K, V, E>& m, Archive& at) {
    if constexpr (detail::TextKey<K>)
      detail::WriteKeyedObject(out, m, at);
    else
      out = WritePairList{}(m, at);
  }
  static void Read(const Json& in, OrderedMap<K, V, E>& m, Archive& at) {
    if constexpr (detail::TextKey<K>)
      detail::ReadKeyedObject(in, m, at);
    else
      ReadPairList{}(in, m, at);
  }
};

// ---------------------------------------------------------------- objects

// Polymorphic owned objects. A shared_ptr slot may also hold a data asset shared with
// its store (an option listed by several owners): it is read from and written as
// {"$asset": key}, so every holder has the one asset.
template <class T, class P>
struct PolymorphicJsonValue {
  static_assert(std::is_base_of_v<Trackable, T>, "owned polymorphic fields must hold Trackable classes");
  static constexpr bool kShared = std::is_same_v<P, std::shared_ptr<T>>;
  static void Write(Json& out, const P& p, Archive& at) {
    if (!p) {
      out = nullptr;
      return;
    }
    if constexpr (kShared) {
      if (const std::string* key = detail::SharedAssetKey(*p)) {
        out = Json{{"$asset", *key}};
        return;
      }
    }
    bool withType = at.Names() == TypeNames::All || typeid(*p) != typeid(T);
    detail::WriteObject(out, *p, at, withType);
  }
  static void Read(const Json& in, P& p, Archive& at) {
    if (in.is_null()) {
      p.reset();
      return;
    }
    if (const Json* key = detail::AssetEntryKey(in)) {
      if constexpr (kShared) {
        std::shared_ptr<Trackable> asset = detail::ReadSharedAsset(*key, at);
        T* typed = dynamic_cast<T*>(asset.get());
        if (!typed) {
          const Trackable& found = *asset;
          at.Fail("asset '" + key->get<std::string>() + "' is a " + TypeRegistry::DisplayName(typeid(found)) +
                  ", not a " + TypeRegistry::DisplayName(typeid(T)));
        }
        p = std::shared_ptr<T>(asset, typed);
        return;
      } else {
        at.Fail("a data asset cannot be owned by this field");
      }
    }
    detail::ExpectObject(in, at);
    std::unique_ptr<T> made;
    auto type = in.find("$type");
    if (type != in.end()) {
      auto isDeclared = [](Trackable* t) { return dynamic_cast<T*>(t) != nullptr; };
      made.reset(dynamic_cast<T*>(detail::CreateNamed(*type, isDeclared, typeid(T), at).release()));
    } else if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
      made = std::make_unique<T>();
    } else {
      at.Fail("missing \"$type\" for " + TypeRegistry::DisplayName(typeid(T)));
    }
    detail::ReadObject(in, *made, at);
    p = std::move(made);
  }
};
template <class T>
struct JsonValue<std::shared_ptr<T>> : PolymorphicJsonValue<T, std::shared_ptr<T>> {};
template <class T>
struct JsonValue<std::unique_ptr<T>> : PolymorphicJsonValue<T, std::unique_ptr<T>> {};

template <class T>
struct JsonValue<Ref<T>> {
  static void Write(Json& out, const Ref<T>& r, Archive& at) {
    T* target = r.Get();
    if (!target || !at.Context().writeRef)
      out = nullptr;
    else
      out = at.Context().writeRef(static_cast<const Trackable&>(*target), at);
  }
  static void Read(const Json& in, Ref<T>& r, Archive& at) {
    if (in.is_null() || !at.Context().resolveRef) {
      r.Reset();
      return;
    }
    Trackable* target = at.Context().resolveRef(in, RefType::Of<T>(), at);
    if (!target) {
      r.Reset();
      return;
    }
    T* typed = dynamic_cast<T*>(target);
    if (!typed)
      at.Fail("the referenced " + TypeRegistry::DisplayName(typeid(*target)) + " is not a " +
              TypeRegistry::DisplayName(typeid(T)));
    r = Ref<T>(typed);
  }
};

// Any class with Serialize, held by value: a nested object.
template <class T>
  requires detail::Serializable<T>
struct JsonValue<T, void> {
  static void Write(Json& out, const T& v, Archive& at) {
    detail::WriteObject(out, v, at, at.Names() == TypeNames::All);
  }
  static void Read(const Json& in, T& v, Archive& at) { detail::ReadObject(in, v, at); }
};

// ---------------------------------------------------------------- documents

// Compact JSON text (no indentation, members in order). Throws SerializationError on
// strings that are not UTF-8.
std::string DumpJson(const Json& json);
// Throws SerializationError("<file>: malformed JSON: ...") for any text the JSON
// library refuses (numbers beyond the double range too), and for arrays and objects
// nested deeper than `maxDepth`.
Json ParseJson(std::string_view text, std::string_view file = {}, int maxDepth = kMaxJsonDepth);

template <class T>
Json ToJson(const T& value, SerializeContext& context) {
  Json out;
  Archive at = Archive::Writer(out, context);
  JsonValue<T>::Write(out, value, at);
  return out;
}
template <class T>
Json ToJson(const T& value, TypeNames names = TypeNames::Auto) {
  SerializeContext context;
  context.typeNames = names;
  return ToJson(value, context);
}
template <class T>
std::string ToJsonText(const T& value, TypeNames names = TypeNames::Auto) {
  return DumpJson(ToJson(value, names));
}

// Reading accepts both type-name roles; `names` is kept in the context for converters.
template <class T>
T FromJson(const Json& json, SerializeContext& context) {
  T value{};
  Archive at = Archive::Reader(json, context);
  JsonValue<T>::Read(json, value, at);
  return value;
}
template <class T>
T FromJson(const Json& json, TypeNames names = TypeNames::Auto, std::string file = {}) {
  SerializeContext context;
  context.typeNames = names;
  context.file = std::move(file);
  return FromJson<T>(json, context);
}
template <class T>
T FromJson(std::string_view text, TypeNames names = TypeNames::Auto, std::string file = {}) {
  Json json = ParseJson(text, file);
  return FromJson<T>(json, names, std::move(file));
}
template <class T>
T FromJson(const char* text, TypeNames names = TypeNames::Auto, std::string file = {}) {
  return FromJson<T>(std::string_view(text), names, std::move(file));
}
template <class T>
T FromJson(const std::string& text, TypeNames names = TypeNames::Auto, std::string file = {}) {
  return FromJson<T>(std::string_view(text), names, std::move(file));
}

// Fills an existing object's fields from `json` (an object of its fields).
template <class T>
void ReadInto(T& object, const Json& json, SerializeContext& context) {
  Archive at = Archive::Reader(json, context);
  detail::ReadObject(json, object, at);
}

}  // namespace engine
