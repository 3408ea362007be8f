#pragma once
#include "fundamentals/attributes/IAttribute.h"

namespace fundamentals {

class BoolAttribute : public IAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(BoolAttribute)

 public:
  BoolAttribute() = default;
  explicit BoolAttribute(bool value) : _value(value) {}

  engine::Event<bool> OnValueChanged;

  bool Value() const { return _value; }
  // No change test: always stores and notifies OnChanged then OnValueChanged.
  virtual void SetValue(bool value);

  // Sets only when the values differ.
  void SetInstance(const IAttribute* other) override;
  void UpdateInstance(const IAttribute*) override {}
  std::shared_ptr<IAttribute> CopyInstance() const override;

  void Serialize(engine::Archive& archive) override;

 protected:
  bool _value = false;
};

}  // namespace fundamentals
