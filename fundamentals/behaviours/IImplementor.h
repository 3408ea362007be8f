#pragma once
#include <string>

#include "engine/core/Trackable.h"
#include "engine/scene/Object.h"

namespace fundamentals {

// The component that runs behaviours and hands them named scene objects.
class IImplementor : public virtual engine::Trackable {
 public:
  // The engine object kept under `key` when it is a T; empty when the key is absent,
  // the object is gone or it is not a T.
  template <class T>
  engine::Ref<T> Get(const std::string& key) {
    return FindObject(key).template As<T>();
  }

  // The engine object kept under `key`, or empty.
  virtual engine::Ref<engine::Object> FindObject(const std::string& key) = 0;
};

}  // namespace fundamentals
