#pragma once
#include <string>

#include "fundamentals/attributes/IAttribute.h"

namespace fundamentals {

class StringAttribute : public IAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(StringAttribute)

 public:
  StringAttribute() = default;
  explicit StringAttribute(std::string value) : _value(std::move(value)) {}

  engine::Event<const std::string&> OnValueChanged;

  virtual const std::string& Value() const { return _value; }
  // Skipped only when the stored text is non-empty and equal; an empty stored text is
  // always replaced and notified (OnChanged, then OnValueChanged).
  virtual void SetValue(const std::string& value);

  void SetInstance(const IAttribute* other) override;
  void UpdateInstance(const IAttribute*) override {}
  std::shared_ptr<IAttribute> CopyInstance() const override;

  void Serialize(engine::Archive& archive) override;

 protected:
  std::string _value;
};

// An identifier text; copies keep the class.
class IdAttribute : public StringAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(IdAttribute)

 public:
  using StringAttribute::StringAttribute;
  std::shared_ptr<IAttribute> CopyInstance() const override;
};

// A display name; its copy is a plain StringAttribute.
class NameAttribute : public StringAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(NameAttribute)

 public:
  using StringAttribute::StringAttribute;
};

}  // namespace fundamentals
