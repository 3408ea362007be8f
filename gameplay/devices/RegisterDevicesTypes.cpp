/*
 * Registers the device types of the game in one call, pairing each class with its name as a
 * string. The compiler does not tie the string to the class, so renaming a class leaves its string
 * as it was. Nothing is collected automatically: a new marker, device or handler needs its own
 * line.
 */
#include "gameplay/devices/RegisterDevicesTypes.h"

#include "gameplay/RegisterClass.h"
#include "gameplay/devices/Bulldozer.h"
#include "gameplay/devices/DeviceAttributes.h"
#include "gameplay/devices/DeviceHandlers.h"
#include "gameplay/devices/Devices.h"
#include "gameplay/devices/Machines.h"

namespace gameplay {

void RegisterDevicesTypes() {
  Add<UseEffectAttribute>("UseEffectAttribute");
  Add<AlternativeUseEffectAttribute>("AlternativeUseEffectAttribute");
  Add<RefreshEffectAttribute>("RefreshEffectAttribute");
  Add<DeactivateDeviceAttribute>("DeactivateDeviceAttribute");
  Add<ShineEffectAttribute>("ShineEffectAttribute");
  Add<AimEffectAttribute>("AimEffectAttribute");
  Add<ShootEffectAttribute>("ShootEffectAttribute");
  Add<ReloadEffectAttribute>("ReloadEffectAttribute");
  Add<ActiveDeviceAttribute>("ActiveDeviceAttribute");

  // Device has pure virtual methods and cannot be instantiated, so Add must accept abstract
  // classes as well as concrete ones.
  Add<Device>("Device");
  Add<UsableDevice>("UsableDevice");
  Add<RangedWeaponDevice>("RangedWeaponDevice");
  Add<PistolDevice>("PistolDevice");
  Add<RifleDevice>("RifleDevice");
  Add<FlashlightDevice>("FlashlightDevice");
  Add<MapDevice>("MapDevice");

  Add<UseAttributeHandler>("UseAttributeHandler");
  Add<AlternativeUseAttributeHandler>("AlternativeUseAttributeHandler");
  Add<RefreshAttributeHandler>("RefreshAttributeHandler");
  Add<ActiveDeviceAttributeHandler>("ActiveDeviceAttributeHandler");
  Add<ActiveDeviceController>("ActiveDeviceController");
  Add<AimAttributeHandler>("AimAttributeHandler");
  Add<FlashlightShineAttributeHandler>("FlashlightShineAttributeHandler");
  Add<ReloadAttributeHandler>("ReloadAttributeHandler");
  Add<ShootAttributeHandler>("ShootAttributeHandler");

  // The types for ridden machines are grouped from here on: the slow-down attribute, the behaviour
  // that hands out the device, the handlers that seat, move and slow, then the bulldozer's own
  // types.
  Add<SlowDownEffectAttribute>("SlowDownEffectAttribute");
  Add<SetPlayerDeviceBehaviour>("SetPlayerDeviceBehaviour");
  Add<DrivingAttributeHandler>("DrivingAttributeHandler");
  Add<MachineDestinationHandler>("MachineDestinationHandler");
  Add<SlowDownAttributeHandler>("SlowDownAttributeHandler");
  Add<BulldozerDevice>("BulldozerDevice");
  Add<BulldozerClearFundamentBehaviour>("BulldozerClearFundamentBehaviour");
  Add<BulldozerDiscoverAttributeHandler>("BulldozerDiscoverAttributeHandler");
}

}  // namespace gameplay
