/*
 * Turns the registrations collected by a builder into a scope that makes, caches and disposes
 * objects by type. Build moves the registrations into a Container, which indexes them by exposed
 * service and runs the entry points. A resolve finds a registration here or in a parent,
 * InstanceOf picks the container whose cache serves it, Create builds what is missing, and Cast
 * converts the result to the requested type. Create calls back into resolution for dependencies,
 * with one Resolution passed along to catch cycles. After Dispose, resolving fails.
 */
#include "engine/di/Container.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"
#include "engine/di/Injectors.h"
#include "engine/scene/GameObject.h"

namespace engine::di {
namespace detail {

void AddExposure(Registration& registration, const Exposure& exposure) {
  for (const Exposure& e : registration.exposures)
    if (*e.service == *exposure.service) return;
  registration.exposures.push_back(exposure);
}

void SetParameter(Registration& registration, std::string name, std::any value) {
  for (auto& [key, stored] : registration.parameters)
    if (key == name) {
      stored = std::move(value);
      return;
    }
  registration.parameters.emplace_back(std::move(name), std::move(value));
}

}  // namespace detail

namespace {

std::any Cast(const detail::Registration& registration, const std::type_info& service,
              const detail::Instance& instance) {
  // The stored pointer is untyped and sits at the registered type's address; only the matching
  // exposure knows how to reach a base, which may lie at another offset.
  for (const detail::Exposure& e : registration.exposures)
    if (*e.service == service) return e.cast(instance);
  return {};  // unreachable: registrations are indexed by their exposures
}

template <class F>
void RunStep(const std::string& type, const char* step, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error("{}.{} threw: {}", type, step, e.what());
  } catch (...) {
    Log::Error("{}.{} threw an unknown exception", type, step);
  }
}

}  // namespace

// ---------------------------------------------------------------- builder

detail::Registration& ContainerBuilder::Add(detail::Registration::Kind kind, Lifetime lifetime, std::string name,
                                            detail::Exposure self) {
  auto r = std::make_unique<detail::Registration>();
  r->kind = kind;
  r->lifetime = lifetime;
  r->name = std::move(name);
  r->self = self;
  // Held by unique_ptr so the address survives vector growth: fluent builders, the service index
  // and the instance cache all point at it.
  registrations_.push_back(std::move(r));
  return *registrations_.back();
}

void ContainerBuilder::RegisterBuildCallback(std::function<void(IObjectResolver&)> callback) {
  if (callback) callbacks_.push_back(std::move(callback));
}

std::shared_ptr<Container> ContainerBuilder::Build() {
  if (built_) throw std::logic_error("A ContainerBuilder builds once");
  // Set before the registrations are moved out, so a Build that throws cannot be retried with an
  // emptied list.
  built_ = true;
  auto container = std::make_shared<Container>(Container::Passkey{}, parent_, std::move(registrations_));
  // Runs only once a shared_ptr owns the container, because shared_from_this, used when an entry
  // point asks for its resolver, would throw inside the constructor.
  container->RunBuildSteps(callbacks_);
  return container;
}

// ---------------------------------------------------------------- container

Container::Container(Passkey, std::shared_ptr<Container> parent,
                     std::vector<std::unique_ptr<detail::Registration>> registrations)
    : parent_(std::move(parent)), registrations_(std::move(registrations)) {
  for (auto& r : registrations_) {
    if (r->exposures.empty()) r->exposures.push_back(r->self);
    // Registration order is kept per service: A then B, both as I, gives {A, B}, so Find takes B
    // from the back.
    for (const detail::Exposure& e : r->exposures) byService_[std::type_index(*e.service)].push_back(r.get());
  }
}

Container::~Container() = default;

void Container::RunBuildSteps(const std::vector<std::function<void(IObjectResolver&)>>& callbacks) {
  std::vector<std::pair<const std::string*, IInitializable*>> initializables;
  for (auto& r : registrations_) {
    if (!r->entryPoint || !r->asInitializable) continue;
    detail::ResolutionScope scope;
    detail::Instance instance = InstanceOf(*this, *r, scope.Get());
    initializables.emplace_back(&r->name, r->asInitializable(instance.object.get()));
  }
  for (auto& [name, target] : initializables) RunStep(*name, "Initialize", [t = target] { t->Initialize(); });

  std::vector<std::pair<const std::string*, IPostInitializable*>> postInitializables;
  for (auto& r : registrations_) {
    if (!r->entryPoint || !r->asPostInitializable) continue;
    detail::ResolutionScope scope;
    // An entry point with both steps comes from the cache here, so PostInitialize runs on the
    // object that was initialized.
    detail::Instance instance = InstanceOf(*this, *r, scope.Get());
    postInitializables.emplace_back(&r->name, r->asPostInitializable(instance.object.get()));
  }
  for (auto& [name, target] : postInitializables)
    RunStep(*name, "PostInitialize", [t = target] { t->PostInitialize(); });

  for (const auto& callback : callbacks) callback(*this);
}

std::shared_ptr<Container> Container::CreateChild(const std::function<void(ContainerBuilder&)>& configure) {
  ContainerBuilder builder;
  builder.parent_ = shared_from_this();
  if (configure) configure(builder);
  return builder.Build();
}

void Container::CheckUsable(const std::type_info& service, detail::Resolution& resolution) const {
  if (disposed_) detail::Fail(resolution, detail::ReadableName(service), "the container has been disposed");
}

Container::Found Container::Find(const std::type_info& service) {
  auto it = byService_.find(std::type_index(service));
  if (it != byService_.end() && !it->second.empty()) return {this, it->second.back()};
  return parent_ ? parent_->Find(service) : Found{};
}

