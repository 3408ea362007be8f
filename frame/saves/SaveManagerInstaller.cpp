#include "frame/saves/SaveManagerInstaller.h"

#include "engine/serialization/Archive.h"
#include "frame/saves/SavesManager.h"

namespace frame {

void SaveManagerInstaller::Install(engine::di::ContainerBuilder& builder) {
  // The parameter name must match the "savesConfig" in the Named argument of
  // SavesManager::Construct, and the value comes from the field that Serialize handles.
  builder.RegisterEntryPoint<SavesManager>(engine::di::Lifetime::Singleton).WithParameter("savesConfig", _savesConfig);
}

void SaveManagerInstaller::Serialize(engine::Archive& archive) {
  engine::di::IInstaller::Serialize(archive);
  archive.Field("_savesConfig", _savesConfig);
}

}  // namespace frame
