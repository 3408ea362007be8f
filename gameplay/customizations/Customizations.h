#pragma once
// Customizations, the manager half: the customizable kinds and their options, and the
// manager that keeps the chosen option of each kind in the gameplay save file.
//
// Promises:
// - Initialize takes a stored table unchanged; with none (or one that cannot be read,
//   which is logged) it takes the configured initial options and stores them at once.
// - SetCustomizationOption raises OnCustomizationOptionChanged, then saves;
//   SetCustomizationOptionSilent saves without the event.
// - CleanupSaves deletes the whole gameplay save file (every gameplay key goes with
//   it) and refills the table from the initial options without saving, as a restart
//   would, so the next level shows them.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Event.h"
#include "engine/di/Container.h"
#include "engine/di/Installer.h"
#include "engine/scene/Object.h"
#include "engine/serialization/OrderedMap.h"
#include "frame/saves/SavesManager.h"
#include "fundamentals/attributes/Attributable.h"
#include "fundamentals/attributes/IAttribute.h"

namespace gameplay {

using CustomizationsOptions = engine::OrderedMap<std::string, std::string>;

// One customizable kind: its IdAttribute and its options (CustomizationOptionData
// attributes), all under StaticsTag.
class CustomizationData : public fundamentals::AttributableScriptableData {};

// One option of a kind: its IdAttribute and the model to show (a
// GameObjectContractAttribute) under StaticsTag. As an attribute it is the shared
// asset itself: copies are the option, setting and merging do nothing, and it equals
// only itself, so a kind holds any number of options under one tag.
class CustomizationOptionData : public fundamentals::AttributableScriptableData, public fundamentals::IAttribute {
 public:
  std::shared_ptr<fundamentals::IAttribute> GetInstance() override { return Self(); }
  std::shared_ptr<fundamentals::IAttribute> CopyInstance() const override { return Self(); }
  void SetInstance(const fundamentals::IAttribute*) override {}
  void UpdateInstance(const fundamentals::IAttribute*) override {}

  void Serialize(engine::Archive& archive) override { AttributableScriptableData::Serialize(archive); }

 private:
  // An owner shared with the asset's holder; without one (an asset not held by a
  // shared owner) a pointer that owns nothing.
  std::shared_ptr<fundamentals::IAttribute> Self() const;
};

class CustomizationsConfig : public engine::ScriptableObject {
 public:
  const std::string& CustomizationDatabaseKey() const { return _customizationDatabaseKey; }
  const CustomizationsOptions& CustomizationsInitOptions() const { return _customizationsInitOptions; }
  const std::vector<engine::Ref<fundamentals::IData>>& CustomizationsData() const { return _customizationsData; }

  void Serialize(engine::Archive& archive) override;

  std::string _customizationDatabaseKey;
  CustomizationsOptions _customizationsInitOptions;
  std::vector<engine::Ref<fundamentals::IData>> _customizationsData;
};

class CustomizationsManager : public engine::di::IInitializable {
 public:
  // (customization id, option id)
  engine::Event<const std::string&, const std::string&> OnCustomizationOptionChanged;

  // Looks up the configured kinds by their id; those without one are left out.
  void Construct(engine::di::Named<"customizationsConfig", engine::Ref<CustomizationsConfig>> customizationsConfig,
                 std::shared_ptr<frame::SavesManager> savesManager);
  void Initialize() override;

  // The kind with the id, or empty.
  engine::Ref<fundamentals::IData> GetCustomizationData(const std::string& customizationDataId) const;
  // The kind's option whose id is the stored one, or empty.
  engine::Ref<fundamentals::IData> GetCustomizationOptionData(const std::string& customizationDataId) const;

  void SetCustomizationOption(const std::string& customizationDataId, const std::string& customizationOptionDataId);
  void SetCustomizationOptionSilent(const std::string& customizationDataId,
                                    const std::string& customizationOptionDataId);
  void ProvideCustomizationsOptionsToDatabase();
  void CleanupSaves();

  const CustomizationsOptions& Options() const { return _customizationsOptions; }

 private:
  engine::Ref<CustomizationsConfig> _customizationsConfig;
  std::shared_ptr<frame::SavesManager> _savesManager;
  std::unordered_map<std::string, engine::Ref<fundamentals::IData>> _customizationsData;
  CustomizationsOptions _customizationsOptions;
  engine::TypeNames _customizationsJsonSerializerSettings = engine::TypeNames::All;
};

class CustomizationsManagerInstaller : public engine::di::IInstaller {
 public:
  void Install(engine::di::ContainerBuilder& builder) override;
  void Serialize(engine::Archive& archive) override;

  engine::Ref<CustomizationsConfig> _customizationsConfig;
};

// The IdAttribute value under StaticsTag, or the empty text.
std::string StaticId(const fundamentals::IAttributable& attributable);

}  // namespace gameplay
