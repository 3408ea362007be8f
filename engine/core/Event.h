#pragma once
// Multicast events with handler identity.
//
// Promises:
// - Raise calls the handlers synchronously, in subscription order, over a snapshot
//   taken at the raise: a handler may unsubscribe itself or others (a removed handler
//   that comes later in the snapshot still runs, as does one subscribed twice), and
//   handlers subscribed during the raise run from the next raise on.
// - A handler bound with Delegate::Bind<&C::Method>(receiver) equals every other
//   handler bound from the same receiver and method, so a freshly made one
//   unsubscribes the earlier one. A handler made from a lambda has its own identity,
//   shared by its copies.
// - A handler whose receiver is a Trackable that has been destroyed is never called.
// - Raising with no subscribers does nothing.
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Trackable.h"

namespace engine {

namespace detail {
template <auto Method>
struct MethodTag {
  static inline const char tag = 0;
};

template <class C>
std::shared_ptr<LifeBlock> LifeOfReceiver(C* receiver) {
  if constexpr (std::is_base_of_v<Trackable, C>) {
    return static_cast<const Trackable*>(receiver)->Life();
  } else {
    return nullptr;
  }
}
}  // namespace detail

template <class... Args>
class Delegate {
 public:
  Delegate() = default;

  // A handler of its own identity (copies share it).
  template <class F>
    requires(std::is_invocable_v<F&, Args...> && !std::is_same_v<std::decay_t<F>, Delegate>)
  Delegate(F&& fn) : fn_(std::forward<F>(fn)), token_(std::make_shared<char>()) {
    receiver_ = token_.get();
  }

  // The handler "call Method on receiver", equal to any other made the same way.
  template <auto Method, class C>
  static Delegate Bind(C* receiver) {
    Delegate d;
    d.fn_ = [receiver](Args... args) { std::invoke(Method, receiver, std::forward<Args>(args)...); };
    d.receiver_ = receiver;
    d.method_ = &detail::MethodTag<Method>::tag;
    d.life_ = detail::LifeOfReceiver(receiver);
    return d;
  }

  // As Bind, with the receiver's lifetime taken from a separate owner object.
  template <auto Method, class C>
  static Delegate Bind(C* receiver, const Trackable& owner) {
    Delegate d = Bind<Method>(receiver);
    d.life_ = owner.Life();
    return d;
  }

  bool operator==(const Delegate& other) const { return receiver_ == other.receiver_ && method_ == other.method_; }
  explicit operator bool() const { return static_cast<bool>(fn_); }

  // Whether the receiver still exists.
  bool IsAlive() const { return !life_ || life_->alive; }

  void operator()(Args... args) const {
    if (fn_ && IsAlive()) fn_(std::forward<Args>(args)...);
  }

 private:
  std::function<void(Args...)> fn_;
  const void* receiver_ = nullptr;
  const void* method_ = nullptr;
  std::shared_ptr<char> token_;
  std::shared_ptr<LifeBlock> life_;
};

template <class... Args>
class Event {
 public:
  using Handler = Delegate<Args...>;

  void Subscribe(Handler handler) {
    if (handler) handlers_.push_back(std::move(handler));
  }
  // Removes the most recent subscription equal to the handler, if any.
  void Unsubscribe(const Handler& handler) {
    auto it = std::find(handlers_.rbegin(), handlers_.rend(), handler);
    if (it != handlers_.rend()) handlers_.erase(std::next(it).base());
  }
  template <auto Method, class C>
  void Subscribe(C* receiver) {
    Subscribe(Handler::template Bind<Method>(receiver));
  }
  template <auto Method, class C>
  void Unsubscribe(C* receiver) {
    Unsubscribe(Handler::template Bind<Method>(receiver));
  }

  Event& operator+=(Handler handler) {
    Subscribe(std::move(handler));
    return *this;
  }
  Event& operator-=(const Handler& handler) {
    Unsubscribe(handler);
    return *this;
  }

  void Raise(Args... args) {
    if (handlers_.empty()) return;
    std::erase_if(handlers_, [](const Handler& h) { return !h.IsAlive(); });
    if (handlers_.size() == 1) {
      Handler only = handlers_.front();
      only(args...);
      return;
    }
    std::vector<Handler> snapshot = handlers_;
    for (const Handler& h : snapshot) h(args...);
  }

  bool HasSubscribers() const { return !handlers_.empty(); }
  std::size_t Count() const { return handlers_.size(); }
  void Clear() { handlers_.clear(); }

 private:
  std::vector<Handler> handlers_;
};

}  // namespace engine
