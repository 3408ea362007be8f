#pragma once
// A configured look-at: Perform finds the director under "CamerasController" (each
// time, remembering it) and looks at `_target` for `_lookTime` seconds, or for an hour
// (in practice until interrupted) when `_lookTime` is 0 or less. Interrupt ends the
// look-at through the director the last Perform found; with none it does nothing.
#include <memory>

#include "fundamentals/behaviours/IBehaviour.h"
#include "fundamentals/services/DataManager.h"
#include "units/cameras/CamerasController.h"

namespace units {

class SetCameraTargetBehaviour : public fundamentals::IBehaviour {
 public:
  static constexpr float EndlessLookTime = 3600.0f;

  void Construct(std::shared_ptr<fundamentals::DataManager> dataManager);

  void Interrupt(fundamentals::IImplementor& implementor) override;
  void Perform(fundamentals::IImplementor& implementor) override;

  void Serialize(engine::Archive& archive) override;

  engine::Ref<engine::Transform> _target;
  float _lookTime = 0;

 private:
  std::shared_ptr<fundamentals::DataManager> _dataManager;
  engine::Ref<CamerasController> _camerasController;
};

}  // namespace units
