/*
 * Lets managers subscribe to quit and pause without depending on the scene component that receives
 * them.
 */
#pragma once
// The application's quit and pause events for the managers.
#include "engine/core/Event.h"
#include "engine/di/Container.h"
#include "frame/composition/GameEventsProvider.h"

namespace frame {

class GameManager : public engine::di::IInitializable, public engine::di::IDisposable {
 public:
  engine::Event<> OnApplicationQuit;
  engine::Event<> OnApplicationPause;

  void Construct(engine::di::Named<"gameEventsProvider", engine::Ref<GameEventsProvider>> gameEventsProvider);
  void Initialize() override;
  void Dispose() override;

 private:
  void OnQuitApplicationHandler();
  void OnPauseApplicationHandler();

  // Kept after Construct so that Dispose can remove the two handlers; without it this manager's
  // events are not raised.
  engine::Ref<GameEventsProvider> _gameEventsProvider;
};

}  // namespace frame
