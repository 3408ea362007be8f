/*
 * Binds the input manager into the container with a singleton lifetime.
 */
#include "units/input/InputManagerInstaller.h"

#include "units/input/InputManager.h"

namespace units {

void InputManagerInstaller::Install(engine::di::ContainerBuilder& builder) {
  builder.RegisterEntryPoint<InputManager>(engine::di::Lifetime::Singleton);
}

}  // namespace units
