#pragma once
// One scene of a level: which scene, how it is loaded, whether it becomes the active
// scene and whether the level change unloads it. Copies share the asset reference's
// memory of the scene it loaded, so the record that loaded a scene unloads it.
#include "engine/assets/AssetReference.h"
#include "engine/serialization/Archive.h"

namespace frame {

class LevelLoadingParameters {
 public:
  LevelLoadingParameters() = default;
  LevelLoadingParameters(engine::AssetReference assetReference, engine::LoadSceneMode loadSceneMode, bool isActive,
                         bool isUnloadable)
      : _assetReference(std::move(assetReference)),
        _loadSceneMode(loadSceneMode),
        _isActive(isActive),
        _isUnloadable(isUnloadable) {}

  const engine::AssetReference& AssetReference() const { return _assetReference; }
  engine::LoadSceneMode LoadSceneMode() const { return _loadSceneMode; }
  bool IsActive() const { return _isActive; }
  bool IsUnloadable() const { return _isUnloadable; }

  void Serialize(engine::Archive& archive);

 private:
  engine::AssetReference _assetReference;
  engine::LoadSceneMode _loadSceneMode = engine::LoadSceneMode::Single;
  bool _isActive = false;
  bool _isUnloadable = false;
};

// The same record under another name; nothing reads it.
class LoadingParameters : public LevelLoadingParameters {
 public:
  using LevelLoadingParameters::LevelLoadingParameters;
};

}  // namespace frame
