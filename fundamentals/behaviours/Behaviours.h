#pragma once
// The general-purpose behaviours of the core. They never ask the implementor for
// anything; they only pass it on. A reference left empty in data makes the step that
// needs it do nothing.
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/di/Resolver.h"
#include "engine/events/InspectorEvent.h"
#include "engine/render/Renderers.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "fundamentals/attributes/IAttributable.h"
#include "fundamentals/attributes/Tags.h"
#include "fundamentals/behaviours/IBehaviour.h"

namespace fundamentals {

using GameObjectList = std::vector<engine::Ref<engine::GameObject>>;

// Adds the marker `_attribute` itself under the effects tag, unless a marker of exactly
// its class is there already; Interrupt removes it.
class AddEffectAttribute : public IBehaviour {
 public:
  AddEffectAttribute() : _effectsTag(std::make_shared<EffectsTag>()) {}
  AddEffectAttribute(engine::Ref<IAttributable> attributable, AttributePtr attribute)
      : _attributable(std::move(attributable)), _attribute(std::move(attribute)), _effectsTag(std::make_shared<EffectsTag>()) {}

  void Interrupt(IImplementor& implementor) override;
  void Perform(IImplementor& implementor) override;
  void Serialize(engine::Archive& archive) override;

 private:
  engine::Ref<IAttributable> _attributable;
  AttributePtr _attribute;
  std::shared_ptr<EffectsTag> _effectsTag;
};

class ApplyPositionBehaviour : public IBehaviour {
 public:
  ApplyPositionBehaviour() = default;
  ApplyPositionBehaviour(engine::Ref<engine::Transform> transform, engine::Vector3 position)
      : _transform(std::move(transform)), _position(position) {}

  void Interrupt(IImplementor&) override {}
  void Perform(IImplementor& implementor) override;
  void Serialize(engine::Archive& archive) override;

 private:
  engine::Ref<engine::Transform> _transform;
  engine::Vector3 _position{0.0f};
};

// Performs and interrupts its children in list order, with the same implementor.
class BehaviourGroup : public IBehaviour {
 public:
  BehaviourGroup() = default;
  explicit BehaviourGroup(std::vector<std::shared_ptr<IBehaviour>> behaviours) : _behaviours(std::move(behaviours)) {}

  // Injects each child in list order, so nested behaviours get their own dependencies.
  void Construct(engine::di::IObjectResolver& resolver);

  void Interrupt(IImplementor& implementor) override;
  void Perform(IImplementor& implementor) override;
  void Serialize(engine::Archive& archive) override;

  const std::vector<std::shared_ptr<IBehaviour>>& Behaviours() const { return _behaviours; }

 private:
  std::vector<std::shared_ptr<IBehaviour>> _behaviours;
};

// Swaps the renderer's shared material; the one it replaced is remembered at the first
// Perform that finds one and put back by Interrupt.
class ChangeMaterialBehaviour : public IBehaviour {
 public:
  ChangeMaterialBehaviour() = default;
  ChangeMaterialBehaviour(engine::Ref<engine::Renderer> renderer, engine::Ref<engine::Material> material)
      : _renderer(std::move(renderer)), _material(std::move(material)) {}

  void Interrupt(IImplementor& implementor) override;
  void Perform(IImplementor& implementor) override;
  void Serialize(engine::Archive& archive) override;

 private:
  engine::Ref<engine::Renderer> _renderer;
  engine::Ref<engine::Material> _material;
  engine::Ref<engine::Material> _cachedMaterial;
};

// Shows `_sprite`; Interrupt shows the sprite seen at the latest Perform.
class ChangeSpriteBehaviour : public IBehaviour {
 public:
  ChangeSpriteBehaviour() = default;
  ChangeSpriteBehaviour(engine::Ref<engine::ui::Image> image, engine::Ref<engine::Sprite> sprite)
      : _image(std::move(image)), _sprite(std::move(sprite)) {}

  void Interrupt(IImplementor& implementor) override;
  void Perform(IImplementor& implementor) override;
  void Serialize(engine::Archive& archive) override;

 private:
  engine::Ref<engine::ui::Image> _image;
  engine::Ref<engine::Sprite> _sprite;
  engine::Ref<engine::Sprite> _defaultSprite;
};

class DisableBehaviour : public IBehaviour {
 public:
  DisableBehaviour() = default;
  explicit DisableBehaviour(GameObjectList objects) : _objectsToDisable(std::move(objects)) {}

  void Interrupt(IImplementor& implementor) override;
  void Perform(IImplementor& implementor) override;
  void Serialize(engine::Archive& archive) override;

 private:
  GameObjectList _objectsToDisable;
};

class EnableBehaviour : public IBehaviour {
 public:
  EnableBehaviour() = default;
  explicit EnableBehaviour(GameObjectList objects) : _objectsToEnable(std::move(objects)) {}

  void Interrupt(IImplementor& implementor) override;
  void Perform(IImplementor& implementor) override;
  void Serialize(engine::Archive& archive) override;

 private:
  GameObjectList _objectsToEnable;
};

// Perform deactivates the objects after `_delay` seconds of scaled time; Interrupt
// activates them at once. The wait is never cancelled (not by Interrupt, disabling or
// a scene change), so a Perform then an Interrupt within the delay ends deactivated.
// It works on the list as it was at Perform and skips objects destroyed meanwhile.
class DisableDelayedBehaviour : public IBehaviour {
 public:
  DisableDelayedBehaviour() = default;
  DisableDelayedBehaviour(GameObjectList objects, float delay) : _objectsToDisable(std::move(objects)), _delay(delay) {}

  void Interrupt(IImplementor& implementor) override;
  void Perform(IImplementor& implementor) override;
  void Serialize(engine::Archive& archive) override;

 private:
  GameObjectList _objectsToDisable;
  float _delay = 0;
};

// The mirror of DisableDelayedBehaviour: activates after the delay, Interrupt
// deactivates at once.
class EnableDelayedBehaviour : public IBehaviour {
 public:
  EnableDelayedBehaviour() = default;
  EnableDelayedBehaviour(GameObjectList objects, double delay) : _objectsToEnable(std::move(objects)), _delay(delay) {}

  void Interrupt(IImplementor& implementor) override;
  void Perform(IImplementor& implementor) override;
  void Serialize(engine::Archive& archive) override;

 private:
  GameObjectList _objectsToEnable;
  double _delay = 0;
};

// Perform sets the animator's bool `_propertyName` to `_value`, Interrupt to its negation.
class SetBoolAnimatorBehaviour : public IBehaviour {
 public:
  SetBoolAnimatorBehaviour() = default;
  SetBoolAnimatorBehaviour(engine::Ref<engine::Animator> animator, std::string propertyName, bool value)
      : _animator(std::move(animator)), _propertyName(std::move(propertyName)), _value(value) {}

  void Interrupt(IImplementor& implementor) override;
  void Perform(IImplementor& implementor) override;
  void Serialize(engine::Archive& archive) override;

 private:
  engine::Ref<engine::Animator> _animator;
  std::string _propertyName;
  bool _value = false;
};

// Invokes the inspector events authored for Perform and for Interrupt.
class UnityEventBehaviour : public IBehaviour {
 public:
  engine::InspectorEvent OnPerformedEvent;
  engine::InspectorEvent OnInterruptedEvent;

  void Interrupt(IImplementor& implementor) override;
  void Perform(IImplementor& implementor) override;
  void Serialize(engine::Archive& archive) override;
};

}  // namespace fundamentals
