#pragma once
// The typed attribute handlers of the core.
//
// Promises (each time the component is enabled): the attributes a handler needs are
// looked up under `_tag` on the attributable while their cache is empty, and a found
// one stays cached for the life of the component; the handler then subscribes its
// reaction to the value attribute's OnValueChanged, and unsubscribes it when disabled,
// so re-enabling never subscribes twice. A missing attribute leaves the handler idle,
// without a message; it is looked up again at the next enabling.
#include <memory>
#include <string>

#include "engine/render/Renderers.h"
#include "engine/ui/TextLabel.h"
#include "fundamentals/attributes/IntAttribute.h"
#include "fundamentals/attributes/ReferenceAttributes.h"
#include "fundamentals/attributes/StringAttribute.h"
#include "fundamentals/behaviours/AbstractHandler.h"

namespace fundamentals {

// Reacts to an integer through its hook, which does nothing here; the current value at
// enabling is not passed to it.
class IntAttributeHandler : public AttributeHandler {
 public:
  virtual void OnValueChangedHandler(int value);

  void SetTag(TagPtr tag) { _tag = std::move(tag); }
  void Serialize(engine::Archive& archive) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

  TagPtr _tag;
  std::shared_ptr<IntAttribute> _intAttribute;
};

// Shows a text attribute in a label: its current value at enabling, then every new one.
class StringAttributeHandler : public AttributeHandler {
 public:
  virtual void OnStringAttributeChanged(const std::string& text);

  void SetText(engine::Ref<engine::ui::TextLabel> text) { _text = std::move(text); }
  void SetTag(TagPtr tag) { _tag = std::move(tag); }
  void Serialize(engine::Archive& archive) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

  engine::Ref<engine::ui::TextLabel> _text;
  TagPtr _tag;
  std::shared_ptr<StringAttribute> _stringAttribute;
};

// Puts a new material into slot `_materialIndex` of the renderer named by the renderer
// attribute; an index outside the renderer's slots changes nothing.
class MaterialAttributeHandler : public AttributeHandler {
 public:
  void SetTag(TagPtr tag) { _tag = std::move(tag); }
  void SetMaterialIndex(int index) { _materialIndex = index; }
  void Serialize(engine::Archive& archive) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

  TagPtr _tag;
  int _materialIndex = 0;
  std::shared_ptr<MaterialAttribute> _materialAttribute;
  std::shared_ptr<RendererAttribute> _rendererAttribute;
  engine::Ref<engine::Renderer> _renderer;

 private:
  void OnMaterialChanged(const MaterialRef& material);
};

// Sets a new mesh on the mesh filter named by the mesh-filter attribute.
class MeshAttributeHandler : public AttributeHandler {
 public:
  void SetTag(TagPtr tag) { _tag = std::move(tag); }
  void Serialize(engine::Archive& archive) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

  TagPtr _tag;
  engine::Ref<engine::MeshFilter> _meshFilter;
  std::shared_ptr<MeshFilterAttribute> _meshFilterAttribute;
  std::shared_ptr<MeshAttribute> _meshAttribute;

 private:
  void OnMeshChanged(const MeshRef& mesh);
};

// Sets a new mesh on the skinned mesh renderer named by the skinned-mesh-renderer
// attribute; when that attribute names another kind of renderer, nothing is set.
class SkinnedMeshAttributeHandler : public AttributeHandler {
 public:
  void SetTag(TagPtr tag) { _tag = std::move(tag); }
  void Serialize(engine::Archive& archive) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

  TagPtr _tag;
  std::shared_ptr<MeshAttribute> _meshAttribute;
  std::shared_ptr<SkinnedMeshRendererAttribute> _skinnedMeshRendererAttribute;
  engine::Ref<engine::SkinnedMeshRenderer> _skinnedMeshRenderer;

 private:
  void OnMeshChanged(const MeshRef& mesh);
};

}  // namespace fundamentals
