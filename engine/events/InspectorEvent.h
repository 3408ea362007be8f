#pragma once
// An inspector event: a list of calls authored in data, each a target object, the name
// of a method of it and at most one static argument, invoked in list order.
//
// In data files:
//   {"calls": [{"target": {"$ref": 3}, "method": "EnableObjects"},
//              {"target": {"$ref": 4}, "method": "FitToContent", "argument": 3},
//              {"target": {"$ref": 5}, "method": "SetValue", "argument": ["Open", true]}]}
// The argument is a bool, a number, a string, or, for the setters that take a name
// and a value, a pair [name, value]. A whole number may go to a method taking a float.
//
// Methods are found by name in a closed registry, filled by each library's
// registration function:
//     InspectorEvent::RegisterMethod<&EnablingDelayed::EnableObjects>("EnableObjects");
// A method takes nothing; one int, float, bool or string; an AnimationEvent record
// (clip events only); or a string and an int, float or bool. Several methods may share
// a name (overloads by argument); a method registered on a class serves its subclasses
// too; among those that fit a target, the first registered wins.
//
// Promises: a call whose target is empty or destroyed is skipped quietly; a call whose
// method is not registered for the target's class, or that has no form taking the
// call's argument, is skipped with a warning. The calls run over a copy of the list,
// so a call may change the event.
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/animation/AnimationEvent.h"
#include "engine/scene/Object.h"
#include "engine/serialization/Json.h"

namespace engine {

class Archive;

// The forms a registered method may take.
enum class MethodArguments { None, Int, Float, Bool, String, Record, NamedInt, NamedFloat, NamedBool };

// The argument handed to a registered method; only the members of its form are read.
struct MethodArgument {
  MethodArguments form = MethodArguments::None;
  int intValue = 0;
  float floatValue = 0;
  bool boolValue = false;
  std::string stringValue;  // the string, or the name of a named value
  const AnimationEvent* record = nullptr;
};

namespace detail {

template <class M>
struct MethodTraits;
template <class C, class R, class... A>
struct MethodTraits<R (C::*)(A...)> {
  using Class = C;
  using Arguments = std::tuple<std::remove_cvref_t<A>...>;
};
template <class C, class R, class... A>
struct MethodTraits<R (C::*)(A...) const> : MethodTraits<R (C::*)(A...)> {};

template <class T>
constexpr bool kStringLike = std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>;

template <class Tuple>
constexpr MethodArguments FormOf() {
  if constexpr (std::tuple_size_v<Tuple> == 0) {
    return MethodArguments::None;
  } else if constexpr (std::tuple_size_v<Tuple> == 1) {
    using A = std::tuple_element_t<0, Tuple>;
    if constexpr (std::is_same_v<A, bool>) return MethodArguments::Bool;
    else if constexpr (std::is_same_v<A, int>) return MethodArguments::Int;
    else if constexpr (std::is_same_v<A, float>) return MethodArguments::Float;
    else if constexpr (kStringLike<A>) return MethodArguments::String;
    else if constexpr (std::is_same_v<A, AnimationEvent>) return MethodArguments::Record;
    else static_assert(sizeof(A) == 0, "an inspector method takes an int, float, bool, string or AnimationEvent");
  } else {
    static_assert(std::tuple_size_v<Tuple> == 2, "an inspector method takes at most a name and a value");
    using N = std::tuple_element_t<0, Tuple>;
    using V = std::tuple_element_t<1, Tuple>;
    static_assert(kStringLike<N>, "a two-argument inspector method takes a name first");
    if constexpr (std::is_same_v<V, bool>) return MethodArguments::NamedBool;
    else if constexpr (std::is_same_v<V, int>) return MethodArguments::NamedInt;
    else if constexpr (std::is_same_v<V, float>) return MethodArguments::NamedFloat;
    else static_assert(sizeof(V) == 0, "a named inspector value is an int, float or bool");
  }
}

}  // namespace detail

class InspectorEvent {
 public:
  struct Call {
    Ref<Object> target;
    std::string method;
    Json argument;  // null: none
    void Serialize(Archive& archive);
  };

  void Invoke() const;

  void AddCall(Ref<Object> target, std::string method, Json argument = nullptr) {
    calls_.push_back({std::move(target), std::move(method), std::move(argument)});
  }
  void Clear() { calls_.clear(); }
  bool IsEmpty() const { return calls_.empty(); }
  const std::vector<Call>& Calls() const { return calls_; }

  void Serialize(Archive& archive);

  template <auto Method>
  static void RegisterMethod(std::string_view name) {
    using Traits = detail::MethodTraits<decltype(Method)>;
    AddMethod(name, detail::FormOf<typename Traits::Arguments>(), &InvokeMethod<Method>);
  }
  // Whether `name` is registered, in any form, for the target's class.
  static bool HasMethod(Object& target, std::string_view name);
  // Runs the method `name` of the target's class in the argument's form (a whole
  // number also reaches a float form). False, doing nothing, when there is none.
  static bool CallMethod(Object& target, std::string_view name, const MethodArgument& argument);
  // Runs the method `name` for an animation clip event: a form taking nothing, the
  // record, or the record's int, float or string parameter. False when none fits.
  static bool CallWithRecord(Object& target, std::string_view name, const AnimationEvent& record);
  // The argument a call's JSON value stands for; false for a value of no form.
  static bool ArgumentOf(const Json& value, MethodArgument& out);

 private:
  // Runs the method when the target is of its class; false otherwise.
  using Invoker = bool (*)(Object& target, const MethodArgument* argument);

  template <auto Method>
  static bool InvokeMethod(Object& target, const MethodArgument* a) {
    using Traits = detail::MethodTraits<decltype(Method)>;
    using C = typename Traits::Class;
    using Arguments = typename Traits::Arguments;
    auto* typed = dynamic_cast<C*>(&target);
    if (!typed) return false;
    if (!a) return true;
    constexpr MethodArguments form = detail::FormOf<Arguments>();
    if constexpr (form == MethodArguments::None) (typed->*Method)();
    else if constexpr (form == MethodArguments::Int) (typed->*Method)(a->intValue);
    else if constexpr (form == MethodArguments::Float) (typed->*Method)(a->floatValue);
    else if constexpr (form == MethodArguments::Bool) (typed->*Method)(a->boolValue);
    else if constexpr (form == MethodArguments::String) (typed->*Method)(a->stringValue);
    else if constexpr (form == MethodArguments::Record) (typed->*Method)(a->record ? *a->record : AnimationEvent{});
    else if constexpr (form == MethodArguments::NamedInt) (typed->*Method)(a->stringValue, a->intValue);
    else if constexpr (form == MethodArguments::NamedFloat) (typed->*Method)(a->stringValue, a->floatValue);
    else (typed->*Method)(a->stringValue, a->boolValue);
    return true;
  }
  static void AddMethod(std::string_view name, MethodArguments form, Invoker invoker);

  std::vector<Call> calls_;
};

}  // namespace engine