std::any Container::ResolveErased(const std::type_info& service, detail::Resolution& resolution, bool optional) {
  CheckUsable(service, resolution);
  if (service == typeid(IObjectResolver)) return std::shared_ptr<IObjectResolver>(shared_from_this());
  if (service == typeid(Container)) return shared_from_this();
  Found found = Find(service);
  if (!found.registration) {
    if (optional) return {};
    detail::Fail(resolution, detail::ReadableName(service), "no registration");
  }
  return Cast(*found.registration, service, InstanceOf(*found.owner, *found.registration, resolution));
}

std::vector<std::any> Container::ResolveAllErased(const std::type_info& service, detail::Resolution& resolution) {
  CheckUsable(service, resolution);
  std::vector<std::any> out;
  Collect(service, *this, resolution, out);
  return out;
}

void Container::Collect(const std::type_info& service, Container& requester, detail::Resolution& resolution,
                        std::vector<std::any>& out) {
  // Outermost scope first: a parent with A and a child with B and C give A, B, C. The requester
  // travels along so scoped instances land in its cache, not the ancestor's.
  if (parent_) parent_->Collect(service, requester, resolution, out);
  auto it = byService_.find(std::type_index(service));
  if (it == byService_.end()) return;
  for (detail::Registration* r : it->second) out.push_back(Cast(*r, service, requester.InstanceOf(*this, *r, resolution)));
}

detail::Instance Container::InstanceOf(Container& owner, detail::Registration& registration,
                                       detail::Resolution& resolution) {
  using Kind = detail::Registration::Kind;
  if (registration.kind == Kind::Instance || registration.kind == Kind::EngineObject) return registration.instance;
  switch (registration.lifetime) {
    // The owner also does the creating, so a parent's singleton gets its dependencies from the
    // parent, even if the requesting child overrides them.
    case Lifetime::Singleton: return owner.Cached(registration, resolution);
    case Lifetime::Scoped: return Cached(registration, resolution);
    case Lifetime::Transient: break;
  }
  return Create(registration, resolution);
}

detail::Instance Container::Cached(detail::Registration& registration, detail::Resolution& resolution) {
  if (auto it = instances_.find(&registration); it != instances_.end()) return it->second;
  // Creating may add dependencies to instances_ and rehash it, so the earlier iterator is not
  // reused and the entry goes in afterwards.
  detail::Instance made = Create(registration, resolution);
  return instances_.emplace(&registration, std::move(made)).first->second;
}

detail::Instance Container::Create(detail::Registration& registration, detail::Resolution& resolution) {
  // Checked again because a child in use can reach a singleton whose owner was already disposed.
  CheckUsable(*registration.self.service, resolution);
  // If A needs B and B needs A, the chain holds A and B when A comes up again, and this fails
  // instead of recursing forever.
  for (const detail::Frame& frame : resolution.chain)
    if (frame.key == &registration) detail::Fail(resolution, registration.name, "circular dependency");
  detail::FrameGuard frame(resolution, registration.name, &registration);
  std::shared_ptr<void> object;
  try {
    object = registration.create(*this, resolution, registration);
  } catch (const ResolveError&) {
    throw;
  } catch (const std::exception& e) {
    detail::Fail(resolution, "", std::string("construction threw: ") + e.what());
  }
  if (!object) detail::Fail(resolution, "", "the factory returned null");
  // Dependencies made inside create were listed earlier, which gives Dispose its order. The shared
  // pointer also keeps transients alive while they are listed.
  if (registration.kind == detail::Registration::Kind::Type && registration.asDisposable)
    disposables_.push_back({object, registration.asDisposable(object.get())});
  return {std::move(object), {}};
}

void Container::Dispose() {
  if (disposed_) return;
  // Set first, so a Dispose step that calls back here returns at once and one that resolves gets
  // an error.
  disposed_ = true;
  // The instances released below may hold the last other owner of this container.
  std::shared_ptr<Container> self = weak_from_this().lock();
  std::vector<Disposable> disposables = std::move(disposables_);
  disposables_.clear();
  for (auto it = disposables.rbegin(); it != disposables.rend(); ++it) {
    const auto& target = *it->target;
    RunStep(detail::ReadableName(typeid(target)), "Dispose", [t = it->target] { t->Dispose(); });
  }
  disposables.clear();
  // Moved to a local so destructors run against an already empty member; locals die in reverse
  // order, so self is released last.
  std::unordered_map<const detail::Registration*, detail::Instance> instances = std::move(instances_);
  instances_.clear();
}

// ---------------------------------------------------------------- injection

bool Container::Inject(Trackable& object) {
  Injectors::Injector injector = Injectors::Find(typeid(object));
  if (!injector) return false;
  injector(*this, object);
  return true;
}

void Container::InjectGameObject(GameObject& root) {
  // A snapshot of Refs, since a Construct may add or destroy components; a destroyed one then
  // tests as empty and is skipped.
  std::vector<Ref<Component>> components;
  for (const auto& c : root.Components()) components.emplace_back(c.get());
  for (const Ref<Component>& ref : components) {
    Component* c = ref.Get();
    if (!c || c->IsDestroyRequested()) continue;
    try {
      Inject(*static_cast<Trackable*>(c));
    } catch (const std::exception& e) {
      Log::Error("Injecting {} on \"{}\" failed: {}", detail::ReadableName(typeid(*c)), root.Name(), e.what());
    }
  }
  // Copied after this object's own components are done, so parents are injected before children
  // and changes to the child list cannot upset the loop.
  std::vector<Ref<Transform>> children(root.GetTransform().Children().begin(), root.GetTransform().Children().end());
  for (const Ref<Transform>& child : children)
    if (Transform* t = child.Get()) InjectGameObject(t->GetGameObject());
}

}  // namespace engine::di
