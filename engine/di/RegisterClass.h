#pragma once
// One call per class of a library: its type name for data files and saves, and its
// injector for the container.
#include <string_view>

#include "engine/di/Injectors.h"
#include "engine/serialization/TypeRegistry.h"

namespace engine {

template <class T>
void RegisterClass(std::string_view typeName) {
  TypeRegistry::Register<T>(typeName);
  di::Injectors::Register<T>();
}

}  // namespace engine
