/*
 * Converts between JSON text, JSON nodes and plain values. Text goes through ParseJson, whose
 * builder receives parser events and grows the tree; the detail helpers then check the nodes and
 * turn them into values. Writing goes the other way and ends in DumpJson. The helpers fail through
 * the Archive they are given, so a message can name the field, and library exceptions from parsing
 * or dumping are turned into SerializationError.
 */
#include <charconv>
#include <cmath>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/scene/Object.h"
#include "engine/serialization/Archive.h"

namespace engine {
namespace detail {

void ExpectObject(const Json& in, Archive& at) {
  if (!in.is_object()) at.Fail("expected an object");
}

// "$type" is optional here, but when present it must name exactly this class: a derived class is
// refused, while CreateNamed accepts one.
void CheckTypeMember(const Json& in, const std::type_info& type, Archive& at) {
  auto it = in.find("$type");
  if (it == in.end()) return;
  if (!it->is_string()) at.Child(*it, "$type").Fail("expected a type name");
  const std::string& name = it->get_ref<const std::string&>();
  const TypeEntry* entry = TypeRegistry::Find(name);
  if (!entry) at.Fail("unknown type '" + QuoteShort(name) + "'");
  if (*entry->type != type) at.Fail("type '" + QuoteShort(name) + "' is not a " + TypeRegistry::DisplayName(type));
}

void CheckGenericTypeMember(const Json& in, std::string (*expected)(), Archive& at) {
  auto it = in.find("$type");
  if (it == in.end()) return;
  if (!it->is_string()) at.Child(*it, "$type").Fail("expected a type name");
  // The expected name is built only when there is a "$type" to compare with. The comparison is on
  // the whole text, without the registry.
  std::string want = expected();
  if (it->get_ref<const std::string&>() != want)
    at.Fail("type '" + QuoteShort(it->get_ref<const std::string&>()) + "' is not a " + want);
}

// Accepts a bare array or an object such as {"$type": "...", "$values": [1, 2]}. The result refers
// into `in`, so it is valid only as long as that node is.
const Json& ListValues(const Json& in, std::string (*expected)(), Archive& at) {
  if (in.is_array()) return in;
  if (in.is_object()) {
    CheckGenericTypeMember(in, expected, at);
    auto values = in.find("$values");
    if (values != in.end() && values->is_array()) return *values;
  }
  at.Fail("expected an array");
}

void WriteTypeMember(Json& out, const std::type_info& type, Archive& at) {
  const TypeEntry* entry = TypeRegistry::Find(type);
  if (!entry) at.Fail("type " + TypeRegistry::DisplayName(type) + " has no registered name");
  // Json keeps insertion order, so this must come before the fields are written if "$type" is to
  // be the first member.
  out["$type"] = entry->name;
}

Json FloatToJson(float value, Archive& at) {
  // JSON has no NaN or infinity, and the library would dump either one as null.
  if (!std::isfinite(value)) at.Fail("cannot write a number that is not finite");
  // The shortest decimal that reads back as this float, kept only when it also does
  // so through a double (the JSON number); otherwise the exact value.
  char text[32];
  // For 0.1f the text is "0.1", which reads as the double 0.1 and casts back to the same float, so
  // 0.1 is written instead of 0.10000000149011612. The text has no terminator, so written.ptr
  // marks its end.
  auto written = std::to_chars(text, text + sizeof text, value);
  double shortest = 0;
  std::from_chars(text, written.ptr, shortest);
  return static_cast<float>(shortest) == value ? shortest : static_cast<double>(value);
}

double DoubleFromJson(const Json& in, Archive& at) {
  if (!in.is_number()) at.Fail("expected a number");
  return in.get<double>();
}

// The limit lies halfway between the largest float and 2^128. 3.4028235e38 is slightly above the
// largest float but rounds down to it and is accepted; 3.5e38 is refused. Tiny values such as
// 1e-60 become zero without an error.
float FloatFromJson(const Json& in, Archive& at) {
  double d = DoubleFromJson(in, at);
  // From here on a double rounds to infinity as a float.
  if (std::fabs(d) >= 0x1.ffffffp+127) at.Fail("number out of range");
  return static_cast<float>(d);
}

void ReadFloats(const Json& in, float* out, std::size_t count, Archive& at) {
  if (!in.is_array() || in.size() != count) at.Fail("expected an array of " + std::to_string(count) + " numbers");
  for (std::size_t i = 0; i < count; ++i) {
    // A separate archive for each element puts its index in the error path. Elements before a bad
    // one have already been stored in out.
    Archive element = at.Element(in[i], i);
    out[i] = FloatFromJson(in[i], element);
  }
}

Json WriteFloats(const float* values, std::size_t count, Archive& at) {
  Json out = Json::array();
  for (std::size_t i = 0; i < count; ++i) out.push_back(FloatToJson(values[i], at));
  return out;
}

std::unique_ptr<Trackable> CreateNamed(const Json& typeMember, bool (*isDeclared)(Trackable*),
                                       const std::type_info& declared, Archive& at) {
  if (!typeMember.is_string()) at.Child(typeMember, "$type").Fail("expected a type name");
  std::string error;
  auto made = TypeRegistry::CreateOrExplain(typeMember.get_ref<const std::string&>(), isDeclared, declared, error);
  // The registry's refusal text gains the field path here, so callers never get a null pointer.
  if (!made) at.Fail(error);
  return made;
}

std::shared_ptr<Trackable> CreateNamedShared(const Json& typeMember, bool (*isDeclared)(Trackable*),
                                             const std::type_info& declared, Archive& at) {
  if (!typeMember.is_string()) at.Child(typeMember, "$type").Fail("expected a type name");
  std::string error;
  auto made = TypeRegistry::CreateSharedOrExplain(typeMember.get_ref<const std::string&>(), isDeclared, declared, error);
  if (!made) at.Fail(error);
  return made;
}

// Null means the value is not a ScriptableObject or has an empty key, so there is no key to write
// as a reference.
const std::string* SharedAssetKey(const Trackable& value) {
  auto* asset = dynamic_cast<const ScriptableObject*>(&value);
  if (!asset || asset->AssetKey().empty()) return nullptr;
  return &asset->AssetKey();
}

const Json* AssetEntryKey(const Json& in) {
  // "$asset" must be the only member: {"$asset": "a", "x": 1} is not taken as a reference. The
  // key's own type is checked later, in ReadSharedAsset.
  if (!in.is_object() || in.size() != 1) return nullptr;
  auto it = in.find("$asset");
  return it == in.end() ? nullptr : &*it;
}

std::shared_ptr<Trackable> ReadSharedAsset(const Json& key, Archive& at) {
  Archive keyAt = at.Child(key, "$asset");
  std::string text;
  JsonValue<std::string>::Read(key, text, keyAt);
  // The resolver is optional in the context, so it is tested before the call. A null result from
  // it is a separate failure, reported below.
  if (!at.Context().resolveAsset) at.Fail("asset '" + text + "' cannot be read here: only data files name assets");
  std::shared_ptr<Trackable> asset = at.Context().resolveAsset(text, at);
  if (!asset) at.Fail("asset '" + text + "' is not a data asset");
  return asset;
}

}  // namespace detail

std::string DumpJson(const Json& json) {
  try {
    // dump throws when a string is not valid UTF-8.
    return json.dump();
  } catch (const Json::exception& e) {
    throw SerializationError(std::string("cannot write JSON: ") + e.what());
  }
}

namespace {

// Builds the document as the library's own reader does (a member given twice keeps its
// first place and takes the last value), with two differences: members are found
// through a hash index in large objects, so reading stays linear in the text, and
// nesting deeper than the limit is refused.
class DocumentBuilder {
 public:
  using Object = Json::object_t;
  using Members = Object::Container;

