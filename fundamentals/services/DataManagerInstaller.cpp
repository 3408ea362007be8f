/*
 * Binds the registry as a singleton, so that publishers and readers share the same maps.
 */
#include "fundamentals/services/DataManagerInstaller.h"

#include "fundamentals/services/DataManager.h"

namespace fundamentals {

void DataManagerInstaller::Install(engine::di::ContainerBuilder& builder) {
  builder.RegisterEntryPoint<DataManager>(engine::di::Lifetime::Singleton);
}

}  // namespace fundamentals
