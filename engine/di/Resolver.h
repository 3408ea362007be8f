#pragma once
// The resolving side of the dependency-injection container: what an object declares
// to receive its dependencies, and the resolver interface that hands them out.
//
// A class declares its dependencies by signature, since C++ has no reflection:
// - `void Construct(...)`: one non-overloaded member function (inherited ones count),
//   called after the object is made. Absent: nothing is injected.
// - `static std::shared_ptr<T> Create(...)`: used in place of default construction when
//   it exists and returns exactly std::shared_ptr<T>.
// Parameter kinds (by value or by const reference):
//   std::shared_ptr<X>               the last registration of X visible from the scope
//   Ref<X>                           an instance registration of an engine object X
//   std::vector<std::shared_ptr<X>>  every registration of X, parents' first, each
//                                    scope's in registration order
//   IObjectResolver&, std::shared_ptr<IObjectResolver>   the resolving scope itself
//   Named<"name", V>                 the parameter given by that name on the object's
//                                    registration; V must be its exact stored type
//
// Promises:
// - Arguments are resolved left to right, so objects made on first need are made in
//   parameter order.
// - Every failure is a ResolveError whose message names the chain of types being
//   built, e.g. "Cannot resolve LevelsManager -> SavesManager -> SavesConfig: no
//   registration". A cycle is reported as "circular dependency" instead of recursing.
//   An exception thrown by a constructor, Create or Construct becomes a ResolveError
//   naming the chain and the original what().
// - Nested resolutions (a factory or a Construct body calling Resolve) continue the
//   chain of the resolution that runs them, so cycles through them are caught too.
// - Single-threaded: resolve on the main thread only.
#include <any>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Trackable.h"

namespace engine {
class GameObject;
}

