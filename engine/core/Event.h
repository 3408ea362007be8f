#pragma once
// Multicast events with handler identity.
//
// Promises:
// - Raise calls the handlers synchronously, in subscription order, as they were when
//   the raise began: a handler may unsubscribe itself or others (a removed handler
//   that comes later still runs in the raises already begun, as does one subscribed
//   twice), and handlers subscribed during the raise run from the next raise on. A
//   handler may destroy the event: the raise finishes over the same handlers.
// - A raise copies nothing: it walks the list by index (subscriptions during it only
//   append; removals are marked and swept out when the outermost raise ends).
// - A handler bound with Delegate::Bind<&C::Method>(receiver) equals every other
//   handler bound from the same receiver and method, so a freshly made one
//   unsubscribes the earlier one. A handler made from a lambda has its own identity,
//   shared by its copies.
// - A handler whose receiver is a Trackable that has been destroyed is never called.
// - Raising with no subscribers does nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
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
  Delegate(F&& fn) {
    auto stored = std::make_shared<std::decay_t<F>>(std::forward<F>(fn));
    target_ = stored.get();
    invoke_ = &CallFunctor<std::decay_t<F>>;
    storage_ = std::move(stored);
  }

  // The handler "call Method on receiver", equal to any other made the same way. It
  // holds no allocation of its own.
  template <auto Method, class C>
  static Delegate Bind(C* receiver) {
    Delegate d;
    d.invoke_ = &CallMethod<Method, C>;
    d.target_ = const_cast<void*>(static_cast<const void*>(receiver));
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

  // Identity: the receiver (a functor's own copy for lambdas) and the method.
  bool operator==(const Delegate& other) const { return target_ == other.target_ && method_ == other.method_; }
  explicit operator bool() const { return invoke_ != nullptr; }

  // Whether the receiver still exists.
  bool IsAlive() const { return !life_ || life_->alive; }

  void operator()(Args... args) const {
    if (invoke_ && IsAlive()) invoke_(target_, args...);
  }

 private:
  template <class... A>
  friend class Event;

  template <class F>
  static void CallFunctor(void* f, Args... args) {
    (*static_cast<F*>(f))(std::forward<Args>(args)...);
  }
  template <auto Method, class C>
  static void CallMethod(void* receiver, Args... args) {
    std::invoke(Method, static_cast<C*>(receiver), std::forward<Args>(args)...);
  }

  void (*invoke_)(void*, Args...) = nullptr;
  void* target_ = nullptr;  // the receiver, or the functor
  const void* method_ = nullptr;
  std::shared_ptr<void> storage_;  // a functor's, shared by copies
  std::shared_ptr<LifeBlock> life_;
};

template <class... Args>
class Event {
 public:
  using Handler = Delegate<Args...>;

  Event() = default;
  // A copy has the live subscriptions, and no raise in progress.
  Event(const Event& other) { CopyLive(other); }
  Event& operator=(const Event& other) {
    if (this != &other) {
      Clear();
      CopyLive(other);
    }
    return *this;
  }
  // A raise in progress on the moved list goes on over it.
  Event(Event&& other) noexcept : list_(std::move(other.list_)) {}
  Event& operator=(Event&& other) noexcept {
    if (this != &other) {
      ReleaseList();
      list_ = std::move(other.list_);
    }
    return *this;
  }
  ~Event() { ReleaseList(); }

