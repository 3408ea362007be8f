#pragma once
// The bus of level-wide events, keyed by the event's type.
//
// Promises:
// - Subscribe appends without a duplicate check: a handler subscribed twice runs
//   twice per Fire. Unsubscribe removes the first subscription whose handler equals
//   the given one; a handler taking the event never equals one taking nothing.
// - Handlers are engine::Delegates: one bound with Bind<&C::Method>(receiver) equals
//   any other bound from the same receiver and method, so a freshly bound handler
//   unsubscribes the earlier one.
// - Fire calls the subscribers of a snapshot taken at its start, in order: one
//   subscribed during the fire runs from the next fire on, one removed during it
//   still runs if it comes later in the snapshot.
// - A subscriber whose receiver (a Trackable) has been destroyed is never called; it
//   is dropped from its list at the next Fire or Unsubscribe of its event type.
// - An exception thrown by a handler propagates out of Fire; the rest are not called.
// - Firing, or unsubscribing from, an event type nobody subscribed to does nothing.
// Main thread only.
#include <any>
#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Event.h"

namespace fundamentals {

class EventsManager final {
 public:
  template <class TEvent>
  using Handler = engine::Delegate<const TEvent&>;
  using Action = engine::Delegate<>;

  // The handler a subscriber passed in, compared by handler identity. Two empty
  // identities are equal whatever their handler kind.
  class HandlerIdentity {
   public:
    HandlerIdentity() = default;
    template <class... A>
    explicit HandlerIdentity(std::shared_ptr<const engine::Delegate<A...>> handler)
        : _kind(&typeid(engine::Delegate<A...>)),
          _empty(!handler || !*handler),
          _handler(std::move(handler)),
          _equals(&Equals<A...>),
          _alive(&Alive<A...>) {}

    bool IsEmpty() const { return _empty; }
    bool IsAlive() const { return !_handler || _alive(_handler.get()); }
    bool operator==(const HandlerIdentity& other) const {
      if (_empty || other._empty) return _empty == other._empty;
      return *_kind == *other._kind && _equals(_handler.get(), other._handler.get());
    }

   private:
    template <class... A>
    static bool Equals(const void* a, const void* b) {
      return *static_cast<const engine::Delegate<A...>*>(a) == *static_cast<const engine::Delegate<A...>*>(b);
    }
    template <class... A>
    static bool Alive(const void* h) {
      return static_cast<const engine::Delegate<A...>*>(h)->IsAlive();
    }

    const std::type_info* _kind = nullptr;
    bool _empty = true;
    std::shared_ptr<const void> _handler;
    bool (*_equals)(const void*, const void*) = nullptr;
    bool (*_alive)(const void*) = nullptr;
  };

  // One subscription: the callback takes the event as an untyped value.
  class Subscriber {
   public:
    using CallbackType = std::function<void(const std::any&)>;

    Subscriber(CallbackType callback, HandlerIdentity identifier)
        : _callback(std::move(callback)), _identifier(std::move(identifier)) {}

    const CallbackType& Callback() const { return _callback; }
    const HandlerIdentity& Identifier() const { return _identifier; }

    // Equal by identifier only; the callbacks are not compared.
    bool operator==(const Subscriber& other) const { return _identifier == other._identifier; }
    // The same for every subscriber, so hashing never splits equal ones.
    std::size_t GetHashCode() const { return std::hash<std::string_view>{}("Subscriber"); }

   private:
    CallbackType _callback;
    HandlerIdentity _identifier;
  };

  template <class TEvent>
  void Subscribe(Handler<TEvent> handler) {
    auto stored = std::make_shared<const Handler<TEvent>>(std::move(handler));
    CallbackType callback;
    if (*stored) callback = [stored](const std::any& signal) { (*stored)(std::any_cast<const TEvent&>(signal)); };
    ListOf<TEvent>().emplace_back(std::move(callback), HandlerIdentity(stored));
  }
  template <class TEvent>
  void Subscribe(Action handler) {
    auto stored = std::make_shared<const Action>(std::move(handler));
    CallbackType callback;
    if (*stored) callback = [stored](const std::any&) { (*stored)(); };
    ListOf<TEvent>().emplace_back(std::move(callback), HandlerIdentity(stored));
  }
  // Subscribe<E, &C::Method>(this): Method takes the event or nothing.
  template <class TEvent, auto Method, class C>
  void Subscribe(C* receiver) {
    Subscribe<TEvent>(Bind<TEvent, Method>(receiver));
  }

  template <class TEvent>
  void Unsubscribe(const Handler<TEvent>& handler) {
    Remove<TEvent>(HandlerIdentity(std::make_shared<const Handler<TEvent>>(handler)));
  }
  template <class TEvent>
  void Unsubscribe(const Action& handler) {
    Remove<TEvent>(HandlerIdentity(std::make_shared<const Action>(handler)));
  }
  template <class TEvent, auto Method, class C>
  void Unsubscribe(C* receiver) {
    Unsubscribe<TEvent>(Bind<TEvent, Method>(receiver));
  }

  template <class TEvent>
  void Fire(TEvent signal = TEvent{}) {
    auto it = _eventsDictionary.find(typeid(TEvent));
    if (it == _eventsDictionary.end()) return;
    DropDead(it->second);
    const std::vector<Subscriber> snapshot = it->second;
    const std::any boxed = std::move(signal);
    for (const Subscriber& subscriber : snapshot)
      if (subscriber.Callback() && subscriber.Identifier().IsAlive()) subscriber.Callback()(boxed);
  }

  // The number of subscriptions of TEvent (dead receivers included until dropped).
  template <class TEvent>
  std::size_t SubscriberCount() const {
    auto it = _eventsDictionary.find(typeid(TEvent));
    return it == _eventsDictionary.end() ? 0 : it->second.size();
  }

 private:
  using CallbackType = Subscriber::CallbackType;

  template <class TEvent, auto Method, class C>
  static auto Bind(C* receiver) {
    if constexpr (std::is_invocable_v<decltype(Method), C*, const TEvent&>) {
      return Handler<TEvent>::template Bind<Method>(receiver);
    } else {
      static_assert(std::is_invocable_v<decltype(Method), C*>, "the method must take the event or nothing");
      return Action::template Bind<Method>(receiver);
    }
  }

  template <class TEvent>
  std::vector<Subscriber>& ListOf() {
    return _eventsDictionary[typeid(TEvent)];
  }

  template <class TEvent>
  void Remove(const HandlerIdentity& identifier) {
    auto it = _eventsDictionary.find(typeid(TEvent));
    if (it == _eventsDictionary.end()) return;
    std::vector<Subscriber>& list = it->second;
    // Dead ones go first: a new receiver at a dead one's address would match it.
    DropDead(list);
    for (auto s = list.begin(); s != list.end(); ++s)
      if (s->Identifier() == identifier) {
        list.erase(s);
        return;
      }
  }

  static void DropDead(std::vector<Subscriber>& list) {
    std::erase_if(list, [](const Subscriber& s) { return !s.Identifier().IsAlive(); });
  }

  std::unordered_map<std::type_index, std::vector<Subscriber>> _eventsDictionary;
};

}  // namespace fundamentals

template <>
struct std::hash<fundamentals::EventsManager::Subscriber> {
  std::size_t operator()(const fundamentals::EventsManager::Subscriber& s) const { return s.GetHashCode(); }
};
