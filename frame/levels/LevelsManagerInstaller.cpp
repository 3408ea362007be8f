/*
 * Hands the serialized level configuration to the container together with the levels manager.
 */
#include "frame/levels/LevelsManagerInstaller.h"

#include "engine/serialization/Archive.h"
#include "frame/levels/LevelsManager.h"

namespace frame {

void LevelsManagerInstaller::Install(engine::di::ContainerBuilder& builder) {
  // The parameter name must match the Named parameter of LevelsManager::Construct.
  builder.RegisterEntryPoint<LevelsManager>(engine::di::Lifetime::Singleton)
      .WithParameter("levelsConfig", _levelsConfig);
}

void LevelsManagerInstaller::Serialize(engine::Archive& archive) {
  engine::di::IInstaller::Serialize(archive);
  archive.Field("_levelsConfig", _levelsConfig);
}

}  // namespace frame
