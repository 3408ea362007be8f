#pragma once
// The closed registry of this system's serializable classes.
//
// Each library registers its own classes from a plain function (e.g. RegisterTypes())
// that the program calls at start, so nothing depends on static initialisers in
// objects a static library might drop. Type-name text: the full class name with its
// namespace, a comma and a blank, then the module name, e.g.
//     TypeRegistry::Register<IntAttribute>("Implementations.Fundamentals.IntAttribute, Fundamentals");
//
// Promises:
// - A "$type" text creates an object only if it names a registered class that can be
//   made (concrete, default-constructible Trackable) and that is of the declared type;
//   anything else is refused with a SerializationError. Nothing else chooses a class.
// - Registering the same name for the same class again does nothing; a name or a
//   class registered twice with different partners is a programming error
//   (std::logic_error).
// - Registration is not thread-safe: do it at start, before any serialization.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "engine/core/Trackable.h"
#include "engine/serialization/Json.h"

namespace engine {

struct TypeEntry {
  std::string name;
  const std::type_info* type;
  // Null for classes registered by name only (abstract classes, interfaces, engine
  // classes that data never creates).
  std::unique_ptr<Trackable> (*create)() = nullptr;
  // The same, owned by a shared_ptr made with the object (so a class deriving from
  // enable_shared_from_this can hand out shared owners of itself).
  std::shared_ptr<Trackable> (*createShared)() = nullptr;
};

class TypeRegistry {
 public:
  // With a factory when T is a concrete, default-constructible Trackable class.
  template <class T>
  static void Register(std::string_view name) {
    if constexpr (std::is_base_of_v<Trackable, T> && !std::is_abstract_v<T> && std::is_default_constructible_v<T>)
      Add(name, typeid(T), [] { return std::unique_ptr<Trackable>(std::make_unique<T>()); },
          [] { return std::shared_ptr<Trackable>(std::make_shared<T>()); });
    else
      Add(name, typeid(T), nullptr, nullptr);
  }
  // Name only: the class appears in type names but is never created from data.
  template <class T>
  static void RegisterName(std::string_view name) {
    Add(name, typeid(T), nullptr, nullptr);
  }

  static const TypeEntry* Find(std::string_view name);
  static const TypeEntry* Find(const std::type_info& type);

  // The registered name; throws SerializationError for an unregistered class.
  static const std::string& NameOf(const std::type_info& type);
  template <class T>
  static const std::string& NameOf() {
    return NameOf(typeid(T));
  }
  // The registered name, or the C++ name: for messages.
  static std::string DisplayName(const std::type_info& type);

  // A new object of the class named `name`, which must be a T. Throws
  // SerializationError("unknown type ...", "... is not a ...", "... cannot be created").
  template <class T>
  static std::unique_ptr<T> Create(std::string_view name) {
    std::string error;
    auto made = CreateOrExplain(name, [](Trackable* p) { return dynamic_cast<T*>(p) != nullptr; }, typeid(T), error);
    if (!made) throw SerializationError(error);
    return std::unique_ptr<T>(dynamic_cast<T*>(made.release()));
  }

  // The worker of Create: empty result and `error` set on refusal.
  static std::unique_ptr<Trackable> CreateOrExplain(std::string_view name, bool (*isDeclared)(Trackable*),
                                                    const std::type_info& declared, std::string& error);
  // The same, made by the shared factory.
  static std::shared_ptr<Trackable> CreateSharedOrExplain(std::string_view name, bool (*isDeclared)(Trackable*),
                                                          const std::type_info& declared, std::string& error);

 private:
  static void Add(std::string_view name, const std::type_info& type, std::unique_ptr<Trackable> (*create)(),
                  std::shared_ptr<Trackable> (*createShared)());
  static const TypeEntry* Creatable(std::string_view name, std::string& error);
};

}  // namespace engine
