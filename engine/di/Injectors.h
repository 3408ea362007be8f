#pragma once
// The registry of injectors by dynamic type, for objects whose static type the
// container does not know (IObjectResolver::Inject(Trackable&), InjectGameObject).
//
// Each library registers its injectable classes from its plain registration function
// (the same RegisterTypes() that fills the TypeRegistry), which the program and the
// tests call at start:
//     void RegisterTypes() { di::Injectors::Register<HudView, ShopWindow>(); }
// Nothing relies on static initialisers, which a static library may drop.
//
// Promises:
// - Register<T> records an injector for exactly typeid(T) that calls T::Construct with
//   resolved arguments; for a type without a Construct it does nothing. A derived
//   class is found only if it is registered itself.
// - Registering a type again does nothing. Not thread-safe: register at start.
#include <type_traits>
#include <typeinfo>

#include "engine/di/Resolver.h"

namespace engine::di {

class Injectors {
 public:
  using Injector = void (*)(IObjectResolver&, Trackable&);

  template <class... T>
  static void Register() {
    (RegisterOne<T>(), ...);
  }
  // The injector of exactly this type, or null.
  static Injector Find(const std::type_info& type);

 private:
  template <class T>
  static void RegisterOne() {
    static_assert(std::is_base_of_v<Trackable, T>, "Injectors hold Trackable classes");
    if constexpr (detail::HasConstruct<T>)
      Add(typeid(T), [](IObjectResolver& resolver, Trackable& object) { resolver.Inject(dynamic_cast<T&>(object)); });
  }
  static void Add(const std::type_info& type, Injector injector);
};

}  // namespace engine::di
