#pragma once
// A small map that keeps its entries in insertion order.
//
// Promises: iteration visits entries in the order they were first inserted; erasing
// keeps the order of the rest; keys are compared with `Eq` (so keys may be objects
// compared by a given equality, e.g. polymorphic tags by value). Lookups are linear:
// meant for the few dozen entries of a data object.
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

namespace engine {

template <class K, class V, class Eq = std::equal_to<K>>
class OrderedMap {
 public:
  using key_type = K;
  using mapped_type = V;
  using value_type = std::pair<K, V>;
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  OrderedMap() = default;
  explicit OrderedMap(Eq eq) : eq_(std::move(eq)) {}
  OrderedMap(std::initializer_list<value_type> items) {
    for (const auto& item : items) emplace(item.first, item.second);
  }

  iterator begin() { return items_.begin(); }
  iterator end() { return items_.end(); }
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  void clear() { items_.clear(); }

  iterator find(const K& key) {
    for (auto it = items_.begin(); it != items_.end(); ++it)
      if (eq_(it->first, key)) return it;
    return items_.end();
  }
  const_iterator find(const K& key) const { return const_cast<OrderedMap*>(this)->find(key); }
  bool contains(const K& key) const { return find(key) != end(); }

  // Adds the entry at the end unless the key is present; the existing entry is kept.
  std::pair<iterator, bool> emplace(K key, V value) {
    if (auto it = find(key); it != end()) return {it, false};
    items_.emplace_back(std::move(key), std::move(value));
    return {items_.end() - 1, true};
  }
  std::pair<iterator, bool> insert(value_type item) { return emplace(std::move(item.first), std::move(item.second)); }

  // The value of `key`, added (default-constructed) at the end when absent.
  V& operator[](const K& key) {
    if (auto it = find(key); it != end()) return it->second;
    items_.emplace_back(key, V{});
    return items_.back().second;
  }
  V& at(const K& key) {
    if (auto it = find(key); it != end()) return it->second;
    throw std::out_of_range("OrderedMap: no such key");
  }
  const V& at(const K& key) const { return const_cast<OrderedMap*>(this)->at(key); }

  bool erase(const K& key) {
    auto it = find(key);
    if (it == end()) return false;
    items_.erase(it);
    return true;
  }
  iterator erase(const_iterator it) { return items_.erase(it); }

  // Same entries in the same order.
  bool operator==(const OrderedMap& other) const {
    if (size() != other.size()) return false;
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (!eq_(items_[i].first, other.items_[i].first) || !(items_[i].second == other.items_[i].second)) return false;
    return true;
  }

 private:
  std::vector<value_type> items_;
  [[no_unique_address]] Eq eq_{};
};

}  // namespace engine
