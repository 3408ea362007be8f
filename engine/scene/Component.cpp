#include "engine/scene/Component.h"

#include <typeindex>
#include <unordered_map>

#include "engine/async/Routines.h"
#include "engine/async/Task.h"
#include "engine/runtime/World.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace detail {
int NextLookupId() {
  static int next = 0;
  return next++;
}

ComponentCasts& CastsOf(const std::type_info& type) {
  // Nodes of an unordered_map keep their address, so components may hold them.
  static std::unordered_map<std::type_index, ComponentCasts> casts;
  return casts[std::type_index(type)];
}
}  // namespace detail

Component::Component() = default;
Component::~Component() = default;

Transform& Component::GetTransform() const { return gameObject_->GetTransform(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!gameObject_ || destroyed_) return;
  World& world = World::Current();
  if (enabled)
    world.EnableComponent(*this);
  else
    world.DisableComponent(*this);
}

void Component::StartRoutine(Task<void> routine) {
  if (!routines_) routines_ = std::make_unique<RoutineSet>();
  routines_->Start(std::move(routine));
  // A routine whose first steps deactivated its own object ends like the others did.
  if (gameObject_ && !gameObject_->ActiveInHierarchy()) routines_->StopAll();
}

void Component::StopAllRoutines() {
  if (routines_) routines_->StopAll();
}

void Component::DestroyNow() {
  if (destroyed_) return;
  if (gameObject_ && World::TryCurrent()) {
    World::Current().DestroyComponentNow(*this);
  } else {
    destroyed_ = true;
    MarkDead();
  }
}

}  // namespace engine
