#pragma once
// The table of record handlers shared by the purchases and rewards services: a handler
// per record class, in insertion order, with the fall-back to a handler of a base class.
//
// C++ cannot list a class's bases at run time, so each handler answers whether a record
// is of a class properly derived from the class it serves; the answer is remembered per
// typeid. A remembered entry never changes a later answer (the entry that taught it
// comes first and matches whatever it matches), so the walk tries the handlers' own
// entries only.
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>

#include "engine/di/Resolver.h"
#include "engine/serialization/OrderedMap.h"

namespace economy {

template <class Handler, class Record>
class HandlerTable {
 public:
  // Throws std::invalid_argument for a second handler of one class: the owner is not made.
  void Add(const std::type_info& type, std::shared_ptr<Handler> handler) {
    if (!entries_.emplace(std::type_index(type), Entry{std::move(handler), false}).second)
      throw std::invalid_argument("A second handler for " + engine::di::detail::ReadableName(type));
  }

  // Null for a null record or when no handler serves its class.
  std::shared_ptr<Handler> Find(const Record* record) {
    if (!record) return nullptr;
    const std::type_index type(typeid(*record));
    if (auto it = entries_.find(type); it != entries_.end()) return it->second.handler;
    for (auto& [served, entry] : entries_) {
      if (entry.learnt || !entry.handler || !entry.handler->HandlesDerived(*record)) continue;
      auto handler = entry.handler;
      entries_.emplace(type, Entry{handler, true});
      return handler;
    }
    return nullptr;
  }

  bool Contains(const std::type_info& type) const { return entries_.contains(std::type_index(type)); }
  std::size_t Size() const { return entries_.size(); }

 private:
  struct Entry {
    std::shared_ptr<Handler> handler;
    bool learnt;
  };
  engine::OrderedMap<std::type_index, Entry> entries_;
};

// Whether `record` is a T of a class other than T; interfaces (abstract T) never match.
template <class T, class Record>
bool IsProperlyDerived(const Record& record) {
  if constexpr (std::is_abstract_v<T>)
    return false;
  else
    return dynamic_cast<const T*>(&record) != nullptr && typeid(record) != typeid(T);
}

}  // namespace economy
