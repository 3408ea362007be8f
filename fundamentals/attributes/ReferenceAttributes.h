#pragma once
// Attributes that hold references to scene objects, components and assets. They are
// authored in data files (the references resolve through the document's hooks) and
// are never part of a save.
#include "engine/scene/GameObject.h"
#include "engine/serialization/Archive.h"
#include "engine/scene/Transform.h"
#include "fundamentals/attributes/EngineRefs.h"
#include "fundamentals/attributes/IAttributable.h"
#include "fundamentals/attributes/IAttribute.h"

namespace fundamentals {

// A reference changed only through SetInstance, skipped when equal by engine equality;
// notifies OnChanged then OnValueChanged.
template <class Self, class R>
class AssignedReferenceAttribute : public IAttribute {
 public:
  AssignedReferenceAttribute() = default;
  explicit AssignedReferenceAttribute(R value) : _value(std::move(value)) {}

  engine::Event<const R&> OnValueChanged;

  const R& Value() const { return _value; }

  void SetInstance(const IAttribute* other) override {
    auto* source = dynamic_cast<const Self*>(other);
    if (!source || source->Value() == _value) return;
    _value = source->Value();
    OnChanged.Raise(*this);
    OnValueChanged.Raise(_value);
  }
  void UpdateInstance(const IAttribute*) override {}
  std::shared_ptr<IAttribute> CopyInstance() const override {
    auto copy = std::make_shared<Self>();
    copy->SetInstance(this);
    return copy;
  }
  void Serialize(engine::Archive& archive) override {
    IAttribute::Serialize(archive);
    archive.Field("_value", _value);
  }

 protected:
  R _value;
};

// A component reference set only in data: SetInstance does nothing, no event is ever
// raised, and a copy is empty.
template <class Self, class R>
class AuthoredReferenceAttribute : public IAttribute {
 public:
  AuthoredReferenceAttribute() = default;
  explicit AuthoredReferenceAttribute(R value) : _value(std::move(value)) {}

  engine::Event<const R&> OnValueChanged;

  const R& Value() const { return _value; }

  void SetInstance(const IAttribute*) override {}
  void UpdateInstance(const IAttribute*) override {}
  std::shared_ptr<IAttribute> CopyInstance() const override { return std::make_shared<Self>(); }
  void Serialize(engine::Archive& archive) override {
    IAttribute::Serialize(archive);
    archive.Field("_value", _value);
  }

 protected:
  R _value;
};

// Notifies OnValueChanged before OnChanged.
class TransformAttribute : public IAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(TransformAttribute)

 public:
  TransformAttribute() = default;
  explicit TransformAttribute(engine::Ref<engine::Transform> value) : _value(std::move(value)) {}

  engine::Event<const engine::Ref<engine::Transform>&> OnValueChanged;

  const engine::Ref<engine::Transform>& Value() const { return _value; }
  // Skipped when equal by engine equality.
  void SetValue(const engine::Ref<engine::Transform>& value);

  void SetInstance(const IAttribute* other) override;
  void UpdateInstance(const IAttribute*) override {}
  std::shared_ptr<IAttribute> CopyInstance() const override;
  void Serialize(engine::Archive& archive) override;

 protected:
  engine::Ref<engine::Transform> _value;
};

// The top anchor of an object; its copy is a plain TransformAttribute.
class TopPointAttribute : public TransformAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(TopPointAttribute)

 public:
  using TransformAttribute::TransformAttribute;
};

// Notifies OnValueChanged before OnChanged.
class AttributableAttribute : public IAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(AttributableAttribute)

 public:
  AttributableAttribute() = default;
  explicit AttributableAttribute(engine::Ref<IAttributable> value) : _value(std::move(value)) {}

  engine::Event<const engine::Ref<IAttributable>&> OnValueChanged;

  const engine::Ref<IAttributable>& Value() const { return _value; }
  // Skipped when it is the same reference.
  void SetValue(const engine::Ref<IAttributable>& value);

  void SetInstance(const IAttribute* other) override;
  void UpdateInstance(const IAttribute*) override {}
  std::shared_ptr<IAttribute> CopyInstance() const override;
  void Serialize(engine::Archive& archive) override;

 protected:
  engine::Ref<IAttributable> _value;
};

class ColliderAttribute : public IAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(ColliderAttribute)

 public:
  ColliderAttribute() = default;
  explicit ColliderAttribute(ColliderRef value) : _value(std::move(value)) {}

  engine::Event<const ColliderRef&> OnValueChanged;

  const ColliderRef& Value() const { return _value; }
  // Skipped when equal by engine equality; notifies OnChanged then OnValueChanged.
  virtual void SetValue(const ColliderRef& value);

  void SetInstance(const IAttribute* other) override;
  void UpdateInstance(const IAttribute*) override {}
  std::shared_ptr<IAttribute> CopyInstance() const override;
  void Serialize(engine::Archive& archive) override;

 protected:
  ColliderRef _value;
};

class GameObjectAttribute : public AssignedReferenceAttribute<GameObjectAttribute, engine::Ref<engine::GameObject>> {
  FUNDAMENTALS_EQUAL_BY_CLASS(GameObjectAttribute)

 public:
  using AssignedReferenceAttribute::AssignedReferenceAttribute;
};

class MaterialAttribute : public AssignedReferenceAttribute<MaterialAttribute, MaterialRef> {
  FUNDAMENTALS_EQUAL_BY_CLASS(MaterialAttribute)

 public:
  using AssignedReferenceAttribute::AssignedReferenceAttribute;
};

class MeshAttribute : public AssignedReferenceAttribute<MeshAttribute, MeshRef> {
  FUNDAMENTALS_EQUAL_BY_CLASS(MeshAttribute)

 public:
  using AssignedReferenceAttribute::AssignedReferenceAttribute;
};

// Icons.
class SpriteAttribute : public AssignedReferenceAttribute<SpriteAttribute, SpriteRef> {
  FUNDAMENTALS_EQUAL_BY_CLASS(SpriteAttribute)

 public:
  using AssignedReferenceAttribute::AssignedReferenceAttribute;
};

class MeshFilterAttribute : public AuthoredReferenceAttribute<MeshFilterAttribute, MeshFilterRef> {
  FUNDAMENTALS_EQUAL_BY_CLASS(MeshFilterAttribute)

 public:
  using AuthoredReferenceAttribute::AuthoredReferenceAttribute;
};

class RendererAttribute : public AuthoredReferenceAttribute<RendererAttribute, RendererRef> {
  FUNDAMENTALS_EQUAL_BY_CLASS(RendererAttribute)

 public:
  using AuthoredReferenceAttribute::AuthoredReferenceAttribute;
};

// Its copy is an empty RendererAttribute.
class SkinnedMeshRendererAttribute : public RendererAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(SkinnedMeshRendererAttribute)

 public:
  using RendererAttribute::RendererAttribute;
};

}  // namespace fundamentals
