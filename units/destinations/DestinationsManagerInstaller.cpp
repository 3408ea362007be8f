/*
 * Passes the configuration under the name that DestinationsManager::Construct declares for it,
 * "destinationsConfig", so a rename must change both. Install uses the field's current value, so
 * the archive has to be read first.
 */
#include "units/destinations/DestinationsManagerInstaller.h"

#include "engine/di/Container.h"
#include "engine/serialization/Archive.h"
#include "units/destinations/DestinationsManager.h"

namespace units {

void DestinationsManagerInstaller::Install(engine::di::ContainerBuilder& builder) {
  builder.RegisterEntryPoint<DestinationsManager>(engine::di::Lifetime::Singleton)
      .WithParameter("destinationsConfig", _destinationsConfig);
}

void DestinationsManagerInstaller::Serialize(engine::Archive& archive) {
  engine::di::IInstaller::Serialize(archive);
  archive.Field("_destinationsConfig", _destinationsConfig);
}

}  // namespace units
