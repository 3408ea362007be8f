/*
 * Passes the quit and pause events of the injected relay on to this manager's own subscribers.
 * Construct has to come first, as it stores the relay that Dispose later unsubscribes from.
 */
#include "frame/composition/GameManager.h"

#include "engine/core/Log.h"

namespace frame {

void GameManager::Construct(engine::di::Named<"gameEventsProvider", engine::Ref<GameEventsProvider>> gameEventsProvider) {
  _gameEventsProvider = gameEventsProvider.Value();
  if (!_gameEventsProvider) return;
  _gameEventsProvider->OnQuitApplication.Subscribe<&GameManager::OnQuitApplicationHandler>(this);
  _gameEventsProvider->OnPauseApplication.Subscribe<&GameManager::OnPauseApplicationHandler>(this);
}

void GameManager::Initialize() { engine::Log::Info("Game Manager Installed"); }

void GameManager::Dispose() {
  // The Ref is empty if no relay was given or it has since been destroyed; there is nothing left
  // to unsubscribe.
  if (!_gameEventsProvider) return;
  _gameEventsProvider->OnQuitApplication.Unsubscribe<&GameManager::OnQuitApplicationHandler>(this);
  _gameEventsProvider->OnPauseApplication.Unsubscribe<&GameManager::OnPauseApplicationHandler>(this);
}

void GameManager::OnQuitApplicationHandler() { OnApplicationQuit.Raise(); }

void GameManager::OnPauseApplicationHandler() { OnApplicationPause.Raise(); }

}  // namespace frame
