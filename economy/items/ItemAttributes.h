#pragma once
// The attributes that items, item definitions and buildable objects carry.
#include <memory>
#include <string>

#include "economy/items/ItemParameters.h"
#include "fundamentals/attributes/IntAttribute.h"
#include "fundamentals/attributes/StringAttribute.h"

namespace economy {

// The amount of a stack; its copy is a plain IntAttribute.
class AmountAttribute : public fundamentals::IntAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(AmountAttribute)

 public:
  using IntAttribute::IntAttribute;
};

// An identity text, a new GUID when made (36 characters, lower-case, hyphenated).
class UniqueIdAttribute : public fundamentals::StringAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(UniqueIdAttribute)

 public:
  UniqueIdAttribute();
  // Replaces the value by a new GUID (notifying as SetValue does).
  void GenerateGUID();
};

// An item id configured on a behaviour. Equal only to itself, so a list may hold
// several. SetValue is skipped only when the stored id is non-empty and the same.
class ItemAttribute : public fundamentals::IAttribute {
 public:
  ItemAttribute() = default;
  explicit ItemAttribute(std::string value) : _value(std::move(value)) {}

  engine::Event<const std::string&> OnValueChanged;

  const std::string& Value() const { return _value; }
  void SetValue(const std::string& value);

  std::shared_ptr<fundamentals::IAttribute> GetInstance() override { return IAttribute::GetInstance(); }
  void SetInstance(const fundamentals::IAttribute* other) override;
  void UpdateInstance(const fundamentals::IAttribute*) override {}
  std::shared_ptr<fundamentals::IAttribute> CopyInstance() const override;

  void Serialize(engine::Archive& archive) override;

 private:
  std::string _value;
};

// The category of an item kind: the class of the attribute object is the category.
class ItemTypeAttribute : public fundamentals::IAttribute {
 public:
  std::shared_ptr<fundamentals::IAttribute> GetInstance() override { return IAttribute::GetInstance(); }
  void SetInstance(const fundamentals::IAttribute*) override {}
  void UpdateInstance(const fundamentals::IAttribute*) override {}
};

class CurrencyTypeAttribute : public ItemTypeAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(CurrencyTypeAttribute)

 public:
  std::shared_ptr<fundamentals::IAttribute> CopyInstance() const override;
};

class ResourceTypeAttribute : public ItemTypeAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(ResourceTypeAttribute)

 public:
  std::shared_ptr<fundamentals::IAttribute> CopyInstance() const override;
};

// What a buildable object needs. SetValue keeps the record itself (no copy) and
// always notifies; a copy carries no record.
class RequiredItemAttribute : public fundamentals::IAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(RequiredItemAttribute)

 public:
  RequiredItemAttribute() = default;
  explicit RequiredItemAttribute(std::shared_ptr<ItemParameters> value) : _value(std::move(value)) {}

  // Null when none was set.
  const std::shared_ptr<ItemParameters>& Value() const { return _value; }
  void SetValue(std::shared_ptr<ItemParameters> value);

  std::shared_ptr<fundamentals::IAttribute> GetInstance() override { return IAttribute::GetInstance(); }
  void SetInstance(const fundamentals::IAttribute* other) override;
  void UpdateInstance(const fundamentals::IAttribute*) override {}
  std::shared_ptr<fundamentals::IAttribute> CopyInstance() const override;

  void Serialize(engine::Archive& archive) override;

 private:
  std::shared_ptr<ItemParameters> _value;
};

// A marker without data; nothing reads it.
class NewItemAttribute : public fundamentals::IAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(NewItemAttribute)

 public:
  void SetInstance(const fundamentals::IAttribute*) override {}
  void UpdateInstance(const fundamentals::IAttribute*) override {}
  std::shared_ptr<fundamentals::IAttribute> CopyInstance() const override;
};

}  // namespace economy
