#pragma once
// The registry of shared scene objects, keyed by a key type and a string id, with
// update subscriptions that also reach readers who asked before publication.
//
// Promises:
// - Entries of equal id under different key types are independent.
// - Values are held as engine::Refs: an object destroyed since its publication (its
//   scene unloaded) reads as empty, never as a dangling pointer.
// - SetData adds or replaces, then calls the handlers of that key in subscription
//   order with the new value. It walks a snapshot of the list, so a handler may
//   subscribe or unsubscribe (itself included) without disturbing the walk; the
//   change counts from the next publication.
// - GetData(id, handler) subscribes first and then returns the current value; the
//   handler is not called for that value, only at later publications.
// - A handler whose receiver (a Trackable) has been destroyed is never called; it is
//   dropped from its list at the next SetData or Unsubscribe of its key.
// - An exception thrown by a handler propagates out of SetData; the rest are not
//   called.
// Main thread only.
#include <cstddef>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Trackable.h"

namespace fundamentals {

class DataManager final {
 public:
  using Value = engine::Ref<engine::Trackable>;
  using Handler = engine::Delegate<const Value&>;

  template <class T>
  void SetData(const std::string& id, Value value) {
    SetData(typeid(T), id, std::move(value));
  }
  // The object published under (T, id), or empty.
  template <class T>
  Value GetData(const std::string& id) const {
    return GetData(typeid(T), id);
  }
  template <class T>
  Value GetData(const std::string& id, Handler handler) {
    SubscribeToDataUpdates<T>(id, std::move(handler));
    return GetData<T>(id);
  }
  // The published object converted to TOut, or null when absent, destroyed or of
  // another class.
  template <class T, class TOut = T>
  TOut* GetDataAs(const std::string& id) const {
    return dynamic_cast<TOut*>(GetData<T>(id).Get());
  }
  template <class T, class TOut = T>
  engine::Ref<TOut> GetDataRef(const std::string& id) const {
    return engine::Ref<TOut>(GetDataAs<T, TOut>(id));
  }

  // Makes the key's list; appends the handler unless it is empty. No duplicate check.
  template <class T>
  void SubscribeToDataUpdates(const std::string& id, Handler handler) {
    Subscribe(typeid(T), id, std::move(handler));
  }
  // Removes the first handler of the key equal to the given one.
  template <class T>
  void UnsubscribeToDataUpdates(const std::string& id, const Handler& handler) {
    Unsubscribe(typeid(T), id, handler);
  }

  // The number of update handlers of (T, id) (dead receivers included until dropped).
  template <class T>
  std::size_t SubscriptionCount(const std::string& id) const {
    return SubscriptionCount(typeid(T), id);
  }

 private:
  void SetData(std::type_index key, const std::string& id, Value value);
  Value GetData(std::type_index key, const std::string& id) const;
  void Subscribe(std::type_index key, const std::string& id, Handler handler);
  void Unsubscribe(std::type_index key, const std::string& id, const Handler& handler);
  std::size_t SubscriptionCount(std::type_index key, const std::string& id) const;

  std::unordered_map<std::type_index, std::unordered_map<std::string, Value>> _datas;
  std::unordered_map<std::type_index, std::unordered_map<std::string, std::vector<Handler>>> _actions;
};

}  // namespace fundamentals
