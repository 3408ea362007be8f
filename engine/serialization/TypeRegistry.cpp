/*
 * Keeps one process-wide table that maps type names to classes and back, and makes objects from
 * names. Registration fills both directions together, and lookups return pointers to entries that
 * are never removed. Creation finds the entry, checks that it has factories, builds the object and
 * then tests its class. Refusals there come back as text instead of an exception, so a caller can
 * add the field path before throwing.
 */
#include "engine/serialization/TypeRegistry.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <typeindex>
#include <unordered_map>

namespace engine {
namespace {

// byName owns the entries and byType borrows them, so an entry must be in both maps or in neither.
// The transparent std::less<> lets a string_view be looked up without building a string.
struct Registry {
  std::map<std::string, std::unique_ptr<TypeEntry>, std::less<>> byName;
  std::unordered_map<std::type_index, const TypeEntry*> byType;
};

// Built on first use, so registration order against other statics never matters.
Registry& Instance() {
  static Registry registry;
  return registry;
}

}  // namespace

void TypeRegistry::Add(std::string_view name, const std::type_info& type, std::unique_ptr<Trackable> (*create)(),
                       std::shared_ptr<Trackable> (*createShared)()) {
  Registry& r = Instance();
  auto byName = r.byName.find(name);
  auto byType = r.byType.find(std::type_index(type));
  // Only an exact repeat of a name and class pair passes silently. The same name for another
  // class, or the same class under a second name, throws before either map changes.
  if (byName != r.byName.end() && *byName->second->type == type) return;
  if (byName != r.byName.end())
    throw std::logic_error("Type name '" + std::string(name) + "' is already registered for another class");
  if (byType != r.byType.end())
    throw std::logic_error("Class " + byType->second->name + " is already registered; cannot register it again as '" +
                           std::string(name) + "'");
  auto entry = std::make_unique<TypeEntry>(TypeEntry{std::string(name), &type, create, createShared});
  // The raw pointer is taken before the move below empties entry; the heap object keeps its
  // address when byName takes ownership.
  r.byType.emplace(std::type_index(type), entry.get());
  r.byName.emplace(std::string(name), std::move(entry));
}

const TypeEntry* TypeRegistry::Find(std::string_view name) {
  Registry& r = Instance();
  auto it = r.byName.find(name);
  return it == r.byName.end() ? nullptr : it->second.get();
}

const TypeEntry* TypeRegistry::Find(const std::type_info& type) {
  Registry& r = Instance();
  auto it = r.byType.find(std::type_index(type));
  return it == r.byType.end() ? nullptr : it->second;
}

const std::string& TypeRegistry::NameOf(const std::type_info& type) {
  if (const TypeEntry* e = Find(type)) return e->name;
  throw SerializationError("type " + DisplayName(type) + " has no registered name");
}

// Works for unregistered classes too, unlike NameOf, so error messages can be built for them. The
// demangled text is allocated with malloc, hence the copy and the free, which accepts null.
std::string TypeRegistry::DisplayName(const std::type_info& type) {
  if (const TypeEntry* e = Find(type)) return e->name;
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string out = (status == 0 && demangled) ? demangled : type.name();
  std::free(demangled);
  return out;
}

const TypeEntry* TypeRegistry::Creatable(std::string_view name, std::string& error) {
  const TypeEntry* e = Find(name);
  if (!e) {
    error = "unknown type '" + std::string(name) + "'";
    return nullptr;
  }
  // Both factories are required, whichever one the caller is about to use.
  if (!e->create || !e->createShared) {
    error = "type '" + e->name + "' cannot be created from data";
    return nullptr;
  }
  return e;
}

std::unique_ptr<Trackable> TypeRegistry::CreateOrExplain(std::string_view name, bool (*isDeclared)(Trackable*),
                                                         const std::type_info& declared, std::string& error) {
  const TypeEntry* e = Creatable(name, error);
  if (!e) return nullptr;
  std::unique_ptr<Trackable> made = e->create();
  // The test is a dynamic_cast on a live object, so the constructor has already run when a class
  // is refused; the object is destroyed on return.
  if (!isDeclared(made.get())) {
    error = "type '" + e->name + "' is not a " + DisplayName(declared);
    return nullptr;
  }
  return made;
}

std::shared_ptr<Trackable> TypeRegistry::CreateSharedOrExplain(std::string_view name, bool (*isDeclared)(Trackable*),
                                                               const std::type_info& declared, std::string& error) {
  const TypeEntry* e = Creatable(name, error);
  if (!e) return nullptr;
  std::shared_ptr<Trackable> made = e->createShared();
  if (!isDeclared(made.get())) {
    error = "type '" + e->name + "' is not a " + DisplayName(declared);
    return nullptr;
  }
  return made;
}

}  // namespace engine
