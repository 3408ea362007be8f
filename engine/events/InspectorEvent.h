#pragma once
// An inspector event: a list of calls authored in data, each a target object and the
// name of a method of it that takes no arguments, invoked in list order.
//
// In data files: {"calls": [{"target": {"$ref": 3}, "method": "EnableObjects"}, ...]}.
//
// Methods are found by name in a closed registry of no-argument methods, filled by each
// library's registration function:
//     InspectorEvent::RegisterMethod<&EnablingDelayed::EnableObjects>("EnableObjects");
// A method registered on a class serves its subclasses too; when several classes
// register one name, the first registered that the target is an instance of wins.
//
// Promises: a call whose target is empty or destroyed is skipped quietly; a call whose
// method is not registered for the target's class is skipped with a warning. The calls
// run over a copy of the list, so a call may change the event.
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Object.h"

namespace engine {

class Archive;

namespace detail {
template <class M>
struct NoArgumentMethod;
template <class C>
struct NoArgumentMethod<void (C::*)()> {
  using Class = C;
};
}  // namespace detail

class InspectorEvent {
 public:
  struct Call {
    Ref<Object> target;
    std::string method;
    void Serialize(Archive& archive);
  };

  void Invoke() const;

  void AddCall(Ref<Object> target, std::string method) { calls_.push_back({std::move(target), std::move(method)}); }
  void Clear() { calls_.clear(); }
  bool IsEmpty() const { return calls_.empty(); }
  const std::vector<Call>& Calls() const { return calls_; }

  void Serialize(Archive& archive);

  template <auto Method>
  static void RegisterMethod(std::string_view name) {
    AddMethod(name, &InvokeMethod<Method>);
  }
  // Whether `name` is registered for the target's class.
  static bool HasMethod(Object& target, std::string_view name);

 private:
  // Runs the method when the target is of its class; false otherwise.
  using Invoker = bool (*)(Object& target, bool run);

  template <auto Method>
  static bool InvokeMethod(Object& target, bool run) {
    using C = typename detail::NoArgumentMethod<decltype(Method)>::Class;
    auto* typed = dynamic_cast<C*>(&target);
    if (!typed) return false;
    if (run) (typed->*Method)();
    return true;
  }
  static void AddMethod(std::string_view name, Invoker invoker);
  static Invoker Find(Object& target, std::string_view name);

  std::vector<Call> calls_;
};

}  // namespace engine
