#pragma once
// A hotel floor, a part of a floor, a land plot: built once, then built for the rest
// of the level.
//
// Construct takes the level's DiscoverablesController from the shared registry and,
// when the object carries a ParametersTag UniqueIdAttribute, writes `_guid` into it
// and registers with the controller (which may discover it at once, from the save).
// Without that attribute the object is neither registered nor saved.
#include <memory>
#include <string>

#include "economy/interplay/IInterplayObject.h"
#include "fundamentals/attributes/Attributable.h"
#include "fundamentals/services/DataManager.h"
#include "gameplay/discovering/IDiscoverable.h"

namespace gameplay {

class DiscoverablesController;

class DiscoverableObject : public fundamentals::AttributableMonoBehaviour, public virtual IDiscoverable {
 public:
  void Construct(std::shared_ptr<fundamentals::DataManager> dataManager);

  DiscoverableEvent& OnDiscovered() override { return _onDiscovered; }
  // The ProgressAttribute's value; 0 without one.
  float DiscoveringProgress() override;
  bool IsDiscovered() override;
  // Once: adds the marker, sets the progress to 1, raises OnDiscovered.
  void Discover() override;

  const std::string& Guid() const { return _guid; }
  // A new GUID text in the standard 36-character form.
  void GenerateGUID();

  std::string _guid;

 protected:
  void SerializeMembers(engine::Archive& archive) override;

  std::shared_ptr<fundamentals::DataManager> _dataManager;
  engine::Ref<DiscoverablesController> _discoverablesController;

 private:
  DiscoverableEvent _onDiscovered;
};

// Cleared by the bulldozer.
class LandPlotDiscoverable : public DiscoverableObject, public virtual economy::IInterplayObject {};

// The value of the ParametersTag UniqueIdAttribute of a DiscoverableObject; empty for
// anything else.
std::string UniqueIdOf(IDiscoverable& discoverable);

}  // namespace gameplay
