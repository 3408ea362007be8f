#include "engine/events/InspectorEvent.h"

#include <algorithm>
#include <map>
#include <typeinfo>
#include <utility>

#include "engine/core/Log.h"
#include "engine/serialization/Archive.h"

namespace engine {
namespace {

using Table = std::map<std::string, std::vector<bool (*)(Object&, bool)>, std::less<>>;

Table& Methods() {
  static Table table;
  return table;
}

}  // namespace

void InspectorEvent::AddMethod(std::string_view name, Invoker invoker) {
  auto& list = Methods()[std::string(name)];
  if (std::find(list.begin(), list.end(), invoker) == list.end()) list.push_back(invoker);
}

InspectorEvent::Invoker InspectorEvent::Find(Object& target, std::string_view name) {
  auto it = Methods().find(name);
  if (it == Methods().end()) return nullptr;
  for (Invoker invoker : it->second)
    if (invoker(target, false)) return invoker;
  return nullptr;
}

bool InspectorEvent::HasMethod(Object& target, std::string_view name) { return Find(target, name) != nullptr; }

void InspectorEvent::Invoke() const {
  std::vector<Call> calls = calls_;
  for (const Call& call : calls) {
    Object* target = call.target.Get();
    if (!target) continue;
    if (Invoker invoker = Find(*target, call.method))
      invoker(*target, true);
    else
      Log::Warning("Inspector event: no method \"{}\" on {}", call.method, TypeRegistry::DisplayName(typeid(*target)));
  }
}

void InspectorEvent::Call::Serialize(Archive& archive) {
  archive.Field("target", target);
  archive.Field("method", method);
}

void InspectorEvent::Serialize(Archive& archive) { archive.Field("calls", calls_); }

}  // namespace engine
