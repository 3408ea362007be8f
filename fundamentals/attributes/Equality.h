#pragma once
// Equality by class, shared by tags and attributes.
//
// An object of a class that declares FUNDAMENTALS_EQUAL_BY_CLASS(Class) equals any
// object that is a Class (or derives from it) and is never equal to null; its hash
// is the hash of the class's own name, alike for all its instances. A subclass that
// declares it again narrows equality to itself, so base/derived equality is one-sided.
#include <cstddef>
#include <functional>
#include <string_view>

#include "engine/core/Trackable.h"

namespace fundamentals {

inline std::size_t ClassNameHash(std::string_view name) { return std::hash<std::string_view>{}(name); }

}  // namespace fundamentals

// Put first in the class body; it leaves the access at public.
#define FUNDAMENTALS_EQUAL_BY_CLASS(Class)                                                             \
 public:                                                                                               \
  bool Equals(const ::engine::Trackable* other) const override {                                       \
    return other != nullptr && dynamic_cast<const Class*>(other) != nullptr;                           \
  }                                                                                                    \
  std::size_t GetHashCode() const override { return ::fundamentals::ClassNameHash(#Class); }
