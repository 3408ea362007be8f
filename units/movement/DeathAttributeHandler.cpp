/*
 * Turns attribute events into switching a unit off and on. OnEnable subscribes to the
 * attributable's add and remove events, both handlers filter them through IsDeath, and a match
 * leads to Kill or Resurrect. `_listened` is shared by OnEnable and OnDisable so that both work on
 * the same source.
 */
#include "units/movement/DeathAttributeHandler.h"

#include "engine/serialization/Archive.h"
#include "fundamentals/attributes/Tags.h"
#include "units/units/UnitAttributes.h"

namespace units {

namespace {

bool IsDeath(const fundamentals::TagPtr& tag, const fundamentals::AttributePtr& attribute) {
  // Both casts have to succeed; a null pointer casts to null, so an empty tag or attribute is
  // simply not a death.
  return dynamic_cast<const fundamentals::EffectsTag*>(tag.get()) && dynamic_cast<const DeathAttribute*>(attribute.get());
}

}  // namespace

void DeathAttributeHandler::OnEnable() {
  // Remembers the source actually subscribed to, so OnDisable unsubscribes from that one even if
  // `_attributable` has been changed in between.
  _listened = _attributable;
  if (fundamentals::IAttributable* attributable = _listened.Get()) {
    attributable->OnAttributeAdded.Subscribe<&DeathAttributeHandler::HandleAttributeAdded>(this);
    attributable->OnAttributeRemoved.Subscribe<&DeathAttributeHandler::HandleAttributeRemoved>(this);
  }
}

void DeathAttributeHandler::OnDisable() {
  if (fundamentals::IAttributable* attributable = _listened.Get()) {
    attributable->OnAttributeAdded.Unsubscribe<&DeathAttributeHandler::HandleAttributeAdded>(this);
    attributable->OnAttributeRemoved.Unsubscribe<&DeathAttributeHandler::HandleAttributeRemoved>(this);
  }
  // Cleared after unsubscribing, since the lines above still need it to find the source.
  _listened.Reset();
}

void DeathAttributeHandler::HandleAttributeAdded(const fundamentals::TagPtr& tag, const fundamentals::AttributePtr& attribute) {
  if (IsDeath(tag, attribute)) Kill();
}

void DeathAttributeHandler::HandleAttributeRemoved(const fundamentals::TagPtr& tag,
                                                   const fundamentals::AttributePtr& attribute) {
  if (IsDeath(tag, attribute)) Resurrect();
}

void DeathAttributeHandler::Kill() {
  // References that resolve to null are skipped, so a missing handler or collider does not keep
  // the others from being switched.
  for (const auto& ref : _abstractHandlers)
    if (fundamentals::AbstractHandler* handler = ref.Get()) handler->Deactivate();
  for (const auto& ref : _colliders)
    if (engine::Collider* collider = ref.Get()) collider->SetEnabled(false);
  if (engine::Animator* animator = _animator.Get()) animator->SetTrigger(_deathReactionParam);
}

void DeathAttributeHandler::Resurrect() {
  // Kill records no earlier state, so the listed handlers and colliders are switched on here
  // whatever they were before it.
  for (const auto& ref : _abstractHandlers)
    if (fundamentals::AbstractHandler* handler = ref.Get()) handler->Activate();
  for (const auto& ref : _colliders)
    if (engine::Collider* collider = ref.Get()) collider->SetEnabled(true);
  // The headless animator has no states to advance: rebinding is the whole reset.
  if (engine::Animator* animator = _animator.Get()) animator->Rebind();
}

void DeathAttributeHandler::Serialize(engine::Archive& archive) {
  // `_listened` is left out because it belongs to the current subscription and OnEnable sets it
  // again.
  AttributeHandler::Serialize(archive);
  archive.Field("_animator", _animator);
  archive.Field("_abstractHandlers", _abstractHandlers);
  archive.Field("_colliders", _colliders);
  archive.Field("_deathReactionParam", _deathReactionParam);
}

}  // namespace units
