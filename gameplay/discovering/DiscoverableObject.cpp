/*
 * Gives an object a one-way built state, kept as a marker attribute, and an identity under which
 * that state can be saved. Construct publishes the id and registers with the level's controller;
 * Discover sets the marker and tells the listeners, among them the controller that records the id.
 */
#include "gameplay/discovering/DiscoverableObject.h"

#include "economy/items/ItemAttributes.h"
#include "engine/core/Random.h"
#include "engine/serialization/Archive.h"
#include "fundamentals/attributes/Tags.h"
#include "gameplay/discovering/DiscoverablesController.h"
#include "gameplay/discovering/DiscoveringAttributes.h"

namespace gameplay {

using fundamentals::ParametersTag;
using fundamentals::VariablesTag;

void DiscoverableObject::Construct(std::shared_ptr<fundamentals::DataManager> dataManager) {
  _dataManager = std::move(dataManager);
  if (_dataManager)
    _discoverablesController = _dataManager->GetDataRef<DiscoverablesController>(DiscoverablesController::DataId);
  auto uniqueId = GetAttribute<ParametersTag, economy::UniqueIdAttribute>();
  if (!uniqueId) return;
  // Has to precede the registration: the controller looks the object up by this attribute's value
  // through UniqueIdOf, not by _guid.
  uniqueId->SetValue(_guid);
  if (DiscoverablesController* controller = _discoverablesController.Get()) controller->RegisterDiscoverable(*this);
}

float DiscoverableObject::DiscoveringProgress() {
  auto progress = GetAttribute<VariablesTag, ProgressAttribute>();
  return progress ? progress->Value() : 0.0f;
}

bool DiscoverableObject::IsDiscovered() { return ContainAttribute<VariablesTag, DiscoveredAttribute>(); }

void DiscoverableObject::Discover() {
  if (IsDiscovered()) return;
  // The marker is set before the event is raised, so listeners already see the object as built and
  // a nested Discover call returns at once.
  AddAttribute<VariablesTag, DiscoveredAttribute>();
  if (auto progress = GetAttribute<VariablesTag, ProgressAttribute>()) progress->SetValue(1.0f);
  _onDiscovered.Raise(*this);
}

void DiscoverableObject::GenerateGUID() { _guid = engine::Random::NewGuid(); }

void DiscoverableObject::SerializeMembers(engine::Archive& archive) {
  AttributableMonoBehaviour::SerializeMembers(archive);
  archive.Field("_guid", _guid);
}

std::string UniqueIdOf(IDiscoverable& discoverable) {
  auto* object = dynamic_cast<DiscoverableObject*>(&discoverable);
  if (!object) return {};
  auto uniqueId = object->GetAttribute<ParametersTag, economy::UniqueIdAttribute>();
  return uniqueId ? uniqueId->Value() : std::string();
}

}  // namespace gameplay
