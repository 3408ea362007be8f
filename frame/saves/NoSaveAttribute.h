#pragma once
#include "fundamentals/attributes/IAttribute.h"

namespace frame {

// Under the statics tag of an item container: the container does not save itself.
class NoSaveAttribute : public fundamentals::IAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(NoSaveAttribute)

 public:
  void SetInstance(const fundamentals::IAttribute*) override {}
  void UpdateInstance(const fundamentals::IAttribute*) override {}
  std::shared_ptr<fundamentals::IAttribute> CopyInstance() const override {
    return std::make_shared<NoSaveAttribute>();
  }
};

}  // namespace frame
