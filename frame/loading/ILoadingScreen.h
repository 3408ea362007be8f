#pragma once
// The loading screen as the loading manager sees it. The screen itself belongs to the
// presentation layer; it implements this interface on its pooled scene component
// (a GameObjectInstance), so that an AddressableInstantiateContract<ILoadingScreen>
// obtains it through the asset pipeline and pools it between batches.
//
// What the manager relies on:
// - Load(operations) runs the operations one after another, in queue order, each with
//   a progress receiver, and completes after the last one (and the screen's own final
//   wait). It waits on frames or unscaled time only (UnscaledSeconds, Frames,
//   Until/While tested per frame), never on scaled time: the game may be paused with
//   a time scale of 0 at a level change.
// - An exception thrown by an operation's Load is not caught: it ends the screen's
//   Load, so that the manager ends the batch, logs it and releases the screen.
// - Release() gives the screen back to its pool. A class that also derives from
//   GameObjectInstance overrides it once, e.g. `void Release() override {
//   GameObjectInstance::Release(); }`, which serves both bases.
#include <deque>
#include <memory>

#include "engine/async/Task.h"
#include "frame/loading/ILoadingOperation.h"
#include "fundamentals/attributes/IAssetInstance.h"

namespace frame {

class ILoadingScreen : public virtual fundamentals::IAssetInstance {
 public:
  virtual engine::Task<void> Load(std::deque<std::shared_ptr<ILoadingOperation>> operations) = 0;
  virtual void Release() = 0;
};

}  // namespace frame
