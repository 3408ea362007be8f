#pragma once
// What the purchases and rewards services and managers share: the table of record
// handlers (a handler per record class, in insertion order, with the fall-back to a
// handler of a base class), the call that answers for a missing handler or service, and
// the installers' registrations.
//
// C++ cannot list a class's bases at run time, so each handler answers whether a record
// is of a class properly derived from the class it serves; the answer is remembered per
// typeid. A remembered entry never changes a later answer (the entry that taught it
// comes first and matches whatever it matches), so the walk tries the handlers' own
// entries only.
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/async/Operation.h"
#include "engine/di/Container.h"
#include "engine/di/Resolver.h"
#include "engine/serialization/OrderedMap.h"

namespace economy {

// The answer where no handler or service answers: false, null, or a completed false.
template <class R>
R Unanswered() {
  if constexpr (std::is_same_v<R, engine::AsyncOperation<bool>>) {
    R result;
    result.SetResult(false);
    return result;
  } else {
    return R{};
  }
}

// `method` of what `target` points to, or Unanswered when it points to nothing.
template <class Target, class R, class C, class... Params, class... Args>
R CallOrUnanswered(const Target& target, R (C::*method)(Params...), Args&&... args) {
  return target ? ((*target).*method)(std::forward<Args>(args)...) : Unanswered<R>();
}

template <class Handler, class Record>
class HandlerTable {
 public:
  // Adds each handler of the list (nulls skipped) by the class it serves, then runs its
  // Initialize; a second handler of one class throws.
  void AddAll(const std::vector<std::shared_ptr<Handler>>& handlers, const std::type_info& (Handler::*served)() const) {
    for (const auto& handler : handlers) {
      if (!handler) continue;
      Add(((*handler).*served)(), handler);
      handler->Initialize();
    }
  }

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

  // `method` of the record's handler, or Unanswered when none serves it.
  template <class R>
  R Dispatch(const Record* record, R (Handler::*method)(const Record*)) {
    return CallOrUnanswered(Find(record), method, record);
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

// A service over a table of handlers: the handlers of its list by the class each serves.
template <class Interface, class Handler, class Record>
class HandlerService : public Interface {
 public:
  // Adds each handler, then runs its Initialize; a second handler of one class throws.
  HandlerService(const std::vector<std::shared_ptr<Handler>>& handlers,
                 const std::type_info& (Handler::*served)() const) {
    _handlers.AddAll(handlers, served);
  }

  const HandlerTable<Handler, Record>& Handlers() const { return _handlers; }

 protected:
  HandlerTable<Handler, Record> _handlers;
};

// The game's entry point to a service; without one every call is Unanswered.
template <class Service>
class ServiceManager : public engine::di::IInitializable {
 public:
  void Initialize() override {}

 protected:
  template <class R, class... Params, class... Args>
  R Ask(R (Service::*method)(Params...), Args&&... args) {
    return CallOrUnanswered(_service, method, std::forward<Args>(args)...);
  }

  std::shared_ptr<Service> _service;
};

// The service, one instance, as its interface and as itself.
template <class Service, class Interface>
void InstallService(engine::di::ContainerBuilder& builder) {
  builder.Register<Service>(engine::di::Lifetime::Singleton).template AsImplementedInterfaces<Interface>().AsSelf();
}

// Each handler of the list (nulls skipped), in order, as a Handler (one per scope) that
// is injected when first resolved; then the Manager entry point.
template <class Handler, class Manager>
void InstallHandlers(engine::di::ContainerBuilder& builder, const std::vector<std::shared_ptr<Handler>>& handlers) {
  for (const auto& handler : handlers) {
    if (!handler) continue;
    builder.RegisterFactory<Handler>(
        [handler](engine::di::IObjectResolver& resolver) {
          resolver.Inject(static_cast<engine::Trackable&>(*handler));
          return handler;
        },
        engine::di::Lifetime::Scoped);
  }
  builder.RegisterEntryPoint<Manager>(engine::di::Lifetime::Singleton);
}

}  // namespace economy
