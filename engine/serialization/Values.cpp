#include <charconv>
#include <cmath>

#include "engine/serialization/Archive.h"

namespace engine {
namespace detail {

void ExpectObject(const Json& in, Archive& at) {
  if (!in.is_object()) at.Fail("expected an object");
}

void CheckTypeMember(const Json& in, const std::type_info& type, Archive& at) {
  auto it = in.find("$type");
  if (it == in.end()) return;
  if (!it->is_string()) at.Child(*it, "$type").Fail("expected a type name");
  const std::string& name = it->get_ref<const std::string&>();
  const TypeEntry* entry = TypeRegistry::Find(name);
  if (!entry) at.Fail("unknown type '" + name + "'");
  if (*entry->type != type) at.Fail("type '" + name + "' is not a " + TypeRegistry::DisplayName(type));
}

void CheckGenericTypeMember(const Json& in, std::string (*expected)(), Archive& at) {
  auto it = in.find("$type");
  if (it == in.end()) return;
  if (!it->is_string()) at.Child(*it, "$type").Fail("expected a type name");
  std::string want = expected();
  if (it->get_ref<const std::string&>() != want)
    at.Fail("type '" + it->get_ref<const std::string&>() + "' is not a " + want);
}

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
  out["$type"] = entry->name;
}

Json FloatToJson(float value, Archive& at) {
  if (!std::isfinite(value)) at.Fail("cannot write a number that is not finite");
  // The shortest decimal that reads back as this float, kept only when it also does
  // so through a double (the JSON number); otherwise the exact value.
  char text[32];
  auto written = std::to_chars(text, text + sizeof text, value);
  double shortest = 0;
  std::from_chars(text, written.ptr, shortest);
  return static_cast<float>(shortest) == value ? shortest : static_cast<double>(value);
}

double DoubleFromJson(const Json& in, Archive& at) {
  if (!in.is_number()) at.Fail("expected a number");
  return in.get<double>();
}

float FloatFromJson(const Json& in, Archive& at) {
  double d = DoubleFromJson(in, at);
  // From here on a double rounds to infinity as a float.
  if (std::fabs(d) >= 0x1.ffffffp+127) at.Fail("number out of range");
  return static_cast<float>(d);
}

void ReadFloats(const Json& in, float* out, std::size_t count, Archive& at) {
  if (!in.is_array() || in.size() != count) at.Fail("expected an array of " + std::to_string(count) + " numbers");
  for (std::size_t i = 0; i < count; ++i) {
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
  if (!made) at.Fail(error);
  return made;
}

}  // namespace detail

std::string DumpJson(const Json& json) {
  try {
    return json.dump();
  } catch (const Json::exception& e) {
    throw SerializationError(std::string("cannot write JSON: ") + e.what());
  }
}

Json ParseJson(std::string_view text, std::string_view file) {
  try {
    return Json::parse(text);
  } catch (const Json::parse_error& e) {
    std::string where = file.empty() ? std::string() : std::string(file) + ": ";
    throw SerializationError(where + "malformed JSON: " + e.what());
  }
}

}  // namespace engine
