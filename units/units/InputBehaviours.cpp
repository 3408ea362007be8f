/*
 * Perform and Interrupt call opposite switches, and the provider kept by FindProvider links them.
 * Interrupt does no lookup, so a provider published in the meantime is left alone.
 */
#include "units/units/InputBehaviours.h"

#include "engine/serialization/Archive.h"
#include "units/units/JoystickInput.h"

namespace units {

// Overwrites the kept reference even when nothing is found, so Interrupt cannot act on a provider
// from an earlier Perform.
IInputProvider* InputSwitchBehaviour::FindProvider() {
  _inputProvider = _dataManager ? _dataManager->GetDataRef<IInputProvider>(JoystickInput::InputProviderId)
                                : engine::Ref<IInputProvider>();
  return _inputProvider.Get();
}

void InputSwitchBehaviour::Serialize(engine::Archive& archive) {
  fundamentals::IBehaviour::Serialize(archive);
  archive.Field("_autoReset", _autoReset);
}

void DisableInputBehaviour::Perform(fundamentals::IImplementor&) {
  if (IInputProvider* provider = FindProvider()) provider->DisableInput();
}

// The undo is a plain enable; the state before Perform is not recorded.
void DisableInputBehaviour::Interrupt(fundamentals::IImplementor&) {
  if (!_autoReset) return;
  if (IInputProvider* provider = _inputProvider.Get()) provider->EnableInput();
}

void EnableInputBehaviour::Perform(fundamentals::IImplementor&) {
  if (IInputProvider* provider = FindProvider()) provider->EnableInput();
}

void EnableInputBehaviour::Interrupt(fundamentals::IImplementor&) {
  if (!_autoReset) return;
  if (IInputProvider* provider = _inputProvider.Get()) provider->DisableInput();
}

}  // namespace units
