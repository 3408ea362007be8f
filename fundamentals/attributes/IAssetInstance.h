#pragma once
#include <string>

#include "engine/core/Event.h"
#include "engine/scene/GameObject.h"

namespace fundamentals {

// A spawned object that knows the key of its pool and announces its release.
class IAssetInstance : public virtual engine::Trackable {
 public:
  engine::Event<IAssetInstance&> OnReleased;

  virtual const std::string& AssetGUID() const = 0;
  virtual void SetAssetGUID(std::string guid) = 0;
  // The scene object of the instance.
  virtual engine::GameObject* AssetObject() const = 0;
};

}  // namespace fundamentals
