/*
 * Holds the chosen option id for each customization id and keeps these choices in the gameplay
 * saves. Construct indexes the configured data by static id and must run before Initialize, which
 * fills the choices from the save or else from the config's initial options. The setters change
 * one choice and write the whole map back. Lookups join both maps: the customization id gives the
 * data and the chosen option id, which is then searched for among the data's option attributes.
 */
#include "gameplay/customizations/Customizations.h"

#include <exception>
#include <optional>

#include "engine/core/Log.h"
#include "fundamentals/attributes/StringAttribute.h"
#include "fundamentals/attributes/Tags.h"

namespace gameplay {

using fundamentals::IAttributable;
using fundamentals::IData;
using fundamentals::StaticsTag;

// Returns an empty string when there is no id attribute, which callers treat as having no id. The
// const_cast is there only to call GetAttribute.
std::string StaticId(const IAttributable& attributable) {
  auto id = const_cast<IAttributable&>(attributable).GetAttribute<StaticsTag, fundamentals::IdAttribute>();
  return id ? id->Value() : std::string();
}

std::shared_ptr<fundamentals::IAttribute> CustomizationOptionData::Self() const {
  auto* self = const_cast<CustomizationOptionData*>(this);
  if (auto owned = self->weak_from_this().lock()) return owned;
  // With no shared owner, the aliasing constructor gives a pointer that owns nothing: it neither
  // deletes the object nor keeps it alive, so it must not be used after the object is gone.
  return std::shared_ptr<fundamentals::IAttribute>(std::shared_ptr<fundamentals::IAttribute>(), self);
}

void CustomizationsConfig::Serialize(engine::Archive& archive) {
  engine::ScriptableObject::Serialize(archive);
  archive.Field("_customizationDatabaseKey", _customizationDatabaseKey);
  archive.Field("_customizationsInitOptions", _customizationsInitOptions);
  archive.Field("_customizationsData", _customizationsData);
}

void CustomizationsManager::Construct(
    engine::di::Named<"customizationsConfig", engine::Ref<CustomizationsConfig>> customizationsConfig,
    std::shared_ptr<frame::SavesManager> savesManager) {
  _customizationsConfig = customizationsConfig.Value();
  _savesManager = std::move(savesManager);
  if (!_customizationsConfig) return;
  for (const engine::Ref<IData>& data : _customizationsConfig->CustomizationsData()) {
    auto* attributable = dynamic_cast<IAttributable*>(data.Get());
    if (!attributable) continue;
    std::string id = StaticId(*attributable);
    // Data without an id cannot be looked up and is left out. When two entries share an id, the
    // later one replaces the earlier.
    if (!id.empty()) _customizationsData[id] = data;
  }
}

void CustomizationsManager::Initialize() {
  if (!_customizationsConfig || !_savesManager) return;
  const std::string& key = _customizationsConfig->CustomizationDatabaseKey();
  const std::string text = _savesManager->LoadKeyData<frame::GameplaySavesAlias>(key);
  std::optional<CustomizationsOptions> stored;
  // Empty text means nothing is stored, which is not an error, so it is not parsed or logged.
  if (!text.empty()) {
    try {
      stored = engine::FromJson<std::optional<CustomizationsOptions>>(
          text, _customizationsJsonSerializerSettings, frame::SaveFileName<frame::GameplaySavesAlias>());
    } catch (const std::exception& e) {
      engine::Log::Error("Customizations value \"{}\" cannot be read, the initial options are used: {}",
                         engine::Excerpt(key), engine::Excerpt(e.what(), 200));
    }
  }
  // Still empty if nothing was stored or reading failed. A stored map without entries does count
  // as stored, so the initial options are then not applied.
  if (stored) {
    // The save and the initial options are not merged: if the config starts a and b but the save
    // holds only a, b has no option.
    for (const auto& [id, option] : *stored) _customizationsOptions[id] = option;
    return;
  }
  for (const auto& [id, option] : _customizationsConfig->CustomizationsInitOptions()) _customizationsOptions[id] = option;
  // Saved at once, so the next start finds stored options; this also replaces a value that could
  // not be read.
  ProvideCustomizationsOptionsToDatabase();
}

engine::Ref<IData> CustomizationsManager::GetCustomizationData(const std::string& customizationDataId) const {
  auto it = _customizationsData.find(customizationDataId);
  return it == _customizationsData.end() ? engine::Ref<IData>() : it->second;
}

// With "floor" stored as "oak", this finds the data whose id is "floor" and returns its option
// attribute whose id is "oak". An unknown customization, or an option the data does not list,
// gives an empty reference.
engine::Ref<IData> CustomizationsManager::GetCustomizationOptionData(const std::string& customizationDataId) const {
  auto stored = _customizationsOptions.find(customizationDataId);
  if (stored == _customizationsOptions.end()) return {};
  engine::Ref<IData> data = GetCustomizationData(customizationDataId);
  auto* attributable = dynamic_cast<IAttributable*>(data.Get());
  if (!attributable) return {};
  for (const auto& attribute : attributable->GetAttributes<StaticsTag, CustomizationOptionData>()) {
    auto* option = dynamic_cast<CustomizationOptionData*>(attribute.get());
    if (!option) continue;
    const std::string id = StaticId(*option);
    // The empty check keeps an option without an id from matching a stored empty option id.
    if (!id.empty() && id == stored->second) return engine::Ref<IData>(option);
  }
  return {};
}

void CustomizationsManager::SetCustomizationOption(const std::string& customizationDataId,
                                                   const std::string& customizationOptionDataId) {
  // Stored before the event is raised, because listeners such as CustomizationObject read the
  // option back from this manager. Neither id is checked against the config.
  _customizationsOptions[customizationDataId] = customizationOptionDataId;
  OnCustomizationOptionChanged.Raise(customizationDataId, customizationOptionDataId);
  ProvideCustomizationsOptionsToDatabase();
}

// Without the event, an enabled CustomizationObject keeps its old model until its next Display.
void CustomizationsManager::SetCustomizationOptionSilent(const std::string& customizationDataId,
                                                         const std::string& customizationOptionDataId) {
  _customizationsOptions[customizationDataId] = customizationOptionDataId;
  ProvideCustomizationsOptionsToDatabase();
}

void CustomizationsManager::ProvideCustomizationsOptionsToDatabase() {
  if (!_customizationsConfig || !_savesManager) return;
  // The whole map goes under one key, with the same serializer settings that Initialize reads it
  // with; the two must stay in agreement.
  _savesManager->SaveKeyValue<frame::GameplaySavesAlias>(_customizationsConfig->CustomizationDatabaseKey(),
                                                         _customizationsOptions,
                                                         _customizationsJsonSerializerSettings);
}

void CustomizationsManager::CleanupSaves() {
  if (_savesManager) _savesManager->DeleteSaves<frame::GameplaySavesAlias>();
  // Cleared before refilling, so choices for ids absent from the initial options do not survive.
  // No event is raised, so models already on show are not updated here.
  _customizationsOptions.clear();
  // As a restart would: the next level shows the initial options, still unsaved.
  if (_customizationsConfig)
    for (const auto& [id, option] : _customizationsConfig->CustomizationsInitOptions()) _customizationsOptions[id] = option;
}

void CustomizationsManagerInstaller::Install(engine::di::ContainerBuilder& builder) {
  // The parameter name must equal the one in the Named argument of Construct, which is how the
  // config is matched to it. As a singleton, one manager and its choices serve all users of the
  // container.
  builder.RegisterEntryPoint<CustomizationsManager>(engine::di::Lifetime::Singleton)
      .WithParameter("customizationsConfig", _customizationsConfig);
}

void CustomizationsManagerInstaller::Serialize(engine::Archive& archive) {
  engine::di::IInstaller::Serialize(archive);
  archive.Field("_customizationsConfig", _customizationsConfig);
}

}  // namespace gameplay
