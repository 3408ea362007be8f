#pragma once
// The lookup of item definitions by item id, filled once from the items configuration.
//
// Promises: entries that are not attributable or have no StaticsTag IdAttribute are
// skipped; a second entry of an id already taken is logged as an error and ignored
// (the first stays). GetItemData is empty for an empty or unknown id and logs nothing.
#include <memory>
#include <string>
#include <unordered_map>

#include "economy/items/ItemData.h"
#include "engine/di/Container.h"
#include "engine/di/Installer.h"

namespace economy {

class ItemsManager : public engine::di::IInitializable {
 public:
  explicit ItemsManager(engine::Ref<ItemsConfig> itemsConfig);
  static std::shared_ptr<ItemsManager> Create(engine::di::Named<"itemsConfig", engine::Ref<ItemsConfig>> itemsConfig);

  engine::Ref<fundamentals::IData> GetItemData(const std::string& id) const;

  void Initialize() override {}

 private:
  engine::Ref<ItemsConfig> _itemsConfig;
  std::unordered_map<std::string, engine::Ref<fundamentals::IData>> _itemsDatas;
};

// Registers the one ItemsManager with its configuration ("itemsConfig").
class ItemsManagerInstaller : public engine::di::IInstaller {
 public:
  void Install(engine::di::ContainerBuilder& builder) override;
  void Serialize(engine::Archive& archive) override;

  engine::Ref<ItemsConfig> _itemsConfig;
};

}  // namespace economy
