/*
 * Registers four classes of the save store under fixed text names: the converter base, the
 * configuration, the installer and the attribute that marks a container as not saving itself.
 */
#include "frame/saves/RegisterSavesTypes.h"

#include "engine/di/RegisterClass.h"
#include "frame/saves/NoSaveAttribute.h"
#include "frame/saves/SaveManagerInstaller.h"
#include "frame/saves/SavesConfig.h"
#include "frame/saves/SavesConverter.h"

namespace frame {

void RegisterSavesTypes() {
  engine::RegisterClass<SavesConverter>("Implementations.Frame.SavesConverter, Frame");
  engine::RegisterClass<SavesConfig>("Implementations.Frame.SavesConfig, Frame");
  engine::RegisterClass<SaveManagerInstaller>("Implementations.Frame.SaveManagerInstaller, Frame");
  engine::RegisterClass<NoSaveAttribute>("Implementations.Frame.NoSaveAttribute, Frame");
}

}  // namespace frame
