/*
 * Numbers engine objects from 1 upward and routes destruction, which Destroy leaves to the World
 * when there is one.
 */
#include "engine/scene/Object.h"

#include "engine/runtime/World.h"

namespace engine {
namespace {
int NextInstanceId() {
  static int next = 0;
  return ++next;
}
}  // namespace

Object::Object() : instanceId_(NextInstanceId()) {}
Object::~Object() = default;

void Object::Destroy(Object* object) {
  if (!object || object->destroyRequested_ || !object->IsAlive()) return;
  object->destroyRequested_ = true;
  if (World* world = World::TryCurrent()) {
    world->RequestDestroy(*object);
  } else {
    object->DestroyNow();
  }
}

void Object::DestroyImmediate(Object* object) {
  // Unlike Destroy, this ignores destroyRequested_, so an object already waiting for destruction
  // can still go at once.
  if (!object || !object->IsAlive()) return;
  object->destroyRequested_ = true;
  object->DestroyNow();
}

void Asset::DestroyNow() { MarkDead(); }

}  // namespace engine
