/*
 * Keeps the table from exact dynamic type to injector that Find reads and Add fills.
 */
#include "engine/di/Injectors.h"

#include <typeindex>
#include <unordered_map>

namespace engine::di {
namespace {
std::unordered_map<std::type_index, Injectors::Injector>& Table() {
  static std::unordered_map<std::type_index, Injectors::Injector> table;
  return table;
}
}  // namespace

Injectors::Injector Injectors::Find(const std::type_info& type) {
  auto it = Table().find(type);
  return it == Table().end() ? nullptr : it->second;
}

// emplace leaves an existing entry alone, so the first injector stays.
void Injectors::Add(const std::type_info& type, Injector injector) { Table().emplace(type, injector); }

}  // namespace engine::di
