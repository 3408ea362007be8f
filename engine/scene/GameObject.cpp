/*
 * Works out from the parent chain whether an object is active, and hands creation, activation
 * changes, the awakening of added components and destruction to the World.
 */
#include "engine/scene/GameObject.h"

#include "engine/runtime/World.h"

namespace engine {

GameObject::GameObject() = default;
GameObject::~GameObject() = default;

GameObject* GameObject::Create(const std::string& name, Transform* parent) {
  return World::Current().CreateObject(name, parent);
}

bool GameObject::ActiveInHierarchy() const {
  for (const GameObject* o = this; o;) {
    if (!o->activeSelf_) return false;
    Transform* p = o->transform_ ? o->transform_->Parent() : nullptr;
    o = p ? &p->GetGameObject() : nullptr;
  }
  return true;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  bool was = ActiveInHierarchy();
  activeSelf_ = active;
  bool now = ActiveInHierarchy();
  // Under an inactive parent both values are false, so only the flag changes and no notice goes
  // out.
  if (!live_ || was == now) return;
  World& world = World::Current();
  if (now)
    world.NotifyActivation(*this);
  else
    world.NotifyDeactivation(*this);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  Component* raw = component.get();
  raw->gameObject_ = this;
  components_.push_back(std::move(component));
  // Comes after the component is stored and linked, so GetGameObject() already works in its Awake.
  if (live_ && ActiveInHierarchy()) World::Current().AwakeAndEnable(*raw);
}

void GameObject::DestroyNow() {
  if (World* world = World::TryCurrent()) {
    world->DestroyObjectNow(*this);
  } else {
    MarkDead();
  }
}

}  // namespace engine
