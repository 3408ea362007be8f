#pragma once
// Registers a gameplay class under "Implementations.Gameplay.<class>, Gameplay".
#include <string>

#include "engine/di/RegisterClass.h"

namespace gameplay {

template <class T>
void Add(const char* name) {
  engine::RegisterClass<T>(std::string("Implementations.Gameplay.") + name + ", Gameplay");
}

}  // namespace gameplay
