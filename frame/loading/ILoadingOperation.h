#pragma once
// One step of a loading batch, run behind the loading screen.
//
// Promises of every operation of this folder:
// - Description() is fixed at construction.
// - Load(onProgress) reports shares between 0 and 1, non-decreasing, only when a
//   receiver was given; it completes with true, or ends with the exception of the
//   asset operation that failed (the loading manager then ends the batch).
// - Load waits only on frames or on asset operations, never on scaled time, so a time
//   scale of 0 cannot stop it.
// - The running Load keeps what it needs: the operation object may be dropped while
//   it runs.
#include <string>

#include "engine/async/Task.h"
#include "engine/core/Event.h"
#include "engine/core/Trackable.h"

namespace frame {

// Receives the running operation's share, 0 to 1; an empty receiver takes nothing.
using ProgressReceiver = engine::Delegate<float>;

class ILoadingOperation : public virtual engine::Trackable {
 public:
  virtual const std::string& Description() const = 0;
  virtual engine::Task<bool> Load(ProgressReceiver onProgress) = 0;
};

}  // namespace frame
