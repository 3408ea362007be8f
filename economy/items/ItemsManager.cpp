/*
 * Indexes the configured item definitions by id at construction, so that a later lookup is one
 * hash search instead of a walk over the list. The installer hands the configuration to the
 * container under the parameter name that the factory method declares, and the two names must
 * match.
 */
#include "economy/items/ItemsManager.h"

#include "engine/core/Log.h"
#include "engine/serialization/Archive.h"
#include "fundamentals/attributes/StringAttribute.h"
#include "fundamentals/attributes/Tags.h"

namespace economy {

ItemsManager::ItemsManager(engine::Ref<ItemsConfig> itemsConfig) : _itemsConfig(std::move(itemsConfig)) {
  ItemsConfig* config = _itemsConfig.Get();
  // Without a configuration the table stays empty and every lookup answers with an empty
  // reference.
  if (!config) return;
  for (const auto& entry : config->ItemsDatas()) {
    auto* definition = dynamic_cast<fundamentals::IAttributable*>(entry.Get());
    // This also skips an empty entry, since the cast of null is null.
    if (!definition) continue;
    auto id = definition->GetAttribute<fundamentals::StaticsTag, fundamentals::IdAttribute>();
    if (!id) continue;
    // A broken configuration must not stop the game from starting.
    if (!_itemsDatas.emplace(id->Value(), entry).second)
      engine::Log::Error("ItemsConfig: the item id \"{0}\" is defined twice; the later definition is ignored",
                         id->Value());
  }
}

std::shared_ptr<ItemsManager> ItemsManager::Create(
    engine::di::Named<"itemsConfig", engine::Ref<ItemsConfig>> itemsConfig) {
  return std::make_shared<ItemsManager>(itemsConfig.Value());
}

engine::Ref<fundamentals::IData> ItemsManager::GetItemData(const std::string& id) const {
  // A definition whose id is empty does enter the table, but this check keeps it from being found.
  if (id.empty()) return {};
  auto found = _itemsDatas.find(id);
  return found == _itemsDatas.end() ? engine::Ref<fundamentals::IData>() : found->second;
}

void ItemsManagerInstaller::Install(engine::di::ContainerBuilder& builder) {
  builder.RegisterEntryPoint<ItemsManager>(engine::di::Lifetime::Singleton).WithParameter("itemsConfig", _itemsConfig);
}

void ItemsManagerInstaller::Serialize(engine::Archive& archive) {
  engine::di::IInstaller::Serialize(archive);
  archive.Field("_itemsConfig", _itemsConfig);
}

}  // namespace economy
