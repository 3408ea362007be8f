#pragma once
// The dependency-injection container: registrations made on a ContainerBuilder, and
// the Container (one scope) that Build makes from them.
//
// Registrations (each returns a fluent RegistrationBuilder):
//   Register<T>(lifetime)            T made by the container (see Resolver.h)
//   RegisterEntryPoint<T>(lifetime)  as Register, one instance per scope, resolvable as
//                                    T and as each entry-point interface T implements;
//                                    its Initialize / PostInitialize run at Build
//   RegisterInstance(shared_ptr<T>)  an existing object, resolved as shared_ptr
//   RegisterInstance(Ref<T> or T*)   an existing engine object, resolved as Ref
//   RegisterFactory<I>(fn, lifetime) an I made by fn(resolver)
// Without As..., a registration is resolvable as its own type only; with As<I>() it
// is resolvable as exactly the types it lists (AsSelf adds its own type).
//
// Promises of Build (exact):
//   1. the container is made;
//   2. every entry point with an Initialize step is made, in registration order, each
//      with whatever it depends on, made on first need (constructor or Create first,
//      then Construct);
//   3. every such Initialize runs, in registration order;
//   4. the entry points with a PostInitialize step not made yet are made, then every
//      PostInitialize runs, in registration order;
//   5. the build callbacks run, in the order they were added.
// An exception thrown by an Initialize or PostInitialize is logged (Log::Error, with
// the type and what()) and the next one still runs. A failure to make an entry point
// propagates as ResolveError. Everything else is made when first resolved.
//
// Promises of Container:
// - Registering a service type twice: Resolve gives the last, ResolveAll all, in order.
// - A child scope (CreateChild) sees its own registrations first, then its parent's.
//   A parent's singleton is the parent's one instance; a parent's scoped registration
//   gets one instance per resolving scope, built with that scope's registrations.
// - Dispose runs, once, the Dispose of every IDisposable the container made itself
//   (Register, RegisterEntryPoint; not instances or factory results), in the reverse
//   order of their completion (an object is complete when its Construct returned, so
//   it is disposed before the objects it was given). A throwing Dispose is logged and
//   the rest still run. Dispose then drops the instances it holds (which breaks
//   cycles of objects holding the container); resolving afterwards throws ResolveError.
//   Dispose is explicit: destroying a container disposes nothing, and a scope does not
//   dispose its children.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/di/Resolver.h"

namespace engine::di {

class Container;

namespace detail {

// A made or given object, at the address of the type it was registered with.
struct Instance {
  std::shared_ptr<void> object;
  std::any ref;  // Ref<Impl>, for engine objects
};

struct Exposure {
  const std::type_info* service;
  std::any (*cast)(const Instance&);  // to shared_ptr<service> or Ref<service>
};

struct Registration {
  enum class Kind { Type, Factory, Instance, EngineObject };
  Kind kind = Kind::Type;
  Lifetime lifetime = Lifetime::Singleton;
  std::string name;
  Exposure self{};
  std::vector<Exposure> exposures;
  Parameters parameters;
  std::function<std::shared_ptr<void>(IObjectResolver&, Resolution&, const Registration&)> create;
  Instance instance;  // Instance and EngineObject kinds
  bool entryPoint = false;
  IInitializable* (*asInitializable)(void*) = nullptr;
  IPostInitializable* (*asPostInitializable)(void*) = nullptr;
  IDisposable* (*asDisposable)(void*) = nullptr;
};

template <class Impl, class I, bool EngineObject>
Exposure MakeExposure() {
  if constexpr (EngineObject)
    return {&typeid(I), [](const Instance& i) -> std::any { return Ref<I>(std::any_cast<const Ref<Impl>&>(i.ref)); }};
  else
    return {&typeid(I), [](const Instance& i) -> std::any {
              return std::shared_ptr<I>(std::static_pointer_cast<Impl>(i.object));
            }};
}

void AddExposure(Registration& registration, const Exposure& exposure);
void SetParameter(Registration& registration, std::string name, std::any value);

template <class T>
std::shared_ptr<void> CreateType(IObjectResolver& resolver, Resolution& resolution, const Registration& r) {
  ArgContext context{resolver, resolution, &r.parameters};
  return Make<T>(context);
}

template <class T>
void SetSteps(Registration& r) {
  if constexpr (std::is_base_of_v<IInitializable, T>)
    r.asInitializable = [](void* p) -> IInitializable* { return static_cast<T*>(p); };
  if constexpr (std::is_base_of_v<IPostInitializable, T>)
    r.asPostInitializable = [](void* p) -> IPostInitializable* { return static_cast<T*>(p); };
  if constexpr (std::is_base_of_v<IDisposable, T>)
    r.asDisposable = [](void* p) -> IDisposable* { return static_cast<T*>(p); };
}

}  // namespace detail

template <class T, bool EngineObject = false>
class RegistrationBuilder {
 public:
  explicit RegistrationBuilder(detail::Registration& data) : data_(&data) {}

