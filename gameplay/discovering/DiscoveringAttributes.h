#pragma once
// The state of a discoverable object: built (a marker) and how far its building went.
// The class names are stored type names: keep them as they are.
#include <memory>

#include "fundamentals/attributes/FloatAttribute.h"
#include "fundamentals/attributes/IAttribute.h"

namespace gameplay {

// Present under VariablesTag once the object is built. Setting or merging from
// another attribute does nothing; a copy is a new marker.
class DiscoveredAttribute : public fundamentals::IAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(DiscoveredAttribute)

 public:
  std::shared_ptr<fundamentals::IAttribute> GetInstance() override { return IAttribute::GetInstance(); }
  void SetInstance(const fundamentals::IAttribute*) override {}
  void UpdateInstance(const fundamentals::IAttribute*) override {}
  std::shared_ptr<fundamentals::IAttribute> CopyInstance() const override;
};

// The building progress, 0 to 1 (the bounds are made so, not enforced).
class ProgressAttribute : public fundamentals::FloatAttribute {
  FUNDAMENTALS_EQUAL_BY_CLASS(ProgressAttribute)

 public:
  ProgressAttribute() : FloatAttribute(0.0f, 0.0f, 1.0f) {}
};

}  // namespace gameplay
