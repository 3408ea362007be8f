/*
 * Implements the tutorial step behaviours: each Activate applies a configured change to handlers,
 * attributes, components, objects, text, the time scale or authored calls, and a Deactivate with a
 * body handles the step's end. References are resolved at the moment of use, so a missing target
 * drops out without stopping the rest of its list. The object behaviours start a detached wait on
 * Activate but act at once on Deactivate. The two that run a fundamentals behaviour pass
 * themselves to it as the implementor, through which it can look up named objects; their Construct
 * injects those behaviours.
 */
#include "presentation/tutorial/TutorialStepBehaviours.h"

#include "engine/async/Wait.h"
#include "engine/core/Time.h"
#include "engine/serialization/Archive.h"
#include "fundamentals/attributes/DictionaryConverter.h"

namespace presentation {

namespace {

using ObjectList = std::vector<engine::Ref<engine::GameObject>>;

void SetActive(const ObjectList& objects, bool active) {
  // Get is asked here and not when a delay starts, so an object destroyed during the wait is
  // skipped and the others still change.
  for (const auto& held : objects)
    if (engine::GameObject* object = held.Get()) object->SetActive(active);
}

void SetEnabled(const std::vector<engine::Ref<engine::Component>>& components, bool enabled) {
  for (const auto& held : components)
    if (engine::Component* component = held.Get()) component->SetEnabled(enabled);
}

// Detached: the behaviour may be gone when the time has passed.
engine::Task<void> SetActiveLater(ObjectList objects, float delay, bool active) {
  // The parameters are taken by value, so the list, delay and flag live in the coroutine itself;
  // reference parameters could dangle once the wait suspends. Edits to the behaviour's list or
  // delay during the wait have no effect on this change.
  co_await engine::Seconds(delay);
  SetActive(objects, active);
}

engine::Ref<engine::Object> Find(const ObjectsDictionary& objects, const std::string& key) {
  // Looking up with find leaves the dictionary unchanged. An unknown key yields an empty
  // reference, so callers must test the result before using it.
  auto found = objects.find(key);
  return found == objects.end() ? engine::Ref<engine::Object>() : found->second;
}

}  // namespace

// ---------------------------------------------------------------- handlers

void TutorialStepActivateHandlers::Activate() {
  for (const auto& held : _abstractHandlers)
    if (fundamentals::AbstractHandler* handler = held.Get()) handler->Activate();
}

void TutorialStepActivateHandlers::Serialize(engine::Archive& archive) {
  ITutorialStepBehavior::Serialize(archive);
  // The archive receives the quoted name, not the C++ identifier: a member can be renamed freely,
  // but a changed string no longer matches data stored under the old one. The same holds for the
  // other Serialize methods.
  archive.Field("_abstractHandlers", _abstractHandlers);
}

void TutorialStepDeactivateHandlers::Activate() {
  for (const auto& held : _abstractHandlers)
    if (fundamentals::AbstractHandler* handler = held.Get()) handler->Deactivate();
}

void TutorialStepDeactivateHandlers::Serialize(engine::Archive& archive) {
  ITutorialStepBehavior::Serialize(archive);
  archive.Field("_abstractHandlers", _abstractHandlers);
}

// ---------------------------------------------------------------- attributes

void TutorialStepAddAttribute::Activate() {
  // All three parts are required: with the target, tag or attribute missing, the step does
  // nothing.
  if (fundamentals::IAttributable* attributable = _attributable.Get(); attributable && _tag && _attribute)
    attributable->AddAttribute<fundamentals::ITag, fundamentals::IAttribute>(_tag, _attribute);
}

void TutorialStepAddAttribute::Serialize(engine::Archive& archive) {
  ITutorialStepBehavior::Serialize(archive);
  archive.Field("_attributable", _attributable);
  archive.Field("_tag", _tag);
  archive.Field("_attribute", _attribute);
}

void TutorialStepRemoveAttribute::Activate() {
  // Needs the same three parts as adding. Deactivate is empty, so the attribute stays removed
  // after the step unless something else adds it back.
  if (fundamentals::IAttributable* attributable = _attributable.Get(); attributable && _tag && _attribute)
    attributable->RemoveAttribute<fundamentals::ITag, fundamentals::IAttribute>(_tag, _attribute);
}

void TutorialStepRemoveAttribute::Serialize(engine::Archive& archive) {
  ITutorialStepBehavior::Serialize(archive);
  archive.Field("_attributable", _attributable);
  archive.Field("_tag", _tag);
  archive.Field("_attribute", _attribute);
}

// Walks every tag and its list, asking the target for a matching attribute each time. If two
// attributes are configured under one tag and the target holds only the first, the first is
// updated in place through SetInstance, and the second is added only with `_addNewAttributes`.
// Updating in place keeps the target's own attribute object, so holders of it see the new value.
void TutorialStepAttributeOverride::Activate() {
  fundamentals::IAttributable* target = _attributable.Get();
  if (!target) return;
  for (const auto& [tag, list] : _attributes) {
    // Empty tags and empty attributes are passed over one by one, so a half-filled entry does not
    // block the ones after it.
    if (!tag) continue;
    for (const fundamentals::AttributePtr& attribute : list) {
      if (!attribute) continue;
      if (auto held = target->GetAttribute<fundamentals::ITag, fundamentals::IAttribute>(tag, attribute))
        held->SetInstance(attribute.get());
      else if (_addNewAttributes)
        target->AddAttribute<fundamentals::ITag, fundamentals::IAttribute>(tag, attribute);
    }
  }
}

void TutorialStepAttributeOverride::Serialize(engine::Archive& archive) {
  ITutorialStepBehavior::Serialize(archive);
  archive.Field("_attributable", _attributable);
  using Converter = fundamentals::DictionaryConverter<fundamentals::AttributeDictionary>;
  // The dictionary goes through a converter pair, one function for each direction; both must agree
  // on the stored form.
  archive.Field("_attributes", _attributes, Converter::Read, Converter::Write);
  archive.Field("_addNewAttributes", _addNewAttributes);
}

// ---------------------------------------------------------------- behaviours

void TutorialStepBehaviour::Construct(engine::di::IObjectResolver& resolver) {
  // Injection has to come before the first Perform if the behaviour relies on injected members;
  // Activate does not inject.
  if (_behaviour) resolver.Inject(static_cast<engine::Trackable&>(*_behaviour));
}

void TutorialStepBehaviour::Activate() {
  // Passing `*this` lets the behaviour call back into FindObject and reach this step's
  // `_objectsDictionary`.
  if (_behaviour) _behaviour->Perform(*this);
}

void TutorialStepBehaviour::Deactivate() {
  if (_behaviour) _behaviour->Interrupt(*this);
}

engine::Ref<engine::Object> TutorialStepBehaviour::FindObject(const std::string& key) {
  return Find(_objectsDictionary, key);
}

void TutorialStepBehaviour::Serialize(engine::Archive& archive) {
  ITutorialStepBehavior::Serialize(archive);
  archive.Field("_behaviour", _behaviour);
  archive.Field("_objectsDictionary", _objectsDictionary);
}

void TutorialStepBehaviourGroup::Construct(engine::di::IObjectResolver& resolver) {
  for (const auto& behaviour : _behaviour)
    if (behaviour) resolver.Inject(static_cast<engine::Trackable&>(*behaviour));
}

void TutorialStepBehaviourGroup::Activate() {
  // Iterates over a copy: a behaviour that changes `_behaviour` while performing cannot invalidate
  // the loop, and the copied shared pointers keep each behaviour alive until the loop ends.
  // Entries added meanwhile are not performed in this pass.
  const auto behaviours = _behaviour;
  for (const auto& behaviour : behaviours)
    if (behaviour) behaviour->Perform(*this);
}

void TutorialStepBehaviourGroup::Deactivate() {
  // Copied for the same reason as in Activate. Interrupts run in list order, not in reverse.
  const auto behaviours = _behaviour;
  for (const auto& behaviour : behaviours)
    if (behaviour) behaviour->Interrupt(*this);
}

engine::Ref<engine::Object> TutorialStepBehaviourGroup::FindObject(const std::string& key) {
  return Find(_objectsDictionary, key);
}

void TutorialStepBehaviourGroup::Serialize(engine::Archive& archive) {
  ITutorialStepBehavior::Serialize(archive);
  archive.Field("_behaviour", _behaviour);
  archive.Field("_objectsDictionary", _objectsDictionary);
}

// ---------------------------------------------------------------- time scale

void TutorialStepChangeTimescale::Activate() { engine::Time::SetTimeScale(_activateTimescale); }

// Writes a configured number; the scale in force before Activate is not remembered. With 0 for
// Activate and the default 1 here, the game pauses for the step and then runs at normal speed.
// While the scale is 0, a positive `_delay` of the object behaviours does not run down.
void TutorialStepChangeTimescale::Deactivate() { engine::Time::SetTimeScale(_deactivateTimescale); }

void TutorialStepChangeTimescale::Serialize(engine::Archive& archive) {
  ITutorialStepBehavior::Serialize(archive);
  archive.Field("_activateTimescale", _activateTimescale);
  archive.Field("_deactivateTimescale", _deactivateTimescale);
}

// ---------------------------------------------------------------- components

void TutorialStepDisableComponents::Activate() { SetEnabled(_behaviours, false); }

void TutorialStepDisableComponents::Deactivate() {
  // Enables every listed component, including one that was already disabled before the step, since
  // no earlier state is recorded.
  if (_autoReactive) SetEnabled(_behaviours, true);
}

void TutorialStepDisableComponents::Serialize(engine::Archive& archive) {
  ITutorialStepBehavior::Serialize(archive);
  archive.Field("_behaviours", _behaviours);
  archive.Field("_autoReactive", _autoReactive);
}

void TutorialStepEnableComponents::Activate() { SetEnabled(_behaviours, true); }

void TutorialStepEnableComponents::Deactivate() {
  // Likewise disables the whole list, even components that were enabled before Activate.
  if (_autoDeactive) SetEnabled(_behaviours, false);
}

void TutorialStepEnableComponents::Serialize(engine::Archive& archive) {
  ITutorialStepBehavior::Serialize(archive);
  archive.Field("_behaviours", _behaviours);
  archive.Field("_autoDeactive", _autoDeactive);
}

// ---------------------------------------------------------------- objects

void TutorialStepDisableObjects::Activate() { SetActiveLater(_objects, _delay, false).Forget(); }

void TutorialStepDisableObjects::Deactivate() {
  // With the flag set, this turns the objects back on at once, without `_delay`. If `_delay` is 2
  // and the step ends after 1 second, they are switched on at 1 and the pending change switches
  // them off at 2.
  if (_autoDeactive) SetActive(_objects, true);
}

void TutorialStepDisableObjects::Serialize(engine::Archive& archive) {
  ITutorialStepBehavior::Serialize(archive);
  archive.Field("_objects", _objects);
  archive.Field("_autoDeactive", _autoDeactive);
  archive.Field("_delay", _delay);
}

// Forget lets Activate return without waiting, so the step's other behaviours are not held up by
// the delay.
void TutorialStepEnableObjects::Activate() { SetActiveLater(_objects, _delay, true).Forget(); }

void TutorialStepEnableObjects::Deactivate() {
  if (_autoDeactive) SetActive(_objects, false);
}

void TutorialStepEnableObjects::Serialize(engine::Archive& archive) {
  ITutorialStepBehavior::Serialize(archive);
  archive.Field("_objects", _objects);
  archive.Field("_autoDeactive", _autoDeactive);
  archive.Field("_delay", _delay);
}

// ---------------------------------------------------------------- text

void TutorialStepSetText::Activate() {
  engine::ui::TextLabel* label = _tmpText.Get();
  if (!label) return;
  // The old text must be read before SetText replaces it, or Deactivate would have nothing but the
  // step's own text to put back.
  _cachedText = label->Text();
  label->SetText(_text);
}

void TutorialStepSetText::Deactivate() {
  if (!_autoReset) return;
  if (engine::ui::TextLabel* label = _tmpText.Get()) label->SetText(_cachedText);
}

void TutorialStepSetText::Serialize(engine::Archive& archive) {
  // `_cachedText` is left out because it is run-time state, filled by Activate.
  ITutorialStepBehavior::Serialize(archive);
  archive.Field("_tmpText", _tmpText);
  archive.Field("_text", _text);
  archive.Field("_autoReset", _autoReset);
}

// ---------------------------------------------------------------- inspector events

void TutorialStepUnityEvent::Activate() { _activateEvent.Invoke(); }

void TutorialStepUnityEvent::Deactivate() { _deactivateEvent.Invoke(); }

void TutorialStepUnityEvent::Serialize(engine::Archive& archive) {
  ITutorialStepBehavior::Serialize(archive);
  archive.Field("_activateEvent", _activateEvent);
  archive.Field("_deactivateEvent", _deactivateEvent);
}

}  // namespace presentation