  // Resolvable as I (listing I twice adds it once).
  template <class I>
  RegistrationBuilder& As() {
    static_assert(std::is_convertible_v<T*, I*>, "As<I>(): the registered type is not an I");
    detail::AddExposure(*data_, detail::MakeExposure<T, I, EngineObject>());
    return *this;
  }
  RegistrationBuilder& AsSelf() { return As<T>(); }
  // The listed interfaces, plus every entry-point interface T implements.
  template <class... I>
  RegistrationBuilder& AsImplementedInterfaces() {
    (As<I>(), ...);
    if constexpr (std::is_base_of_v<IInitializable, T>) As<IInitializable>();
    if constexpr (std::is_base_of_v<IPostInitializable, T>) As<IPostInitializable>();
    if constexpr (std::is_base_of_v<IDisposable, T>) As<IDisposable>();
    return *this;
  }
  // A value for the Named<name, V> parameters of this registration's Create and
  // Construct; a later value of the same name replaces it. Stored as its decayed
  // type, except that a Trackable pointer is stored as a Ref and a C string as a
  // std::string; give V explicitly for another type (WithParameter<std::shared_ptr<I>>).
  template <class V>
  RegistrationBuilder& WithParameter(std::string name, V&& value) {
    using D = std::decay_t<V>;
    std::any stored;
    if constexpr (std::is_pointer_v<D> && std::is_base_of_v<Trackable, std::remove_pointer_t<D>>)
      stored = Ref<std::remove_pointer_t<D>>(value);
    else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>)
      stored = std::string(value);
    else
      stored = D(std::forward<V>(value));
    detail::SetParameter(*data_, std::move(name), std::move(stored));
    return *this;
  }

 private:
  detail::Registration* data_;
};

class ContainerBuilder {
 public:
  ContainerBuilder() = default;
  ContainerBuilder(const ContainerBuilder&) = delete;
  ContainerBuilder& operator=(const ContainerBuilder&) = delete;

  template <class T>
  RegistrationBuilder<T> Register(Lifetime lifetime) {
    detail::Registration& r = Add(detail::Registration::Kind::Type, lifetime, detail::TypeName<T>(),
                                  detail::MakeExposure<T, T, false>());
    r.create = &detail::CreateType<T>;
    detail::SetSteps<T>(r);
    return RegistrationBuilder<T>(r);
  }

  // Throws std::invalid_argument for Lifetime::Transient: an entry point is one object.
  template <class T>
  RegistrationBuilder<T> RegisterEntryPoint(Lifetime lifetime = Lifetime::Singleton) {
    if (lifetime == Lifetime::Transient)
      throw std::invalid_argument("The entry point " + detail::TypeName<T>() + " cannot be transient");
    RegistrationBuilder<T> builder = Register<T>(lifetime);
    registrations_.back()->entryPoint = true;
    return builder.AsSelf().AsImplementedInterfaces();
  }

