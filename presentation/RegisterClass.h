#pragma once
// Registers a presentation class under "Implementations.Presentation.<class>, Presentation".
#include <string>

#include "engine/di/RegisterClass.h"

namespace presentation {

template <class T>
void Add(const char* name) {
  engine::RegisterClass<T>(std::string("Implementations.Presentation.") + name + ", Presentation");
}

}  // namespace presentation
