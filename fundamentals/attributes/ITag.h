#pragma once
#include <cstddef>
#include <memory>

#include "fundamentals/attributes/Equality.h"

namespace fundamentals {

// The key under which an attributable files a list of attributes. Every tag class
// declares FUNDAMENTALS_EQUAL_BY_CLASS, so any instance stands for its class.
class ITag : public virtual engine::Trackable {
 public:
  virtual bool Equals(const engine::Trackable* other) const = 0;
  virtual std::size_t GetHashCode() const = 0;
};

using TagPtr = std::shared_ptr<ITag>;

}  // namespace fundamentals
