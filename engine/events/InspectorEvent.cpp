/*
 * Turns calls stored as data into C++ method calls. Registration fills a table from method name to
 * entries, each pairing an argument form with a type-checked invoker. Invoke() converts each
 * call's JSON to a MethodArgument and hands it to CallMethod(), while clip events enter through
 * CallWithRecord() and skip the JSON. Both pick an entry by probing its invoker with a null
 * argument, which tests the target's class without running anything. Registration must therefore
 * come before the first invocation.
 */
#include "engine/events/InspectorEvent.h"

#include <algorithm>
#include <map>
#include <typeinfo>
#include <utility>

#include "engine/core/Log.h"
#include "engine/serialization/Archive.h"

namespace engine {
namespace {

// One registered overload. The invoker reads the argument member matching its own method's
// signature, whatever form the argument itself carries.
struct Entry {
  MethodArguments form;
  bool (*invoker)(Object&, const MethodArgument*);
  bool operator==(const Entry&) const = default;
};

using Table = std::map<std::string, std::vector<Entry>, std::less<>>;

// A function-local static exists from its first use, so registration can run during static
// initialisation. The transparent comparator lets lookups take a string_view without building a
// string.
Table& Methods() {
  static Table table;
  return table;
}

const std::vector<Entry>* EntriesOf(std::string_view name) {
  auto it = Methods().find(name);
  return it == Methods().end() ? nullptr : &it->second;
}

// The first entry of `form` that serves the target.
const Entry* Find(Object& target, const std::vector<Entry>& entries, MethodArguments form) {
  for (const Entry& entry : entries)
    if (entry.form == form && entry.invoker(target, nullptr)) return &entry;
  return nullptr;
}

const char* Describe(MethodArguments form) {
  switch (form) {
    case MethodArguments::None: return "no argument";
    case MethodArguments::Int: return "an int";
    case MethodArguments::Float: return "a float";
    case MethodArguments::Bool: return "a bool";
    case MethodArguments::String: return "a string";
    case MethodArguments::Record: return "an animation event";
    case MethodArguments::NamedInt: return "a name and an int";
    case MethodArguments::NamedFloat: return "a name and a float";
    case MethodArguments::NamedBool: return "a name and a bool";
  }
  return "an argument";
}

bool IsScalar(const Json& value) { return value.is_boolean() || value.is_number() || value.is_string(); }

}  // namespace

void InspectorEvent::AddMethod(std::string_view name, MethodArguments form, Invoker invoker) {
  auto& list = Methods()[std::string(name)];
  Entry entry{form, invoker};
  // Registering the same method twice under one name leaves a single entry. New entries go last,
  // which preserves the rule that the first registered wins.
  if (std::find(list.begin(), list.end(), entry) == list.end()) list.push_back(entry);
}

bool InspectorEvent::HasMethod(Object& target, std::string_view name) {
  const std::vector<Entry>* entries = EntriesOf(name);
  if (!entries) return false;
  return std::any_of(entries->begin(), entries->end(), [&](const Entry& e) { return e.invoker(target, nullptr); });
}

// Null gives the None form and still succeeds. On false, `out` may be partly filled, so callers
// should not use it.
bool InspectorEvent::ArgumentOf(const Json& value, MethodArgument& out) {
  out = MethodArgument{};
  auto scalar = [&out](const Json& v, MethodArguments asBool, MethodArguments asInt, MethodArguments asFloat) {
    if (v.is_boolean()) {
      out.form = asBool;
      out.boolValue = v.get<bool>();
    } else if (v.is_number_integer()) {
      out.form = asInt;
      out.intValue = v.get<int>();
      // Filling both members lets CallMethod() pass a whole number to a float method: 3 is stored
      // as intValue 3 and floatValue 3.0.
      out.floatValue = static_cast<float>(out.intValue);
    } else if (v.is_number_float()) {
      out.form = asFloat;
      out.floatValue = v.get<float>();
    } else {
      return false;
    }
    return true;
  };
  if (value.is_null()) return true;
  if (value.is_string()) {
    out.form = MethodArguments::String;
    out.stringValue = value.get<std::string>();
    return true;
  }
  if (value.is_array()) {
    // For ["Open", true] the name goes to stringValue and the form becomes NamedBool with
    // boolValue true. A second element that is a string, null or a container makes the conversion
    // fail.
    if (value.size() != 2 || !value[0].is_string()) return false;
    out.stringValue = value[0].get<std::string>();
    return scalar(value[1], MethodArguments::NamedBool, MethodArguments::NamedInt, MethodArguments::NamedFloat);
  }
  return scalar(value, MethodArguments::Bool, MethodArguments::Int, MethodArguments::Float);
}

bool InspectorEvent::CallMethod(Object& target, std::string_view name, const MethodArgument& argument) {
  const std::vector<Entry>* entries = EntriesOf(name);
  if (!entries) return false;
  const Entry* entry = Find(target, *entries, argument.form);
  // The exact form is tried first, so an int overload beats a float one even if registered later.
  // The widening is one-way: 2.5 never reaches an int method.
  if (!entry && argument.form == MethodArguments::Int) entry = Find(target, *entries, MethodArguments::Float);
  if (!entry && argument.form == MethodArguments::NamedInt) entry = Find(target, *entries, MethodArguments::NamedFloat);
  if (!entry) return false;
  entry->invoker(target, &argument);
  return true;
}

bool InspectorEvent::CallWithRecord(Object& target, std::string_view name, const AnimationEvent& record) {
  const std::vector<Entry>* entries = EntriesOf(name);
  if (!entries) return false;
  // Registration order alone decides here, with no preference between forms. If an int overload
  // was registered before one taking nothing, the int one runs with the record's intParameter,
  // even when that is 0.
  for (const Entry& entry : *entries) {
    MethodArgument argument;
    argument.form = entry.form;
    switch (entry.form) {
      case MethodArguments::None: break;
      case MethodArguments::Record: argument.record = &record; break;
      case MethodArguments::Int: argument.intValue = record.intParameter; break;
      case MethodArguments::Float: argument.floatValue = record.floatParameter; break;
      case MethodArguments::String: argument.stringValue = record.stringParameter; break;
      // The record supplies no bool and no name-and-value pair, so those forms are passed over.
      default: continue;
    }
    if (!entry.invoker(target, nullptr)) continue;
    entry.invoker(target, &argument);
    return true;
  }
  return false;
}

void InspectorEvent::Invoke() const {
  std::vector<Call> calls = calls_;
  for (const Call& call : calls) {
    // The target is looked up just before its own call, so an object destroyed by an earlier call
    // in the list is skipped.
    Object* target = call.target.Get();
    if (!target) continue;
    MethodArgument argument;
    if (!ArgumentOf(call.argument, argument)) {
      Log::Warning("Inspector event: \"{}\" cannot take the argument {}", call.method, call.argument.dump());
      continue;
    }
    if (CallMethod(*target, call.method, argument)) continue;
    // CallMethod() gives false for two reasons. Asking again without regard to form tells a wrong
    // argument from a name unknown to the target's class.
    if (HasMethod(*target, call.method))
      Log::Warning("Inspector event: \"{}\" of {} does not take {}", call.method,
                   TypeRegistry::DisplayName(typeid(*target)), Describe(argument.form));
    else
      Log::Warning("Inspector event: no method \"{}\" on {}", call.method, TypeRegistry::DisplayName(typeid(*target)));
  }
}

void InspectorEvent::Call::Serialize(Archive& archive) {
  archive.Field("target", target);
  archive.Field("method", method);
  // A call without an argument is written with no "argument" key.
  if (archive.IsWriting() && argument.is_null()) return;
  archive.Field(
      "argument", argument,
      [](const Json& in, Json& value, Archive& at) {
        // Accepts the same shapes as ArgumentOf(), so a malformed argument is reported while
        // reading the data. ["Open", 2] passes, but ["Open", "x"] and [1, 2] do not.
        bool pair = in.is_array() && in.size() == 2 && in[0].is_string() && IsScalar(in[1]) && !in[1].is_string();
        if (!in.is_null() && !IsScalar(in) && !pair)
          at.Fail("expected a bool, a number, a string or a pair [name, value]");
        value = in;
      },
      [](const Json& value, Archive&) { return value; });
}

void InspectorEvent::Serialize(Archive& archive) { archive.Field("calls", calls_); }

}  // namespace engine
