/*
 * Finds a behaviour by the registered name of an object's runtime class, runs it, then raises an
 * event with both. Interplay and Break share that lookup and return silently when it yields
 * nothing. Construct injects what the table holds at that moment, so a behaviour set afterwards is
 * not injected here.
 */
#include "economy/interplay/InterplayController.h"

#include <stdexcept>

#include "engine/serialization/Archive.h"
#include "engine/serialization/TypeRegistry.h"

namespace economy {

void InterplayController::Construct(engine::di::IObjectResolver& resolver) {
  for (const auto& [type, behaviour] : _interplayBehaviours)
    if (behaviour) resolver.Inject(static_cast<engine::Trackable&>(*behaviour));
}

std::shared_ptr<IInterplayBehaviour> InterplayController::BehaviourFor(const std::type_info& type) const {
  const engine::TypeEntry* entry = engine::TypeRegistry::Find(type);
  if (!entry) return nullptr;
  auto found = _interplayBehaviours.find(entry->name);
  return found == _interplayBehaviours.end() ? nullptr : found->second;
}

void InterplayController::SetBehaviour(const std::type_info& type, std::shared_ptr<IInterplayBehaviour> behaviour) {
  const engine::TypeEntry* entry = engine::TypeRegistry::Find(type);
  // Throws where BehaviourFor returns null, because an entry without a registered name could not
  // be found later.
  if (!entry) throw std::logic_error("InterplayController: " + engine::TypeRegistry::DisplayName(type) + " is not registered");
  _interplayBehaviours[entry->name] = std::move(behaviour);
}

void InterplayController::Interplay(IInterplayObject& interplayObject) {
  // Kept alive while it runs: a behaviour may change the table.
  std::shared_ptr<IInterplayBehaviour> behaviour = BehaviourFor(typeid(interplayObject));
  if (!behaviour) return;
  behaviour->Interplay(interplayObject);
  // The pointer held above also keeps the behaviour valid for the listeners.
  OnBehaviourExecuted.Raise(*behaviour, interplayObject);
}

void InterplayController::Break(IInterplayObject& interplayObject) {
  // Looked up afresh, so a table changed since Interplay sends Break to the present entry.
  std::shared_ptr<IInterplayBehaviour> behaviour = BehaviourFor(typeid(interplayObject));
  if (!behaviour) return;
  behaviour->Break(interplayObject);
  OnBehaviourBreaked.Raise(*behaviour, interplayObject);
}

void InterplayController::Serialize(engine::Archive& archive) {
  Component::Serialize(archive);
  archive.Field("_interplayBehaviours", _interplayBehaviours);
}

}  // namespace economy
