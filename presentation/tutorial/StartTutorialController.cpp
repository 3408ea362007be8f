/*
 * Runs the scene side of the first tutorial: it publishes itself in the data registry, reveals the
 * elevator hint when the visitor sequence is complete, and brings in the start vehicle. Construct
 * sets up the first two. The vehicle comes later, when TutorialStepSpawnVehicle finds the
 * controller by its DataId and calls SpawnVehicle, which starts a coroutine that does not depend
 * on the controller staying alive.
 */
#include "presentation/tutorial/StartTutorialController.h"

#include "engine/serialization/Archive.h"
#include "fundamentals/attributes/Tags.h"
#include "gameplay/vehicles/VehicleAttributes.h"
#include "presentation/tutorial/TutorialManager.h"

namespace presentation {

void StartTutorialController::Construct(std::shared_ptr<fundamentals::DataManager> dataManager,
                                        std::shared_ptr<frame::AssetsManager> assetsManager,
                                        std::shared_ptr<TutorialManager> tutorialManager) {
  _dataManager = std::move(dataManager);
  _assetsManager = std::move(assetsManager);
  if (_dataManager) _dataManager->SetData<StartTutorialController>(DataId, engine::Ref<engine::Trackable>(this));
  if (_assetsManager && _startVehicle) _assetsManager->EnqueueContract(_startVehicle);
  if (!tutorialManager) return;
  const TutorialSequence* visitor = _visitorSequence.Get();
  // Checked before subscribing, because a completion that has already happened would be missed by
  // a handler added now.
  if (visitor && tutorialManager->CheckSequenceCompletion(visitor->Id())) {
    ShowElevatorHint();
    return;
  }
  // A controller gone with its level is not called again (events skip dead receivers).
  tutorialManager->OnSequenceCompleted.Subscribe<&StartTutorialController::HandleSequenceCompletion>(this);
}

void StartTutorialController::HandleSequenceCompletion(const std::string& id) {
  const TutorialSequence* visitor = _visitorSequence.Get();
  // The event carries the id of whichever sequence completed, so other sequences are filtered out
  // here.
  if (visitor && id == visitor->Id()) ShowElevatorHint();
}

void StartTutorialController::ShowElevatorHint() {
  if (engine::GameObject* hint = _elevatorTutorialObject.Get()) hint->SetActive(true);
}

void StartTutorialController::SpawnVehicle() {
  if (!_assetsManager || !_startVehicle) return;
  // Spawn is static and takes its arguments by value, so the coroutine holds its own copies and
  // can resume after this controller is destroyed.
  Spawn(_assetsManager, _startVehicle, _targetHotel).Forget();
}

engine::Task<void> StartTutorialController::Spawn(
    std::shared_ptr<frame::AssetsManager> assets,
    std::shared_ptr<fundamentals::AddressableInstantiateContract<gameplay::Vehicle>> contract,
    engine::Ref<gameplay::Hotel> hotel) {
  engine::Task<engine::Ref<gameplay::Vehicle>> pending = assets->GetAsset<gameplay::Vehicle>(frame::ContractRef(contract));
  engine::Ref<gameplay::Vehicle> spawned = co_await pending;
  gameplay::Vehicle* vehicle = spawned.Get();
  gameplay::Hotel* target = hotel.Get();
  if (!vehicle) co_return;
  if (!target) {  // the level went meanwhile
    // With no hotel to drive to, the vehicle is released instead of being left in the scene
    // uninitialized.
    vehicle->Release();
    co_return;
  }
  vehicle->Initiailize(*target);
  auto stop = target->GetAttribute<fundamentals::ParametersTag, gameplay::DestinationDistanceAttribute>();
  auto traveled = vehicle->GetAttribute<fundamentals::VariablesTag, gameplay::TraveledDistanceAttribute>();
  // A stop at 50 puts the vehicle at 40. If either attribute is missing, the vehicle stays where
  // Initiailize left it.
  if (stop && traveled) traveled->SetValue(stop->Value() - StartDistanceBeforeStop);
}

void StartTutorialController::Serialize(engine::Archive& archive) {
  engine::Component::Serialize(archive);
  archive.Field("_startVehicle", _startVehicle);
  archive.Field("_targetHotel", _targetHotel);
  archive.Field("_visitorSequence", _visitorSequence);
  archive.Field("_elevatorTutorialObject", _elevatorTutorialObject);
}

void TutorialStepSpawnVehicle::Construct(std::shared_ptr<fundamentals::DataManager> dataManager) {
  _dataManager = std::move(dataManager);
}

void TutorialStepSpawnVehicle::Activate() {
  if (!_dataManager) return;
  // Looked up at every activation, so the step reaches the controller published at that time and
  // not one from an earlier level.
  _startTutorialController = _dataManager->GetDataRef<StartTutorialController>(StartTutorialController::DataId);
  if (StartTutorialController* controller = _startTutorialController.Get()) controller->SpawnVehicle();
}

}  // namespace presentation
