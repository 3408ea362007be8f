/*
 * Hands a routine's frame over to its set, ignoring empty tasks.
 */
#include "engine/async/Routines.h"

namespace engine {

void RoutineSet::Start(Task<void> routine) {
  if (auto handle = routine.Release()) detail::AdoptTask(handle.promise(), routines_);
}

}  // namespace engine
