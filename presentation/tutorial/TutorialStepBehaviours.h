#pragma once
// The step behaviours: what a tutorial step changes while it runs. Each is a plain
// object in an anchor's list; the anchor calls Activate when the step becomes current
// and Deactivate when it ends.
//
// Undone on Deactivate: always for the behaviour and group (Interrupt), the time scale
// and the inspector events; with their flag for the components, objects and text;
// never for the handlers and attributes.
//
// Promises:
// - A reference that is empty or whose object is gone is skipped.
// - The delayed object changes wait in scaled time (a frame at least, also for a
//   delay of 0) and are never cancelled: a change still pending at Deactivate happens
//   after it. They hold their objects by reference only.
// - The text behaviour caches the label's text at every Activate.
#include <memory>
#include <string>
#include <vector>

#include "engine/async/Task.h"
#include "engine/di/Resolver.h"
#include "engine/events/InspectorEvent.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/serialization/OrderedMap.h"
#include "engine/ui/TextLabel.h"
#include "fundamentals/attributes/IAttributable.h"
#include "fundamentals/behaviours/AbstractHandler.h"
#include "fundamentals/behaviours/IBehaviour.h"
#include "fundamentals/behaviours/IImplementor.h"
#include "presentation/tutorial/TutorialStepAnchor.h"

namespace presentation {

using ObjectsDictionary = engine::OrderedMap<std::string, engine::Ref<engine::Object>>;

class TutorialStepActivateHandlers : public ITutorialStepBehavior {
 public:
  void Activate() override;
  void Deactivate() override {}
  void Serialize(engine::Archive& archive) override;

  std::vector<engine::Ref<fundamentals::AbstractHandler>> _abstractHandlers;
};

class TutorialStepDeactivateHandlers : public ITutorialStepBehavior {
 public:
  void Activate() override;
  void Deactivate() override {}
  void Serialize(engine::Archive& archive) override;

  std::vector<engine::Ref<fundamentals::AbstractHandler>> _abstractHandlers;
};

// Adds the attribute (an attribute of its class already there takes its value).
class TutorialStepAddAttribute : public ITutorialStepBehavior {
 public:
  void Activate() override;
  void Deactivate() override {}
  void Serialize(engine::Archive& archive) override;

  engine::Ref<fundamentals::IAttributable> _attributable;
  fundamentals::TagPtr _tag;
  fundamentals::AttributePtr _attribute;
};

class TutorialStepRemoveAttribute : public ITutorialStepBehavior {
 public:
  void Activate() override;
  void Deactivate() override {}
  void Serialize(engine::Archive& archive) override;

  engine::Ref<fundamentals::IAttributable> _attributable;
  fundamentals::TagPtr _tag;
  fundamentals::AttributePtr _attribute;
};

// Copies each configured attribute into the target's attribute of its class; one the
// target lacks is added with `_addNewAttributes`, else skipped.
class TutorialStepAttributeOverride : public ITutorialStepBehavior {
 public:
  void Activate() override;
  void Deactivate() override {}
  void Serialize(engine::Archive& archive) override;

  engine::Ref<fundamentals::IAttributable> _attributable;
  fundamentals::AttributeDictionary _attributes;
  bool _addNewAttributes = false;
};

// Performs its behaviour on Activate, interrupts it on Deactivate; hands it the named
// objects.
class TutorialStepBehaviour : public ITutorialStepBehavior, public virtual fundamentals::IImplementor {
 public:
  void Construct(engine::di::IObjectResolver& resolver);
  void Activate() override;
  void Deactivate() override;
  engine::Ref<engine::Object> FindObject(const std::string& key) override;
  void Serialize(engine::Archive& archive) override;

  std::shared_ptr<fundamentals::IBehaviour> _behaviour;
  ObjectsDictionary _objectsDictionary;
};

class TutorialStepBehaviourGroup : public ITutorialStepBehavior, public virtual fundamentals::IImplementor {
 public:
  void Construct(engine::di::IObjectResolver& resolver);
  void Activate() override;
  void Deactivate() override;
  engine::Ref<engine::Object> FindObject(const std::string& key) override;
  void Serialize(engine::Archive& archive) override;

  std::vector<std::shared_ptr<fundamentals::IBehaviour>> _behaviour;
  ObjectsDictionary _objectsDictionary;
};

// Sets the engine's time scale on each side.
class TutorialStepChangeTimescale : public ITutorialStepBehavior {
 public:
  void Activate() override;
  void Deactivate() override;
  void Serialize(engine::Archive& archive) override;

  float _activateTimescale = 1;
  float _deactivateTimescale = 1;
};

class TutorialStepDisableComponents : public ITutorialStepBehavior {
 public:
  void Activate() override;
  void Deactivate() override;
  void Serialize(engine::Archive& archive) override;

  std::vector<engine::Ref<engine::Component>> _behaviours;
  bool _autoReactive = false;
};

class TutorialStepEnableComponents : public ITutorialStepBehavior {
 public:
  void Activate() override;
  void Deactivate() override;
  void Serialize(engine::Archive& archive) override;

  std::vector<engine::Ref<engine::Component>> _behaviours;
  bool _autoDeactive = false;
};

// Deactivates the objects `_delay` seconds of game time after Activate.
class TutorialStepDisableObjects : public ITutorialStepBehavior {
 public:
  void Activate() override;
  void Deactivate() override;
  void Serialize(engine::Archive& archive) override;

  std::vector<engine::Ref<engine::GameObject>> _objects;
  bool _autoDeactive = false;
  float _delay = 0;
};

// Activates the objects `_delay` seconds of game time after Activate.
class TutorialStepEnableObjects : public ITutorialStepBehavior {
 public:
  void Activate() override;
  void Deactivate() override;
  void Serialize(engine::Archive& archive) override;

  std::vector<engine::Ref<engine::GameObject>> _objects;
  bool _autoDeactive = false;
  float _delay = 0;
};

class TutorialStepSetText : public ITutorialStepBehavior {
 public:
  void Activate() override;
  void Deactivate() override;
  void Serialize(engine::Archive& archive) override;

  const std::string& CachedText() const { return _cachedText; }

  engine::Ref<engine::ui::TextLabel> _tmpText;
  std::string _text;
  bool _autoReset = false;

 private:
  std::string _cachedText;
};

// Runs its authored calls on each side.
class TutorialStepUnityEvent : public ITutorialStepBehavior {
 public:
  void Activate() override;
  void Deactivate() override;
  void Serialize(engine::Archive& archive) override;

  engine::InspectorEvent _activateEvent;
  engine::InspectorEvent _deactivateEvent;
};

}  // namespace presentation
