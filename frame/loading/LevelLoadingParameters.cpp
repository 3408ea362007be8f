/*
 * Passes one scene record through an archive, each field under the name of its member.
 */
#include "frame/loading/LevelLoadingParameters.h"

namespace frame {

void LevelLoadingParameters::Serialize(engine::Archive& archive) {
  archive.Field("_assetReference", _assetReference);
  archive.Field("_loadSceneMode", _loadSceneMode);
  archive.Field("_isActive", _isActive);
  archive.Field("_isUnloadable", _isUnloadable);
}

}  // namespace frame
