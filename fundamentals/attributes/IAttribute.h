#pragma once
// A typed value or marker stored under a tag.
//
// Promises: OnChanged is raised with the attribute after its value changed;
// GetInstance is the object an attributable stores (the attribute itself);
// SetInstance and UpdateInstance with a null or incompatible argument do nothing.
// Without FUNDAMENTALS_EQUAL_BY_CLASS an attribute equals only itself.
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "fundamentals/attributes/Equality.h"
#include "fundamentals/attributes/IData.h"

namespace fundamentals {

class IAttribute : public virtual IData, public std::enable_shared_from_this<IAttribute> {
 public:
  IAttribute() = default;
  // Copying would copy the subscribers; CopyInstance is the way to an independent one.
  IAttribute(const IAttribute&) = delete;
  IAttribute& operator=(const IAttribute&) = delete;

  engine::Event<IAttribute&> OnChanged;

  // Empty when the attribute is not owned by a shared_ptr.
  virtual std::shared_ptr<IAttribute> GetInstance() { return weak_from_this().lock(); }
  virtual void SetInstance(const IAttribute* other) = 0;
  virtual void UpdateInstance(const IAttribute* other) = 0;
  virtual std::shared_ptr<IAttribute> CopyInstance() const = 0;

  virtual bool Equals(const engine::Trackable* other) const {
    return other == static_cast<const engine::Trackable*>(this);
  }
  virtual std::size_t GetHashCode() const {
    return std::hash<const void*>{}(static_cast<const engine::Trackable*>(this));
  }
};

using AttributePtr = std::shared_ptr<IAttribute>;
using AttributeList = std::vector<AttributePtr>;

}  // namespace fundamentals
