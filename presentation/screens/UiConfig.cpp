/*
 * Finds the contract of a screen element class by way of its registered name. Lookup, set-up in
 * code and data files share that name as the key, so a class has to be registered before its
 * contract can be found.
 */
#include "presentation/screens/UiConfig.h"

#include "engine/core/Log.h"
#include "engine/serialization/Archive.h"

namespace presentation {

engine::Ref<UiConfig::Contract> UiConfig::FindContract(const std::type_info& elementType) const {
  const engine::TypeEntry* entry = engine::TypeRegistry::Find(elementType);
  if (!entry) return {};
  auto found = _elementsContracts.find(entry->name);
  if (found == _elementsContracts.end()) return {};
  // The map keeps ownership; the caller gets only a reference.
  return engine::Ref<Contract>(found->second.get());
}

void UiConfig::SetContract(const std::type_info& elementType, std::shared_ptr<Contract> contract) {
  _elementsContracts[engine::TypeRegistry::NameOf(elementType)] = std::move(contract);
}

void UiConfig::Serialize(engine::Archive& archive) {
  engine::ScriptableObject::Serialize(archive);
  archive.Field("_elementsContracts", _elementsContracts);
  if (!archive.IsReading()) return;
  for (auto entry = _elementsContracts.begin(); entry != _elementsContracts.end();) {
    if (engine::TypeRegistry::Find(entry->first)) {
      ++entry;
      continue;
    }
    // Logged before the erase, which destroys the key. Erase returns the following entry, so the
    // loop advances by itself.
    engine::Log::Warning("UiConfig: no screen element class named \"{}\"; its contract is left out", entry->first);
    entry = _elementsContracts.erase(entry);
  }
}

}  // namespace presentation
