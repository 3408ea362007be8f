/*
 * Makes UiManager a singleton entry point; the parameter name has to equal the Named string in
 * UiManager::Construct, through which the serialized configuration arrives.
 */
#include "presentation/screens/UiManagerInstaller.h"

#include "engine/serialization/Archive.h"
#include "presentation/screens/UiManager.h"

namespace presentation {

void UiManagerInstaller::Install(engine::di::ContainerBuilder& builder) {
  builder.RegisterEntryPoint<UiManager>(engine::di::Lifetime::Singleton).WithParameter("uiConfig", _uiConfig);
}

void UiManagerInstaller::Serialize(engine::Archive& archive) {
  engine::di::IInstaller::Serialize(archive);
  archive.Field("_uiConfig", _uiConfig);
}

}  // namespace presentation