namespace engine::di {

enum class Lifetime {
  Singleton,  // one instance, made by and shared from the scope that registered it
  Scoped,     // one instance per scope that resolves it (child scopes get their own)
  Transient,  // a new instance at every resolution
};

class ResolveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Entry points: steps the container runs on the entry points it builds (see
// ContainerBuilder::Build). Dispose is also run, once, on every other IDisposable the
// container made.
class IInitializable : public virtual Trackable {
 public:
  virtual void Initialize() = 0;
};
class IPostInitializable : public virtual Trackable {
 public:
  virtual void PostInitialize() = 0;
};
class IDisposable : public virtual Trackable {
 public:
  virtual void Dispose() = 0;
};

// A compile-time string, so that a parameter's name is part of its type.
template <std::size_t N>
struct FixedString {
  char chars[N]{};
  constexpr FixedString(const char (&text)[N]) {
    for (std::size_t i = 0; i < N; ++i) chars[i] = text[i];
  }
  constexpr std::string_view View() const { return {chars, N - 1}; }
};

// A parameter matched by name against the named values of the registration.
template <FixedString Name, class T>
class Named {
 public:
  using ValueType = T;
  static constexpr bool isNamedParameter = true;
  static constexpr std::string_view name = Name.View();

  explicit Named(T value) : value_(std::move(value)) {}

  T& Value() { return value_; }
  const T& Value() const { return value_; }
  operator const T&() const { return value_; }
  // The pointee for pointer-like values (shared_ptr, Ref, raw pointers); else the value.
  auto operator->() const {
    if constexpr (std::is_pointer_v<T>)
      return value_;
    else if constexpr (requires { value_.operator->(); })
      return value_.operator->();
    else
      return &value_;
  }

 private:
  T value_;
};

namespace detail {

// The C++ name of a type without namespaces, for messages ("shared_ptr<SavesConfig>").
std::string ReadableName(const std::type_info& type);
template <class T>
std::string TypeName() {
  return ReadableName(typeid(T));
}

using Parameters = std::vector<std::pair<std::string, std::any>>;

struct Frame {
  std::string name;
  const void* key;  // the registration (or injected object) being built
};

// The chain of one resolution, shared by everything it resolves on the way.
struct Resolution {
  std::vector<Frame> chain;
};

// Joins the running resolution, or starts one that nested calls then join.
class ResolutionScope {
 public:
  ResolutionScope();
  ~ResolutionScope();
  ResolutionScope(const ResolutionScope&) = delete;
  ResolutionScope& operator=(const ResolutionScope&) = delete;
  Resolution& Get() { return outer_ ? *outer_ : own_; }

 private:
  Resolution own_;
  Resolution* outer_;
};

// Pushes a frame for the duration of a build step.
class FrameGuard {
 public:
  FrameGuard(Resolution& resolution, std::string name, const void* key) : resolution_(resolution) {
    resolution_.chain.push_back({std::move(name), key});
  }
  ~FrameGuard() { resolution_.chain.pop_back(); }
  FrameGuard(const FrameGuard&) = delete;
  FrameGuard& operator=(const FrameGuard&) = delete;

 private:
  Resolution& resolution_;
};

// Throws ResolveError("Cannot resolve <chain>[ -> last]: reason").
[[noreturn]] void Fail(const Resolution& resolution, std::string_view last, std::string_view reason);

template <class T>
concept HasConstruct = requires { &T::Construct; } && std::is_member_function_pointer_v<decltype(&T::Construct)>;

}  // namespace detail

class IObjectResolver : public virtual Trackable {
 public:
  // The last registration of T visible from this scope (this scope's, else its
  // parent's). Throws ResolveError when there is none or building it fails.
  template <class T>
  std::shared_ptr<T> Resolve() {
    detail::ResolutionScope scope;
    return ResolveIn<T>(scope.Get(), false);
  }
  // As Resolve, but null when no registration of T is visible. Failures while
  // building a registered T still throw.
  template <class T>
  std::shared_ptr<T> TryResolve() {
    detail::ResolutionScope scope;
    return ResolveIn<T>(scope.Get(), true);
  }
  // Every registration of T: the parents' first, each scope's in registration order.
  template <class T>
  std::vector<std::shared_ptr<T>> ResolveAll() {
    detail::ResolutionScope scope;
    return ResolveAllIn<T>(scope.Get());
  }
  // The engine object registered with RegisterInstance(Ref<T>).
  template <class T>
  Ref<T> ResolveRef() {
    detail::ResolutionScope scope;
    return ResolveRefIn<T>(scope.Get());
  }

  // Calls the Construct of the static type T with resolved arguments; returns whether
  // it had one. A Trackable T without a Construct is injected by its dynamic type, as
  // Inject(Trackable&). Named parameters are never available here.
  template <class T>
  bool Inject(T& object);
  // Injects by the object's dynamic type through the Injectors registry; returns false
  // (and does nothing) when its exact type has no injector.
  virtual bool Inject(Trackable& object) = 0;
  // Injects every component of the hierarchy, inactive objects included: depth first,
  // the object before its children, components in attachment order. Components
  // without an injector are skipped; a failing one is logged (Log::Error) and the
  // others are still injected.
  virtual void InjectGameObject(GameObject& root) = 0;

  // ---- the type-erased core behind the templates; not for game code.
  // `optional`: an empty result in place of the "no registration" error.
  virtual std::any ResolveErased(const std::type_info& service, detail::Resolution& resolution, bool optional) = 0;
  virtual std::vector<std::any> ResolveAllErased(const std::type_info& service, detail::Resolution& resolution) = 0;

  template <class T>
  std::shared_ptr<T> ResolveIn(detail::Resolution& resolution, bool optional) {
    std::any found = ResolveErased(typeid(T), resolution, optional);
    if (!found.has_value()) return nullptr;
    return Shared<T>(found, resolution);
  }
  template <class T>
  std::vector<std::shared_ptr<T>> ResolveAllIn(detail::Resolution& resolution) {
    std::vector<std::shared_ptr<T>> out;
    for (std::any& found : ResolveAllErased(typeid(T), resolution)) out.push_back(Shared<T>(found, resolution));
    return out;
  }
  template <class T>
  Ref<T> ResolveRefIn(detail::Resolution& resolution) {
    std::any found = ResolveErased(typeid(T), resolution, false);
    auto* ref = std::any_cast<Ref<T>>(&found);
    if (!ref)
      detail::Fail(resolution, detail::TypeName<T>(),
                   "registered as a shared object, not an engine object: take a std::shared_ptr");
    if (!*ref) detail::Fail(resolution, detail::TypeName<T>(), "the registered engine object has been destroyed");
    return *ref;
  }

 private:
  template <class T>
  static std::shared_ptr<T> Shared(std::any& found, detail::Resolution& resolution) {
    auto* shared = std::any_cast<std::shared_ptr<T>>(&found);
    if (!shared)
      detail::Fail(resolution, detail::TypeName<T>(), "registered as an engine object instance: take a Ref");
    return *shared;
  }
};

namespace detail {

struct ArgContext {
  IObjectResolver& resolver;
  Resolution& resolution;
  const Parameters* parameters;  // of the registration being built; null for Inject
};

// How one parameter kind is resolved; P is the parameter type without cv and &.
template <class P>
struct Arg {
  static_assert(sizeof(P) == 0,
                "Construct/Create parameters must be std::shared_ptr<X>, Ref<X>, "
                "std::vector<std::shared_ptr<X>>, IObjectResolver& or di::Named<\"name\", V>");
};
template <class X>
struct Arg<std::shared_ptr<X>> {
  static std::shared_ptr<X> Get(ArgContext& c) { return c.resolver.template ResolveIn<X>(c.resolution, false); }
};
template <class X>
struct Arg<Ref<X>> {
  static Ref<X> Get(ArgContext& c) { return c.resolver.template ResolveRefIn<X>(c.resolution); }
};
template <class X>
struct Arg<std::vector<std::shared_ptr<X>>> {
  static std::vector<std::shared_ptr<X>> Get(ArgContext& c) {
    return c.resolver.template ResolveAllIn<X>(c.resolution);
  }
};
template <>
struct Arg<IObjectResolver> {
  static IObjectResolver& Get(ArgContext& c) { return c.resolver; }
};
template <class P>
  requires(P::isNamedParameter)
struct Arg<P> {
  using V = typename P::ValueType;
  static P Get(ArgContext& c) {
    const std::string_view name = P::name;
    if (c.parameters)
      for (const auto& [key, value] : *c.parameters)
        if (key == name) {
          if (const V* typed = std::any_cast<V>(&value)) return P(*typed);
          Fail(c.resolution, "",
               "named parameter \"" + std::string(name) + "\" is " + ReadableName(value.type()) + ", expected " +
                   TypeName<V>());
        }
    Fail(c.resolution, "", "missing named parameter \"" + std::string(name) + "\" of type " + TypeName<V>());
  }
};

template <class A>
using Stored = std::conditional_t<std::is_same_v<std::remove_cvref_t<A>, IObjectResolver>, IObjectResolver&,
                                  std::remove_cvref_t<A>>;

template <class... A>
struct ArgList {
  using Tuple = std::tuple<Stored<A>...>;
  // Braced initialisation evaluates left to right.
  static Tuple Resolve(ArgContext& c) { return Tuple{Arg<std::remove_cvref_t<A>>::Get(c)...}; }
  template <class F>
  static decltype(auto) Call(F&& f, Tuple& args) {
    return CallWith(f, args, std::index_sequence_for<A...>{});
  }
  template <class F, std::size_t... I>
  static decltype(auto) CallWith(F& f, Tuple& args, std::index_sequence<I...>) {
    return f(static_cast<A&&>(std::get<I>(args))...);
  }
};

template <class F>
struct FnTraits;
template <class C, class R, class... A>
struct FnTraits<R (C::*)(A...)> {
  using Args = ArgList<A...>;
};
template <class C, class R, class... A>
struct FnTraits<R (C::*)(A...) noexcept> {
  using Args = ArgList<A...>;
};
template <class R, class... A>
struct FnTraits<R (*)(A...)> {
  using Return = R;
  using Args = ArgList<A...>;
};
template <class R, class... A>
struct FnTraits<R (*)(A...) noexcept> {
  using Return = R;
  using Args = ArgList<A...>;
};

template <class T>
concept HasCreate = requires { &T::Create; } && std::is_pointer_v<decltype(&T::Create)> &&
                    std::is_same_v<typename FnTraits<decltype(&T::Create)>::Return, std::shared_ptr<T>>;

template <class T>
bool CallConstruct(T& object, ArgContext& context) {
  if constexpr (HasConstruct<T>) {
    using Args = typename FnTraits<decltype(&T::Construct)>::Args;
    auto args = Args::Resolve(context);
    Args::Call([&object](auto&&... a) { (object.*(&T::Construct))(std::forward<decltype(a)>(a)...); }, args);
    return true;
  } else {
    return false;
  }
}

// Makes a T: Create or default construction, then Construct.
template <class T>
std::shared_ptr<T> Make(ArgContext& context) {
  std::shared_ptr<T> object;
  if constexpr (HasCreate<T>) {
    using Args = typename FnTraits<decltype(&T::Create)>::Args;
    auto args = Args::Resolve(context);
    object = Args::Call(&T::Create, args);
    if (!object) Fail(context.resolution, "", "Create returned null");
  } else {
    static_assert(std::is_default_constructible_v<T> && !std::is_abstract_v<T>,
                  "a registered type needs a default constructor or a static std::shared_ptr<T> Create(...)");
    object = std::make_shared<T>();
  }
  CallConstruct(*object, context);
  return object;
}

}  // namespace detail

template <class T>
bool IObjectResolver::Inject(T& object) {
  if constexpr (detail::HasConstruct<T>) {
    detail::ResolutionScope scope;
    detail::FrameGuard frame(scope.Get(), detail::TypeName<T>(), &object);
    detail::ArgContext context{*this, scope.Get(), nullptr};
    try {
      return detail::CallConstruct(object, context);
    } catch (const ResolveError&) {
      throw;
    } catch (const std::exception& e) {
      detail::Fail(scope.Get(), "", std::string("Construct threw: ") + e.what());
    }
  } else if constexpr (std::is_base_of_v<Trackable, T>) {
    return Inject(static_cast<Trackable&>(object));
  } else {
    return false;
  }
}

}  // namespace engine::di
