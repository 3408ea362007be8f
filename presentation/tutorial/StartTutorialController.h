#pragma once
// The first tutorial's scene helper, published under "StartTutorialController": it
// brings the start vehicle on request and shows the elevator hint once the visitor
// sequence has passed (at once when it passed before).
#include <memory>
#include <string>

#include "engine/async/Task.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "frame/assets/AssetsManager.h"
#include "fundamentals/contracts/AssetsContracts.h"
#include "fundamentals/services/DataManager.h"
#include "gameplay/hotels/Hotel.h"
#include "gameplay/vehicles/Vehicle.h"
#include "presentation/tutorial/TutorialConfig.h"
#include "presentation/tutorial/TutorialStepAnchor.h"

namespace presentation {

class TutorialManager;

class StartTutorialController : public engine::Component {
 public:
  static constexpr const char* DataId = "StartTutorialController";
  // How far before the hotel's stop the start vehicle appears, in road units.
  static constexpr float StartDistanceBeforeStop = 10.0f;

  void Construct(std::shared_ptr<fundamentals::DataManager> dataManager,
                 std::shared_ptr<frame::AssetsManager> assetsManager,
                 std::shared_ptr<TutorialManager> tutorialManager);

  void HandleSequenceCompletion(const std::string& id);
  // Started without waiting: the vehicle comes from the asset manager on a later frame.
  void SpawnVehicle();

  void Serialize(engine::Archive& archive) override;

  std::shared_ptr<fundamentals::AddressableInstantiateContract<gameplay::Vehicle>> _startVehicle;
  engine::Ref<gameplay::Hotel> _targetHotel;
  engine::Ref<TutorialSequence> _visitorSequence;
  engine::Ref<engine::GameObject> _elevatorTutorialObject;

 private:
  static engine::Task<void> Spawn(std::shared_ptr<frame::AssetsManager> assets,
                                  std::shared_ptr<fundamentals::AddressableInstantiateContract<gameplay::Vehicle>> contract,
                                  engine::Ref<gameplay::Hotel> hotel);
  void ShowElevatorHint();

  std::shared_ptr<fundamentals::DataManager> _dataManager;
  std::shared_ptr<frame::AssetsManager> _assetsManager;
};

// Asks the StartTutorialController published in the registry for the start vehicle;
// nothing when none is published.
class TutorialStepSpawnVehicle : public ITutorialStepBehavior {
 public:
  void Construct(std::shared_ptr<fundamentals::DataManager> dataManager);
  void Activate() override;
  void Deactivate() override {}

 private:
  std::shared_ptr<fundamentals::DataManager> _dataManager;
  engine::Ref<StartTutorialController> _startTutorialController;
};

}  // namespace presentation
