/*
 * Connects attributes to the things that show them: a hook for integers, a label, a material slot,
 * a mesh filter or a skinned mesh renderer. On enabling, a handler finds its attributes through
 * Lookup, picks up the target it writes to where an attribute names one, and subscribes to the
 * value attribute. From then on OnValueChanged drives the reaction, until OnDisable removes the
 * subscription. The Serialize bodies of the two base handlers are here as well.
 */
#include "fundamentals/behaviours/AttributeHandlers.h"

#include "engine/serialization/Archive.h"

namespace fundamentals {
namespace {

// The first X (or derived) under the tag, kept once found.
template <class X>
void Lookup(std::shared_ptr<X>& cache, const engine::Ref<IAttributable>& attributable, const TagPtr& tag) {
  // A filled cache ends the search, so a tag or attributable set after the first find does not
  // move the handler to another attribute.
  if (cache) return;
  // Without an attributable the cache stays empty, and the callers test for that before they
  // subscribe.
  if (IAttributable* a = attributable.Get()) cache = a->GetAttribute<ITag, X>(tag, nullptr);
}

}  // namespace

void AbstractHandler::Serialize(engine::Archive& archive) {
  engine::Component::Serialize(archive);
  archive.Field("_isActive", _isActive);
}

void AttributeHandler::Serialize(engine::Archive& archive) {
  AbstractHandler::Serialize(archive);
  archive.Field("_attributable", _attributable);
}

// ---------------------------------------------------------------- integer

void IntAttributeHandler::OnValueChangedHandler(int) {}

void IntAttributeHandler::OnEnable() {
  Lookup(_intAttribute, _attributable, _tag);
  if (!_intAttribute) return;
  // The method is virtual, so a subclass that overrides the hook receives the values without
  // subscribing itself.
  _intAttribute->OnValueChanged.Subscribe<&IntAttributeHandler::OnValueChangedHandler>(this);
}

void IntAttributeHandler::OnDisable() {
  // Must name the same method and object as the Subscribe call, or the handler would stay attached
  // while disabled.
  if (_intAttribute) _intAttribute->OnValueChanged.Unsubscribe<&IntAttributeHandler::OnValueChangedHandler>(this);
}

void IntAttributeHandler::Serialize(engine::Archive& archive) {
  AttributeHandler::Serialize(archive);
  archive.Field("_tag", _tag);
}

// ---------------------------------------------------------------- string

void StringAttributeHandler::OnStringAttributeChanged(const std::string& text) {
  if (engine::ui::TextLabel* label = _text.Get()) label->SetText(text);
}

void StringAttributeHandler::OnEnable() {
  Lookup(_stringAttribute, _attributable, _tag);
  if (!_stringAttribute) return;
  // Written straight to the label, since the event reports later changes only. An override of
  // OnStringAttributeChanged therefore does not see this first text.
  if (engine::ui::TextLabel* label = _text.Get()) label->SetText(_stringAttribute->Value());
  _stringAttribute->OnValueChanged.Subscribe<&StringAttributeHandler::OnStringAttributeChanged>(this);
}

void StringAttributeHandler::OnDisable() {
  if (_stringAttribute)
    _stringAttribute->OnValueChanged.Unsubscribe<&StringAttributeHandler::OnStringAttributeChanged>(this);
}

void StringAttributeHandler::Serialize(engine::Archive& archive) {
  AttributeHandler::Serialize(archive);
  archive.Field("_text", _text);
  archive.Field("_tag", _tag);
}

// ---------------------------------------------------------------- material

void MaterialAttributeHandler::OnEnable() {
  // Both lookups use one tag; the class of the cache pointer decides which attribute each of them
  // finds.
  Lookup(_rendererAttribute, _attributable, _tag);
  Lookup(_materialAttribute, _attributable, _tag);
  // Read again at each enabling, because a renderer attribute raises no event when its reference
  // changes.
  if (_rendererAttribute) _renderer = _rendererAttribute->Value();
  if (_materialAttribute) _materialAttribute->OnValueChanged.Subscribe<&MaterialAttributeHandler::OnMaterialChanged>(this);
}

void MaterialAttributeHandler::OnDisable() {
  if (_materialAttribute)
    _materialAttribute->OnValueChanged.Unsubscribe<&MaterialAttributeHandler::OnMaterialChanged>(this);
}

void MaterialAttributeHandler::OnMaterialChanged(const MaterialRef& material) {
  engine::Renderer* renderer = _renderer.Get();
  if (!renderer) return;
  std::vector<engine::Ref<engine::Material>> materials = renderer->Materials();
  // Editor data may name a slot the renderer lacks: better no change than a bad write.
  if (_materialIndex < 0 || _materialIndex >= static_cast<int>(materials.size())) return;
  // The list is a local copy, so one entry is swapped and the whole list is handed back. With
  // three slots, indexes 0 to 2 get this far; index 1 replaces the second material and the other
  // two return unchanged.
  materials[static_cast<std::size_t>(_materialIndex)] = material;
  renderer->SetMaterials(std::move(materials));
}

void MaterialAttributeHandler::Serialize(engine::Archive& archive) {
  AttributeHandler::Serialize(archive);
  archive.Field("_tag", _tag);
  archive.Field("_materialIndex", _materialIndex);
}

// ---------------------------------------------------------------- mesh

void MeshAttributeHandler::OnEnable() {
  Lookup(_meshFilterAttribute, _attributable, _tag);
  Lookup(_meshAttribute, _attributable, _tag);
  if (_meshFilterAttribute) _meshFilter = _meshFilterAttribute->Value();
  // Subscribes even when no mesh filter was found; OnMeshChanged tests the reference on each call.
  if (_meshAttribute) _meshAttribute->OnValueChanged.Subscribe<&MeshAttributeHandler::OnMeshChanged>(this);
}

void MeshAttributeHandler::OnDisable() {
  if (_meshAttribute) _meshAttribute->OnValueChanged.Unsubscribe<&MeshAttributeHandler::OnMeshChanged>(this);
}

void MeshAttributeHandler::OnMeshChanged(const MeshRef& mesh) {
  if (engine::MeshFilter* filter = _meshFilter.Get()) filter->SetSharedMesh(mesh);
}

void MeshAttributeHandler::Serialize(engine::Archive& archive) {
  AttributeHandler::Serialize(archive);
  archive.Field("_tag", _tag);
}

// ---------------------------------------------------------------- skinned mesh

void SkinnedMeshAttributeHandler::OnEnable() {
  Lookup(_skinnedMeshRendererAttribute, _attributable, _tag);
  Lookup(_meshAttribute, _attributable, _tag);
  // The attribute inherits a reference to a general renderer, so it has to be narrowed to the
  // skinned kind before a mesh can be set on it.
  if (_skinnedMeshRendererAttribute)
    _skinnedMeshRenderer = _skinnedMeshRendererAttribute->Value().As<engine::SkinnedMeshRenderer>();
  if (_meshAttribute) _meshAttribute->OnValueChanged.Subscribe<&SkinnedMeshAttributeHandler::OnMeshChanged>(this);
}

void SkinnedMeshAttributeHandler::OnDisable() {
  if (_meshAttribute) _meshAttribute->OnValueChanged.Unsubscribe<&SkinnedMeshAttributeHandler::OnMeshChanged>(this);
}

void SkinnedMeshAttributeHandler::OnMeshChanged(const MeshRef& mesh) {
  if (engine::SkinnedMeshRenderer* renderer = _skinnedMeshRenderer.Get()) renderer->SetSharedMesh(mesh);
}

void SkinnedMeshAttributeHandler::Serialize(engine::Archive& archive) {
  AttributeHandler::Serialize(archive);
  // Only the tag is archived here; the cached attributes and the renderer are found again on
  // enabling.
  archive.Field("_tag", _tag);
}

}  // namespace fundamentals
