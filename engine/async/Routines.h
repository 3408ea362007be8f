#pragma once
// RoutineSet: the fire-and-forget routines a component owns.
//
// Promises:
// - Start() takes over a running task; a task that has already finished is dropped at
//   once (its failure, if any, logged). A routine leaves the set when it ends; a
//   failure other than cancellation is logged with Log::Error, as for Forget().
// - StopAll() destroys every routine frame of the set, quietly: none is resumed again,
//   and the waits they hold unregister. A routine that stops its own set keeps running
//   until it next suspends (or a task it awaits finishes) and is then destroyed.
//   Destroying the set does the same.
// - The set is not copyable or movable: its routines refer to it.
#include <cstddef>

#include "engine/async/Task.h"
#include "engine/async/TaskCore.h"

namespace engine {

class RoutineSet {
 public:
  RoutineSet() = default;
  RoutineSet(const RoutineSet&) = delete;
  RoutineSet& operator=(const RoutineSet&) = delete;
  ~RoutineSet() { StopAll(); }

  void Start(Task<void> routine);
  void StopAll() { routines_.DestroyAll(); }
  std::size_t Count() const { return routines_.Size(); }

 private:
  detail::TaskList routines_;
};

}  // namespace engine