  // Throws std::invalid_argument for a null instance.
  template <class T>
  RegistrationBuilder<T> RegisterInstance(std::shared_ptr<T> instance) {
    if (!instance) throw std::invalid_argument("RegisterInstance: null " + detail::TypeName<T>());
    detail::Registration& r = Add(detail::Registration::Kind::Instance, Lifetime::Singleton, detail::TypeName<T>(),
                                  detail::MakeExposure<T, T, false>());
    r.instance.object = std::move(instance);
    return RegistrationBuilder<T>(r);
  }
  template <class T>
    requires std::is_base_of_v<Trackable, T>
  RegistrationBuilder<T, true> RegisterInstance(Ref<T> instance) {
    if (!instance) throw std::invalid_argument("RegisterInstance: empty Ref<" + detail::TypeName<T>() + ">");
    detail::Registration& r = Add(detail::Registration::Kind::EngineObject, Lifetime::Singleton,
                                  detail::TypeName<T>(), detail::MakeExposure<T, T, true>());
    r.instance.ref = instance;
    return RegistrationBuilder<T, true>(r);
  }
  template <class T>
    requires std::is_base_of_v<Trackable, T>
  RegistrationBuilder<T, true> RegisterInstance(T* instance) {
    return RegisterInstance(Ref<T>(instance));
  }

  // The factory's result is registered as I; a null result is a ResolveError.
  template <class I>
  RegistrationBuilder<I> RegisterFactory(std::function<std::shared_ptr<I>(IObjectResolver&)> factory,
                                         Lifetime lifetime) {
    detail::Registration& r = Add(detail::Registration::Kind::Factory, lifetime, detail::TypeName<I>(),
                                  detail::MakeExposure<I, I, false>());
    r.create = [factory = std::move(factory)](IObjectResolver& resolver, detail::Resolution&,
                                              const detail::Registration&) -> std::shared_ptr<void> {
      return factory(resolver);
    };
    return RegistrationBuilder<I>(r);
  }

  // Runs after the entry points (step 5 of Build).
  void RegisterBuildCallback(std::function<void(IObjectResolver&)> callback);

  // Makes the container and runs the build steps. A builder builds once.
  std::shared_ptr<Container> Build();

 private:
  friend class Container;
  detail::Registration& Add(detail::Registration::Kind kind, Lifetime lifetime, std::string name,
                            detail::Exposure self);

  std::vector<std::unique_ptr<detail::Registration>> registrations_;
  std::vector<std::function<void(IObjectResolver&)>> callbacks_;
  std::shared_ptr<Container> parent_;
  bool built_ = false;
};

class Container final : public IObjectResolver, public std::enable_shared_from_this<Container> {
  struct Passkey {};

 public:
  Container(Passkey, std::shared_ptr<Container> parent, std::vector<std::unique_ptr<detail::Registration>> registrations);
  ~Container() override;

  using IObjectResolver::Inject;
  bool Inject(Trackable& object) override;
  void InjectGameObject(GameObject& root) override;

  // A child scope configured by `configure`, built with the steps of Build.
  std::shared_ptr<Container> CreateChild(const std::function<void(ContainerBuilder&)>& configure = {});
  const std::shared_ptr<Container>& Parent() const { return parent_; }

  void Dispose();
  bool IsDisposed() const { return disposed_; }

  std::any ResolveErased(const std::type_info& service, detail::Resolution& resolution, bool optional) override;
  std::vector<std::any> ResolveAllErased(const std::type_info& service, detail::Resolution& resolution) override;

 private:
  friend class ContainerBuilder;
  struct Found {
    Container* owner = nullptr;
    detail::Registration* registration = nullptr;
  };
  struct Disposable {
    std::shared_ptr<void> keep;
    IDisposable* target;
  };

  void RunBuildSteps(const std::vector<std::function<void(IObjectResolver&)>>& callbacks);
  Found Find(const std::type_info& service);
  void Collect(const std::type_info& service, Container& requester, detail::Resolution& resolution,
               std::vector<std::any>& out);
  // The instance of `registration` (owned by `owner`) as seen from this scope.
  detail::Instance InstanceOf(Container& owner, detail::Registration& registration, detail::Resolution& resolution);
  detail::Instance Cached(detail::Registration& registration, detail::Resolution& resolution);
  detail::Instance Create(detail::Registration& registration, detail::Resolution& resolution);
  void CheckUsable(const std::type_info& service, detail::Resolution& resolution) const;

  std::shared_ptr<Container> parent_;
  std::vector<std::unique_ptr<detail::Registration>> registrations_;
  std::unordered_map<std::type_index, std::vector<detail::Registration*>> byService_;
  std::unordered_map<const detail::Registration*, detail::Instance> instances_;
  std::vector<Disposable> disposables_;
  bool disposed_ = false;
};

}  // namespace engine::di