  void Subscribe(Handler handler) {
    if (!handler) return;
    if (!list_) list_ = std::make_unique<List>();
    const bool* alive = handler.life_ ? &handler.life_->alive : &kNoReceiverLife;
    list_->entries.push_back({std::move(handler), kLive, alive});
  }
  // Removes the most recent subscription equal to the handler, if any.
  void Unsubscribe(const Handler& handler) {
    if (!list_) return;
    auto& entries = list_->entries;
    for (std::size_t i = entries.size(); i-- > 0;) {
      Entry& e = entries[i];
      if (e.removedAt != kLive || !(e.handler == handler)) continue;
      Drop(i);
      return;
    }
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
    List* list = list_.get();
    if (!list) return;
    const std::size_t n = list->entries.size();
    if (n == 0) return;
    // No counter moves per raise: a flag is set and put back.
    const bool outer = list->raising;
    list->raising = true;
    // The calls may add to the list (reallocating it) or destroy the event: nothing of
    // the list is held across them, and the list outlives the event.
    try {
      if (!outer) [[likely]] {
        // The outermost raise calls every entry it began with: marks are made only
        // during raises and swept at the end of the outermost one, so there are none
        // yet, and those made during it do not concern it.
        std::size_t i = 0;
        do {
          const Entry& e = list->entries[i];
          if (*e.alive) [[likely]]
            e.handler.invoke_(e.handler.target_, args...);
          else
            list->sweep = true;
        } while (++i < n);
      } else {
        const std::uint64_t begun = list->removals;
        for (std::size_t i = 0; i < n; ++i) {
          const Entry& e = list->entries[i];
          if (e.removedAt <= begun) continue;  // removed before this raise began
          if (*e.alive)
            e.handler.invoke_(e.handler.target_, args...);
          else
            list->sweep = true;
        }
      }
    } catch (...) {
      EndRaise(list, outer);
      throw;
    }
    EndRaise(list, outer);
  }

  bool HasSubscribers() const { return Count() > 0; }
  std::size_t Count() const {
    if (!list_) return 0;
    if (!list_->pendingRemovals) return list_->entries.size();
    std::size_t n = 0;
    for (const Entry& e : list_->entries) n += e.removedAt == kLive;
    return n;
  }
  void Clear() {
    if (!list_) return;
    if (!list_->raising) {
      list_->entries.clear();
      return;
    }
    for (std::size_t i = 0; i < list_->entries.size(); ++i)
      if (list_->entries[i].removedAt == kLive) Drop(i);
  }

 private:
  static constexpr std::uint64_t kLive = ~std::uint64_t{0};

  struct Entry {
    Handler handler;
    // When it was removed, counted in removals during raises (kLive: not removed).
    std::uint64_t removedAt;
    // The receiver's life flag (held by the handler), or one that stays true.
    const bool* alive;
  };
  static constexpr bool kNoReceiverLife = true;
  // The handlers and the raises over them; on the heap, so that raises in progress
  // keep it when a handler destroys the event.
  struct List {
    std::vector<Entry> entries;
    std::uint64_t removals = 0;  // removals made during raises so far
    bool raising = false;        // a raise is in progress
    bool pendingRemovals = false;
    bool orphaned = false;       // the event is gone
    bool sweep = false;          // removals pending, dead receivers seen, or orphaned
  };

  // Gives up the list; destroyed or replaced by a handler, the raises in progress
  // finish over the handlers they had, and the outermost of them frees the list.
  void ReleaseList() {
    if (list_ && list_->raising) {
      list_->orphaned = true;
      list_->sweep = true;
      list_.release();
    }
    list_.reset();
  }

  static void EndRaise(List* list, bool outer) {
    list->raising = outer;
    if (!outer && list->sweep) [[unlikely]]
      Sweep(list);
  }
  // After the outermost raise: frees an orphaned list, or sweeps out what was removed
  // or died.
  static void Sweep(List* list) {
    if (list->orphaned) {
      delete list;
      return;
    }
    std::erase_if(list->entries, [](const Entry& e) { return e.removedAt != kLive || !e.handler.IsAlive(); });
    list->pendingRemovals = false;
    list->sweep = false;
  }

  // While raises run, a removal only marks the entry: they still call it (they began
  // before), later raises do not, and the outermost raise's end sweeps it out.
  void Drop(std::size_t i) {
    auto& entries = list_->entries;
    if (!list_->raising) {
      entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
    entries[i].removedAt = ++list_->removals;
    list_->pendingRemovals = true;
    list_->sweep = true;
  }
  void CopyLive(const Event& other) {
    if (!other.list_) return;
    for (const Entry& e : other.list_->entries)
      if (e.removedAt == kLive) Subscribe(e.handler);
  }

  std::unique_ptr<List> list_;
};

}  // namespace engine
