#pragma once
// Relays the application's quit and pause notices as plain events. Survives scene
// changes. A pause report (paused or resumed alike) raises OnPauseApplication.
#include "engine/core/Event.h"
#include "engine/scene/Component.h"

namespace frame {

class GameEventsProvider : public engine::Component {
 public:
  engine::Event<> OnQuitApplication;
  engine::Event<> OnPauseApplication;

 protected:
  void Awake() override;
  void OnApplicationQuit() override;
  void OnApplicationPause(bool paused) override;
};

}  // namespace frame
