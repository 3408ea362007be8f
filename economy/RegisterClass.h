#pragma once
// Registers an economy class under "Implementations.Economy.<class>, Economy".
#include <string>

#include "engine/di/RegisterClass.h"

namespace economy {

template <class T>
void Add(const char* name) {
  engine::RegisterClass<T>(std::string("Implementations.Economy.") + name + ", Economy");
}

}  // namespace economy
