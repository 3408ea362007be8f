/*
 * Turns engine callbacks into events; the pause flag is dropped, so subscribers cannot tell
 * pausing from resuming.
 */
#include "frame/composition/GameEventsProvider.h"

#include "engine/runtime/World.h"

namespace frame {

void GameEventsProvider::Awake() { engine::World::Current().DontDestroyOnLoad(GetGameObject()); }

void GameEventsProvider::OnApplicationQuit() { OnQuitApplication.Raise(); }

void GameEventsProvider::OnApplicationPause(bool) { OnPauseApplication.Raise(); }

}  // namespace frame
