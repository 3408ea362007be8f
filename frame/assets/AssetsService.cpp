/*
 * Routes each contract to the provider that serves its class. One list holds the given providers
 * first and then entries learnt from lookups, so a derived contract class is worked out once and
 * afterwards found by exact type.
 */
#include "frame/assets/AssetsService.h"

#include <stdexcept>
#include <string>

#include "engine/serialization/TypeRegistry.h"

namespace frame {

AssetsService::AssetsService(const std::vector<std::shared_ptr<IAssetsProvider>>& providers) {
  for (const auto& provider : providers) {
    if (!provider) throw std::invalid_argument("AssetsService: a provider of the list is null");
    std::type_index type(provider->AssetsContractType());
    for (const auto& [known, other] : _assetsProviders)
      if (known == type)
        throw std::invalid_argument("AssetsService: two providers serve " +
                                    engine::TypeRegistry::DisplayName(provider->AssetsContractType()));
    _assetsProviders.emplace_back(type, provider);
  }
  // Marks where the given providers end and learnt entries begin. With two providers, the first
  // lookup of a derived contract class adds a third entry, while this stays 2.
  _ownEntries = _assetsProviders.size();
}

std::shared_ptr<IAssetsProvider> AssetsService::GetAssetsProvider(const fundamentals::IAssetsContract<>& contract) {
  // This is the contract's runtime class, not the interface it is passed as.
  std::type_index type(typeid(contract));
  for (const auto& [known, provider] : _assetsProviders)
    if (known == type) return provider;
  // Only a provider can tell whether its class is a base of the contract's class. A
  // learnt entry that would match implies its provider's own entry matches, and that
  // comes earlier, so asking the providers alone finds the same first entry.
  for (std::size_t i = 0; i < _ownEntries; ++i) {
    std::shared_ptr<IAssetsProvider> provider = _assetsProviders[i].second;
    if (provider->Serves(contract)) {
      // Appending may move the list's storage, which is harmless here because the provider was
      // copied out and the loop uses an index.
      _assetsProviders.emplace_back(type, provider);
      return provider;
    }
  }
  return nullptr;
}

engine::Task<engine::Ref<engine::Trackable>> AssetsService::GetAsset(ContractRef contract,
                                                                     engine::Ref<engine::Transform> container,
                                                                     ProgressCallback progress, AssetClass asked) {
  if (!contract) throw std::invalid_argument("GetAsset: no contract");
  std::shared_ptr<IAssetsProvider> provider = GetAssetsProvider(*contract);
  // A contract that no provider serves gives an empty result, whereas a null contract is an error.
  if (!provider) co_return engine::Ref<engine::Trackable>();
  engine::Task<engine::Ref<engine::Trackable>> pending =
      provider->ProvideAsset(std::move(contract), std::move(container), std::move(progress), asked);
  // The local provider pointer lives as long as this coroutine, so the provider stays alive while
  // its task is pending.
  co_return co_await pending;
}

void AssetsService::RevokeAsset(ContractRef contract) {
  if (!contract) return;
  if (std::shared_ptr<IAssetsProvider> provider = GetAssetsProvider(*contract)) provider->ReleaseAsset(contract);
}

}  // namespace frame
