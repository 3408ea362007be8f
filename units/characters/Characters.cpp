/*
 * Turns the character id held by a unit into that unit's look. The manager builds its index once,
 * in the constructor; the handler looks the id up on enabling and after each change of the
 * character attribute, then copies the attributes it finds into the unit's own. Those copies make
 * the unit's mesh and material attributes raise their events, which the same handler passes on to
 * the arms renderer. The two look subscriptions therefore have to exist before the first copy.
 */
#include "units/characters/Characters.h"

#include "engine/serialization/Archive.h"
#include "fundamentals/attributes/ReferenceAttributes.h"
#include "fundamentals/attributes/StringAttribute.h"
#include "fundamentals/attributes/Tags.h"

namespace units {

using fundamentals::IAttribute;

// ---------------------------------------------------------------- attribute

void CharacterAttribute::UpdateValue(const std::string& value) {
  // An empty held id never counts as unchanged: "" set over "" still raises both events, while "a"
  // set over "a" raises neither.
  if (!_value.empty() && _value == value) return;
  // Stored before either event, so a listener that reads Value() gets the new id. OnValueChanged
  // passes the member itself, so if an OnChanged listener sets another id, that later id is what
  // it reports.
  _value = value;
  OnChanged.Raise(*this);
  OnValueChanged.Raise(_value);
}

void CharacterAttribute::SetInstance(const IAttribute* other) {
  // Null or an attribute of another class fails the cast and leaves the id alone. A match goes
  // through UpdateValue, so listeners hear of a copied id as they do of a set one.
  if (auto* source = dynamic_cast<const CharacterAttribute*>(other)) UpdateValue(source->Value());
}

std::shared_ptr<IAttribute> CharacterAttribute::CopyInstance() const {
  // Only the id is carried over; listeners stay with the original.
  auto copy = std::make_shared<CharacterAttribute>();
  copy->SetInstance(this);
  return copy;
}

void CharacterAttribute::Serialize(engine::Archive& archive) {
  IAttribute::Serialize(archive);
  archive.Field("_value", _value);
}

// ---------------------------------------------------------------- config and manager

void CharactersConfig::Serialize(engine::Archive& archive) {
  engine::ScriptableObject::Serialize(archive);
  archive.Field("_charactersData", _charactersData);
}

CharactersManager::CharactersManager(engine::Ref<CharactersConfig> charactersConfig,
                                     std::shared_ptr<frame::SavesManager>)
    : _charactersConfig(std::move(charactersConfig)) {
  // Without a configuration the index stays empty, and every lookup then returns an empty
  // reference.
  CharactersConfig* config = _charactersConfig.Get();
  if (!config) return;
  for (const auto& entry : config->CharactersData()) {
    // Entries are stored as IData, so this casts across to the interface that gives attributes. A
    // null entry also yields null here and is skipped.
    auto* data = dynamic_cast<fundamentals::IAttributable*>(entry.Get());
    if (!data) continue;
    auto id = data->GetAttribute<fundamentals::StaticsTag, fundamentals::IdAttribute>();
    if (!id) continue;
    // The key is the id's value at this moment; changing the id attribute later does not move the
    // entry.
    _charactersDatas[id->Value()] = entry;
  }
}

std::shared_ptr<CharactersManager> CharactersManager::Create(
    engine::di::Named<"charactersConfig", engine::Ref<CharactersConfig>> charactersConfig,
    std::shared_ptr<frame::SavesManager> savesManager) {
  return std::make_shared<CharactersManager>(charactersConfig.Value(), std::move(savesManager));
}

engine::Ref<fundamentals::IData> CharactersManager::GetCharacterData(const std::string& id) const {
  // Checked before the search, so even an entry indexed under an empty id cannot be fetched.
  if (id.empty()) return {};
  auto found = _charactersDatas.find(id);
  return found == _charactersDatas.end() ? engine::Ref<fundamentals::IData>() : found->second;
}

void CharactersManagerInstaller::Install(engine::di::ContainerBuilder& builder) {
  // The parameter name has to equal the one in the Named argument of CharactersManager::Create,
  // which receives this configuration.
  builder.RegisterEntryPoint<CharactersManager>(engine::di::Lifetime::Singleton)
      .WithParameter("charactersConfig", _charactersConfig);
}

void CharactersManagerInstaller::Serialize(engine::Archive& archive) {
  engine::di::IInstaller::Serialize(archive);
  archive.Field("_charactersConfig", _charactersConfig);
}

// ---------------------------------------------------------------- handler

void CharacterAttributeHandler::Construct(std::shared_ptr<CharactersManager> charactersManager) {
  _charactersManager = std::move(charactersManager);
}

void CharacterAttributeHandler::OnEnable() {
  fundamentals::IAttributable* unit = _attributable.Get();
  // Looked up once and kept across disabling, unlike the mesh and material attributes, which are
  // fetched again on each enabling.
  if (!_characterAttribute && unit) _characterAttribute = unit->GetAttribute<fundamentals::CharactersTag, CharacterAttribute>();
  if (!_characterAttribute || !unit) return;
  _meshAttribute = unit->GetAttribute<fundamentals::CharactersTag, fundamentals::MeshAttribute>();
  _materialAttribute = unit->GetAttribute<fundamentals::CharactersTag, fundamentals::MaterialAttribute>();
  if (_meshAttribute) _meshAttribute->OnChanged.Subscribe<&CharacterAttributeHandler::OnMeshChangedHandler>(this);
  if (_materialAttribute)
    _materialAttribute->OnChanged.Subscribe<&CharacterAttributeHandler::OnMaterialChangedHandler>(this);
  // Runs after the two look subscriptions, so a mesh or material changed by this copy reaches the
  // arms at once. Changes of the character itself are listened to only afterwards.
  Initialize();
  _characterAttribute->OnChanged.Subscribe<&CharacterAttributeHandler::OnCharacterAttributeChangedHandler>(this);
}

void CharacterAttributeHandler::OnDisable() {
  // Without a character attribute OnEnable returned before subscribing to anything, so there is
  // nothing to undo.
  if (!_characterAttribute) return;
  _characterAttribute->OnChanged.Unsubscribe<&CharacterAttributeHandler::OnCharacterAttributeChangedHandler>(this);
  if (_meshAttribute) _meshAttribute->OnChanged.Unsubscribe<&CharacterAttributeHandler::OnMeshChangedHandler>(this);
  if (_materialAttribute)
    _materialAttribute->OnChanged.Unsubscribe<&CharacterAttributeHandler::OnMaterialChangedHandler>(this);
  _meshAttribute.reset();
  _materialAttribute.reset();
}

void CharacterAttributeHandler::Initialize() {
  fundamentals::IAttributable* unit = _attributable.Get();
  if (!unit || !_characterAttribute || !_charactersManager) return;
  // An unknown id gives null here, and the unit then keeps the look it had.
  auto* data = dynamic_cast<CharacterData*>(_charactersManager->GetCharacterData(_characterAttribute->Value()).Get());
  if (!data) return;
  // A snapshot: copying raises events whose handlers may change the data's lists.
  std::vector<std::pair<fundamentals::TagPtr, fundamentals::AttributeList>> entries;
  for (const auto& [tag, list] : data->Attributes()) entries.emplace_back(tag, list);
  for (const auto& [tag, list] : entries) {
    if (!tag) continue;
    for (const auto& attribute : list) {
      if (!attribute) continue;
      // Only values travel: the unit keeps its own attribute objects, and with them their
      // listeners.
      if (auto held = unit->GetAttribute<fundamentals::ITag, IAttribute>(tag, attribute)) held->SetInstance(attribute.get());
    }
  }
}

void CharacterAttributeHandler::OnCharacterAttributeChangedHandler(IAttribute&) { Initialize(); }

void CharacterAttributeHandler::OnMeshChangedHandler(IAttribute& attribute) {
  auto* mesh = dynamic_cast<fundamentals::MeshAttribute*>(&attribute);
  engine::SkinnedMeshRenderer* arms = _armsMeshRenderer.Get();
  if (mesh && arms) arms->SetSharedMesh(mesh->Value());
}

void CharacterAttributeHandler::OnMaterialChangedHandler(IAttribute& attribute) {
  auto* material = dynamic_cast<fundamentals::MaterialAttribute*>(&attribute);
  engine::SkinnedMeshRenderer* arms = _armsMeshRenderer.Get();
  if (!material || !arms) return;
  // The renderer's own material: its slot 0.
  std::vector<engine::Ref<engine::Material>> slots = arms->Materials();
  // An empty list gains one slot; otherwise only the first changes, so [a, b] given c becomes [c,
  // b].
  if (slots.empty())
    slots.push_back(material->Value());
  else
    slots[0] = material->Value();
  arms->SetMaterials(std::move(slots));
}

void CharacterAttributeHandler::Serialize(engine::Archive& archive) {
  fundamentals::AttributeHandler::Serialize(archive);
  archive.Field("_armsMeshRenderer", _armsMeshRenderer);
}

}  // namespace units
