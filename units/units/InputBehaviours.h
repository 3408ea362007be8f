#pragma once
// Behaviours that switch the steering input published under "InputProvider" off and
// on. Perform acts on the provider published at that moment and keeps it; with
// `_autoReset`, Interrupt undoes the perform on that kept provider. Without a
// published provider both do nothing.
#include <memory>

#include "fundamentals/behaviours/IBehaviour.h"
#include "fundamentals/services/DataManager.h"
#include "units/units/IInputProvider.h"

namespace units {

class InputSwitchBehaviour : public fundamentals::IBehaviour {
 public:
  InputSwitchBehaviour() = default;
  explicit InputSwitchBehaviour(bool autoReset) : _autoReset(autoReset) {}

  void Construct(std::shared_ptr<fundamentals::DataManager> dataManager) { _dataManager = std::move(dataManager); }

  void Serialize(engine::Archive& archive) override;

 protected:
  // The provider published now, kept for Interrupt (empty when there is none).
  IInputProvider* FindProvider();

  bool _autoReset = false;
  std::shared_ptr<fundamentals::DataManager> _dataManager;
  engine::Ref<IInputProvider> _inputProvider;
};

class DisableInputBehaviour : public InputSwitchBehaviour {
 public:
  using InputSwitchBehaviour::InputSwitchBehaviour;
  void Interrupt(fundamentals::IImplementor& implementor) override;
  void Perform(fundamentals::IImplementor& implementor) override;
};

class EnableInputBehaviour : public InputSwitchBehaviour {
 public:
  using InputSwitchBehaviour::InputSwitchBehaviour;
  void Interrupt(fundamentals::IImplementor& implementor) override;
  void Perform(fundamentals::IImplementor& implementor) override;
};

}  // namespace units
