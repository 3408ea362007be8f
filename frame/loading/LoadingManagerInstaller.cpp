/*
 * Hands the serialized loading screen contract to the container together with the loading manager.
 */
#include "frame/loading/LoadingManagerInstaller.h"

#include "engine/serialization/Archive.h"

namespace frame {

void LoadingManagerInstaller::Install(engine::di::ContainerBuilder& builder) {
  // The parameter name must match the Named parameter of LoadingManager::Construct.
  builder.RegisterEntryPoint<LoadingManager>(engine::di::Lifetime::Singleton)
      .WithParameter("loadingScreenContract", _loadingScreenContract);
}

void LoadingManagerInstaller::Serialize(engine::Archive& archive) {
  engine::di::IInstaller::Serialize(archive);
  archive.Field("_loadingScreenContract", _loadingScreenContract);
}

}  // namespace frame
