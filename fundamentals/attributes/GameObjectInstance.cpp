/*
 * Gives an instance's own scene object and tells subscribers when it is released.
 */
#include "fundamentals/attributes/GameObjectInstance.h"

namespace fundamentals {

engine::GameObject* GameObjectInstance::AssetObject() const { return &GetGameObject(); }

void GameObjectInstance::Release() { OnReleased.Raise(*this); }

}  // namespace fundamentals
