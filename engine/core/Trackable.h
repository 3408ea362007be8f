#pragma once
// Lifetime tracking for everything the game refers to across frames.
//
// Promise: a Ref<T> never dangles. It holds the target's address together with a
// small shared life block; when the target is destroyed (an engine object at its
// deferred destruction, any other Trackable in its destructor) the block is marked
// dead and every Ref to it tests as empty from then on. Refs do not keep their
// target alive, so they never form ownership cycles.
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace engine {

class Archive;

struct LifeBlock {
  bool alive = true;
};

// Root of every polymorphic class of the system: engine objects, attributes, tags,
// behaviours, installers, contracts. Interfaces derive from it virtually so that a
// class implementing several interfaces still has one identity.
class Trackable {
 public:
  Trackable() = default;
  // A copy is a new object with its own identity.
  Trackable(const Trackable&) {}
  Trackable& operator=(const Trackable&) { return *this; }
  virtual ~Trackable() {
    if (life_) life_->alive = false;
  }

  const std::shared_ptr<LifeBlock>& Life() const {
    if (!life_) life_ = std::make_shared<LifeBlock>();
    return life_;
  }
  bool IsAlive() const { return !life_ || life_->alive; }

  // The serialized fields of the class, read from and written to data files and
  // saves. Classes call their base's Serialize first.
  virtual void Serialize(Archive&) {}

 protected:
  // Engine objects die at their destruction step, before their memory goes.
  void MarkDead() { Life()->alive = false; }

 private:
  mutable std::shared_ptr<LifeBlock> life_;
};

// Thrown when code dereferences an empty or destroyed Ref: the analogue of touching a
// destroyed engine object.
class MissingReferenceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : ptr_(target) {
    if (target) life_ = static_cast<const Trackable*>(target)->Life();
  }
  Ref(T& target) : Ref(&target) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : Ref(other.Get()) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const std::shared_ptr<U>& other) : Ref(other.get()) {}

  // The target, or nullptr when it is gone.
  T* Get() const {
    // Checked here, not on the class, so a class may hold a Ref to its own type.
    static_assert(std::is_base_of_v<Trackable, T>, "Ref targets must be Trackable");
    return (life_ && life_->alive) ? ptr_ : nullptr;
  }
  explicit operator bool() const { return Get() != nullptr; }
  T* operator->() const { return Checked(); }
  T& operator*() const { return *Checked(); }

  // Engine equality: two refs to one live object are equal, and every empty or
  // destroyed ref equals every other.
  template <class U>
  bool operator==(const Ref<U>& other) const {
    return static_cast<const void*>(AsTrackable()) == static_cast<const void*>(other.AsTrackable());
  }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }

  // Identity that stays the same after the target died (for keys kept by identity).
  const void* Address() const { return ptr_ ? static_cast<const void*>(static_cast<const Trackable*>(ptr_)) : nullptr; }

  template <class U>
  Ref<U> As() const {
    return Ref<U>(dynamic_cast<U*>(Get()));
  }

  const Trackable* AsTrackable() const {
    T* p = Get();
    return p ? static_cast<const Trackable*>(p) : nullptr;
  }

  void Reset() {
    ptr_ = nullptr;
    life_.reset();
  }

 private:
  T* Checked() const {
    T* p = Get();
    if (!p) throw MissingReferenceError("The object of type " + std::string(typeid(T).name()) + " has been destroyed or was never set");
    return p;
  }

  T* ptr_ = nullptr;
  std::shared_ptr<LifeBlock> life_;
};

template <class T>
Ref(T*) -> Ref<T>;

// Checked downcast of any Trackable to T, or nullptr.
template <class T, class U>
T* As(U* p) {
  return p ? dynamic_cast<T*>(p) : nullptr;
}

}  // namespace engine

