#pragma once
// Characters and looks: character data assets indexed by id, the unit's character
// attribute, and the handler that copies the named character's attributes onto the
// unit and keeps its arms renderer in step with its mesh and material.
//
// Promises:
// - CharacterAttribute::UpdateValue does nothing only when the held id is non-empty and
//   equal; otherwise it stores the id and raises OnChanged, then OnValueChanged.
// - CharactersManager indexes, in list order, the entries that are attributable and
//   carry a StaticsTag IdAttribute (a later entry of an id replaces an earlier one);
//   GetCharacterData is empty for an empty or unknown id.
// - Applying a character copies each of its attributes, tag by tag in the data's
//   order, into the unit's attribute of exactly that class under the same tag
//   (SetInstance); attributes the unit lacks are never added. The data's StaticsTag id
//   would be copied too: a unit carries no StaticsTag IdAttribute.
// - The handler listens (once per enabling) to the unit's CharactersTag MeshAttribute
//   and MaterialAttribute, which raise only on a change: the arms renderer takes a new
//   mesh as its shared mesh and a new material into its own slot 0. A unit without a
//   CharacterAttribute is left untouched and nothing is listened to.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/di/Container.h"
#include "engine/di/Installer.h"
#include "engine/render/Renderers.h"
#include "engine/scene/Object.h"
#include "frame/saves/SavesManager.h"
#include "fundamentals/attributes/Attributable.h"
#include "fundamentals/attributes/IAttribute.h"
#include "fundamentals/behaviours/AbstractHandler.h"

namespace units {

// One character: its id (StaticsTag IdAttribute) and the attributes of its look.
// Every CharacterData equals every other.
class CharacterData : public fundamentals::AttributableScriptableData {
 public:
  bool Equals(const engine::Trackable* other) const { return dynamic_cast<const CharacterData*>(other) != nullptr; }
  std::size_t GetHashCode() const { return fundamentals::ClassNameHash("CharacterData"); }
};

// The id of the unit's character, under the CharactersTag.
class CharacterAttribute : public fundamentals::IAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(CharacterAttribute)

 public:
  CharacterAttribute() = default;
  explicit CharacterAttribute(std::string value) : _value(std::move(value)) {}

  engine::Event<const std::string&> OnValueChanged;

  const std::string& Value() const { return _value; }
  void UpdateValue(const std::string& value);
  void SetValue(const std::string& value) { UpdateValue(value); }

  void SetInstance(const fundamentals::IAttribute* other) override;
  void UpdateInstance(const fundamentals::IAttribute*) override {}
  std::shared_ptr<fundamentals::IAttribute> CopyInstance() const override;
  void Serialize(engine::Archive& archive) override;

 private:
  std::string _value;
};

class CharactersConfig : public engine::ScriptableObject {
 public:
  const std::vector<engine::Ref<fundamentals::IData>>& CharactersData() const { return _charactersData; }
  void Serialize(engine::Archive& archive) override;

  std::vector<engine::Ref<fundamentals::IData>> _charactersData;
};

class CharactersManager : public engine::di::IInitializable {
 public:
  CharactersManager(engine::Ref<CharactersConfig> charactersConfig, std::shared_ptr<frame::SavesManager> savesManager);
  static std::shared_ptr<CharactersManager> Create(
      engine::di::Named<"charactersConfig", engine::Ref<CharactersConfig>> charactersConfig,
      std::shared_ptr<frame::SavesManager> savesManager);

  engine::Ref<fundamentals::IData> GetCharacterData(const std::string& id) const;
  void Initialize() override {}

 private:
  engine::Ref<CharactersConfig> _charactersConfig;
  std::unordered_map<std::string, engine::Ref<fundamentals::IData>> _charactersDatas;
};

// Registers the one CharactersManager with its configuration ("charactersConfig").
class CharactersManagerInstaller : public engine::di::IInstaller {
 public:
  void Install(engine::di::ContainerBuilder& builder) override;
  void Serialize(engine::Archive& archive) override;

  engine::Ref<CharactersConfig> _charactersConfig;
};

class CharacterAttributeHandler : public fundamentals::AttributeHandler {
 public:
  void Construct(std::shared_ptr<CharactersManager> charactersManager);

  void OnCharacterAttributeChangedHandler(fundamentals::IAttribute& attribute);
  void OnMeshChangedHandler(fundamentals::IAttribute& attribute);
  void OnMaterialChangedHandler(fundamentals::IAttribute& attribute);

  void Serialize(engine::Archive& archive) override;

  engine::Ref<engine::SkinnedMeshRenderer> _armsMeshRenderer;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Initialize();

  std::shared_ptr<CharactersManager> _charactersManager;
  std::shared_ptr<CharacterAttribute> _characterAttribute;
  // The look attributes listened to since the last enabling.
  std::shared_ptr<fundamentals::IAttribute> _meshAttribute;
  std::shared_ptr<fundamentals::IAttribute> _materialAttribute;
};

}  // namespace units
