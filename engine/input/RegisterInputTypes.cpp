/*
 * Defines the input library's registration call, whose body is empty.
 */
#include "engine/input/RegisterInputTypes.h"

namespace engine {

void RegisterInputTypes() {}

}  // namespace engine
