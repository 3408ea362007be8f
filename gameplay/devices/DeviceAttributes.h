#pragma once
// The value-less markers of devices and their owners, under the effects tag: one-shot
// commands (use, alternative use, refresh, give back, shoot, reload), which the
// handler that consumes them removes in the same call, and states (driving, shine,
// aim), which stay until the device removes them (the driving state is the vehicles'
// DrivingEffectAttribute). Each equals any marker of its own class; its hash is that
// of its class name.
#include <memory>

#include "gameplay/vehicles/VehicleAttributes.h"
#include "units/units/UnitAttributes.h"

namespace gameplay {

#define GAMEPLAY_DEVICE_MARKER(Class)                                                      \
  class Class : public units::MarkerAttribute {                                            \
    FUNDAMENTALS_EQUAL_BY_CLASS(Class)                                                     \
                                                                                           \
   public:                                                                                 \
    std::shared_ptr<fundamentals::IAttribute> CopyInstance() const override {              \
      return std::make_shared<Class>();                                                    \
    }                                                                                      \
  };

GAMEPLAY_DEVICE_MARKER(UseEffectAttribute)
GAMEPLAY_DEVICE_MARKER(AlternativeUseEffectAttribute)
GAMEPLAY_DEVICE_MARKER(RefreshEffectAttribute)
GAMEPLAY_DEVICE_MARKER(DeactivateDeviceAttribute)
GAMEPLAY_DEVICE_MARKER(ShineEffectAttribute)
GAMEPLAY_DEVICE_MARKER(AimEffectAttribute)
GAMEPLAY_DEVICE_MARKER(ShootEffectAttribute)
GAMEPLAY_DEVICE_MARKER(ReloadEffectAttribute)

#undef GAMEPLAY_DEVICE_MARKER

}  // namespace gameplay
