/*
 * Finds, stores and loads the contract for a pointer class under its registered name, so a C++
 * type and a string in a data file lead to the same entry. A lookup does not fall back to a base
 * class's contract.
 */
#include "units/destinations/DestinationsConfig.h"

#include "engine/core/Log.h"
#include "engine/serialization/Archive.h"

namespace units {

engine::Ref<DestinationsConfig::Contract> DestinationsConfig::FindContract(const std::type_info& pointerType) const {
  const engine::TypeEntry* entry = engine::TypeRegistry::Find(pointerType);
  if (!entry) return {};
  auto found = _elementsContracts.find(entry->name);
  if (found == _elementsContracts.end()) return {};
  return engine::Ref<Contract>(found->second.get());
}

void DestinationsConfig::SetContract(const std::type_info& pointerType, std::shared_ptr<Contract> contract) {
  _elementsContracts[engine::TypeRegistry::NameOf(pointerType)] = std::move(contract);
}

void DestinationsConfig::Serialize(engine::Archive& archive) {
  engine::ScriptableObject::Serialize(archive);
  archive.Field("_elementsContracts", _elementsContracts);
  // The clean-up belongs to loading; saving writes the map as it stands.
  if (!archive.IsReading()) return;
  // erase returns the following entry, so the iterator advances by hand just for entries that
  // stay.
  for (auto entry = _elementsContracts.begin(); entry != _elementsContracts.end();) {
    if (engine::TypeRegistry::Find(entry->first)) {
      ++entry;
      continue;
    }
    engine::Log::Warning("DestinationsConfig: no pointer class named \"{}\"; its contract is left out", entry->first);
    entry = _elementsContracts.erase(entry);
  }
}

}  // namespace units