  DocumentBuilder(int maxDepth, std::string where) : maxDepth_(maxDepth), where_(std::move(where)) {}

  Json& Root() { return root_; }

  bool null() { return Put(nullptr); }
  bool boolean(bool value) { return Put(value); }
  bool number_integer(Json::number_integer_t value) { return Put(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return Put(value); }
  bool number_float(Json::number_float_t value, const Json::string_t&) { return Put(value); }
  bool string(Json::string_t& value) { return Put(std::move(value)); }
  bool binary(Json::binary_t& value) { return Put(Json::binary(std::move(value))); }
  bool start_object(std::size_t) { return Open(Json::object()); }
  bool start_array(std::size_t) { return Open(Json::array()); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  // Chooses where the next value goes. In {"a":1,"b":2,"a":3} the second "a" points slot_ back at
  // the first member, giving a=3, b=2. Up to 16 members are scanned in order; the next key after
  // that builds the index.
  bool key(Json::string_t& key) {
    Frame& frame = open_.back();
    Members& members = *frame.node->get_ptr<Object*>();
    auto found = frame.index.end();
    if (!frame.index.empty()) {
      found = frame.index.find(key);
    } else if (members.size() < kIndexFrom) {
      for (std::size_t i = 0; i < members.size(); ++i)
        if (members[i].first == key) {
          slot_ = &members[i].second;
          return true;
        }
    } else {
      for (std::size_t i = 0; i < members.size(); ++i) frame.index.emplace(members[i].first, i);
      found = frame.index.find(key);
    }
    if (found != frame.index.end()) {
      slot_ = &members[found->second].second;
      return true;
    }
    // The position is recorded before the append, while size() still equals the new member's
    // index. Positions are stored because growth of the vector moves the members.
    if (!frame.index.empty()) frame.index.emplace(key, members.size());
    members.emplace_back(std::move(key), nullptr);
    slot_ = &members.back().second;
    return true;
  }
  // Throwing here, with every other handler returning true or throwing, is why ParseJson can
  // ignore the result of sax_parse.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    throw SerializationError(where_ + "malformed JSON: " + e.what());
  }

 private:
  static constexpr std::size_t kIndexFrom = 16;
  struct Frame {
    Json* node;
    std::unordered_map<std::string, std::size_t> index;  // made once an object grows large
  };

  // Where the next value goes: the root, the pending member, or the end of an array.
  Json& Slot() {
    if (open_.empty()) return root_;
    Json& parent = *open_.back().node;
    if (parent.is_array()) {
      // Each call appends a new null element to an open array, so Slot must be called exactly once
      // per value.
      parent.get_ptr<Json::array_t*>()->emplace_back();
      return parent.get_ptr<Json::array_t*>()->back();
    }
    return *slot_;
  }
  template <class V>
  bool Put(V&& value) {
    Slot() = Json(std::forward<V>(value));
    return true;
  }
  bool Open(Json&& empty) {
    // open_ counts the containers around the new one. With a limit of 2, [[1]] is accepted and the
    // third bracket of [[[1]]] is refused before anything is added.
    if (static_cast<int>(open_.size()) >= maxDepth_)
      throw SerializationError(where_ + "nested deeper than " + std::to_string(maxDepth_) + " levels");
    Json& slot = Slot();
    slot = std::move(empty);
    // Stable: a container gets no new element while a child of it is open.
    open_.push_back({&slot, {}});
    return true;
  }
  bool Close() {
    // slot_ may still point into the closed container, but an enclosing object gets a key before
    // its next value, and an array does not use slot_.
    open_.pop_back();
    return true;
  }

  int maxDepth_;
  std::string where_;
  Json root_;
  std::vector<Frame> open_;
  Json* slot_ = nullptr;
};

}  // namespace

Json ParseJson(std::string_view text, std::string_view file, int maxDepth) {
  std::string where = file.empty() ? std::string() : std::string(file) + ": ";
  DocumentBuilder builder(maxDepth, where);
  try {
    Json::sax_parse(text, &builder);
  } catch (const Json::exception& e) {
    // Every refusal of the library is damage, like a syntax error.
    throw SerializationError(where + "malformed JSON: " + e.what());
  }
  // Root returns a reference, so without the move the whole tree would be copied.
  return std::move(builder.Root());
}

}  // namespace engine
