// The dependency-injection container: build order, resolution kinds, scopes,
// errors, disposal, dynamic injection and scene scopes.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/di/Injectors.h"
#include "engine/di/LifetimeScope.h"
#include "engine/runtime/World.h"

using namespace engine;
using namespace engine::di;

namespace {

// The probe types below append to this one list, so a test can check the relative order of
// constructors, Construct calls and lifecycle steps in a single comparison.
std::vector<std::string> g_trace;
void Trace(std::string s) { g_trace.push_back(std::move(s)); }

// The fixture's trace member is a reference to the global list, not a copy, so it shows entries
// added later and follows a g_trace.clear() in the middle of a test.
class DiTest : public ::testing::Test {
 protected:
  void SetUp() override { g_trace.clear(); }
  void TearDown() override { g_trace.clear(); }
  const std::vector<std::string>& trace = g_trace;
};

// Only ResolveError is caught, so any other exception escapes and fails the test. A call that
// succeeds yields the placeholder text, which equals none of the expected messages.
std::string ResolveMessage(const std::function<void()>& f) {
  try {
    f();
  } catch (const ResolveError& e) {
    return e.what();
  }
  return "(no ResolveError)";
}

// ---------------------------------------------------------------- build order

struct Clock {
  Clock() { Trace("Clock()"); }
};
// The expected trace has "Repo()" before "Clock()": the object is made first, and the arguments of
// its Construct are resolved after that.
struct Repo {
  Repo() { Trace("Repo()"); }
  void Construct(std::shared_ptr<Clock>) { Trace("Repo.Construct"); }
};
struct Alpha : IInitializable {
  Alpha() { Trace("Alpha()"); }
  void Construct(std::shared_ptr<Repo>) { Trace("Alpha.Construct"); }
  void Initialize() override { Trace("Alpha.Initialize"); }
};
// With no IInitializable base, this type is not needed in the first phase. Its constructor
// therefore runs only after the Initialize calls of Alpha and Beta.
struct Late : IPostInitializable {
  Late() { Trace("Late()"); }
  void Construct(const std::shared_ptr<Clock>&) { Trace("Late.Construct"); }
  void PostInitialize() override { Trace("Late.PostInitialize"); }
};
// Beta's own constructor is not traced, so "Beta.Create" is the first sign of it. The Clock that
// Create asks for leaves no entry either, because Alpha's chain has already made that singleton.
struct Beta : IInitializable, IPostInitializable {
  static std::shared_ptr<Beta> Create(std::shared_ptr<Clock>) {
    Trace("Beta.Create");
    return std::make_shared<Beta>();
  }
  void Construct(IObjectResolver&) { Trace("Beta.Construct"); }
  void Initialize() override { Trace("Beta.Initialize"); }
  void PostInitialize() override { Trace("Beta.PostInitialize"); }
};
// Neither step interface is implemented, so Build has no reason to make this entry point; it waits
// for the first Resolve.
struct Lazy : IDisposable {
  Lazy() { Trace("Lazy()"); }
  void Dispose() override {}
};

TEST_F(DiTest, BuildMakesInitializablesThenInitializesThenPostInitializesThenRunsCallbacks) {
  ContainerBuilder builder;
  builder.Register<Clock>(Lifetime::Singleton);
  builder.Register<Repo>(Lifetime::Singleton);
  builder.RegisterEntryPoint<Alpha>();
  builder.RegisterEntryPoint<Late>();
  builder.RegisterEntryPoint<Beta>();
  builder.RegisterEntryPoint<Lazy>();
  builder.RegisterBuildCallback([](IObjectResolver&) { Trace("callback"); });
  auto container = builder.Build();
  EXPECT_EQ(trace, (std::vector<std::string>{
                       "Alpha()", "Repo()", "Clock()", "Repo.Construct", "Alpha.Construct",  // on first need
                       "Beta.Create", "Beta.Construct",                                      // Create, then Construct
                       "Alpha.Initialize", "Beta.Initialize",                                // registration order
                       "Late()", "Late.Construct", "Late.PostInitialize", "Beta.PostInitialize",
                       "callback"}));
  // An entry point is one instance, reachable as itself and as its step interfaces.
  EXPECT_EQ(container->Resolve<Beta>(), container->Resolve<Beta>());
  // Late and Beta are both registered under this interface, and a single resolve takes the later
  // registration, which is Beta.
  EXPECT_EQ(container->Resolve<IPostInitializable>(), container->Resolve<Beta>());
  // Alpha and Beta count here. Late has only the post step and Lazy only IDisposable.
  EXPECT_EQ(container->ResolveAll<IInitializable>().size(), 2u);
  g_trace.clear();
  EXPECT_EQ(container->Resolve<IDisposable>(), container->Resolve<Lazy>());  // made only now
  EXPECT_EQ(trace, (std::vector<std::string>{"Lazy()"}));
}

// The two failing types throw in opposite phases. FailsInit still has its PostInitialize called,
// so a failed first step does not drop the object from the second phase.
struct FailsInit : IInitializable, IPostInitializable {
  void Initialize() override { throw std::runtime_error("init boom"); }
  void PostInitialize() override { Trace("FailsInit.PostInitialize"); }
};
struct FailsPost : IInitializable, IPostInitializable {
  void Initialize() override { Trace("FailsPost.Initialize"); }
  void PostInitialize() override { throw std::runtime_error("post boom"); }
};
struct Survivor : IInitializable, IPostInitializable {
  void Initialize() override { Trace("Survivor.Initialize"); }
  void PostInitialize() override { Trace("Survivor.PostInitialize"); }
};

TEST_F(DiTest, ThrowingEntryPointStepIsLoggedWithItsTypeAndTheNextStillRuns) {
  // The capture has to exist before Build, because the entry point steps run, and their errors are
  // logged, inside that call.
  LogCapture log;
  ContainerBuilder builder;
  builder.RegisterEntryPoint<FailsInit>();
  builder.RegisterEntryPoint<FailsPost>();
  builder.RegisterEntryPoint<Survivor>();
  builder.Build();
  EXPECT_EQ(trace, (std::vector<std::string>{"FailsPost.Initialize", "Survivor.Initialize",
                                             "FailsInit.PostInitialize", "Survivor.PostInitialize"}));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "FailsInit.Initialize threw: init boom"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "FailsPost.PostInitialize threw: post boom"));
}

// The refusal comes from RegisterEntryPoint itself and not from Build. A transient would give a
// new object on each resolve, which conflicts with an entry point being one instance.
TEST_F(DiTest, TransientEntryPointIsRefused) {
  ContainerBuilder builder;
  EXPECT_THROW(builder.RegisterEntryPoint<Survivor>(Lifetime::Transient), std::invalid_argument);
}

// ---------------------------------------------------------------- named parameters

class ItemsConfig : public ScriptableObject {
 public:
  int slots = 3;
};

// Parameters of one registration are split over both hooks: Create takes the config, and Construct
// takes the other two, one by value and one by const reference. The defaults 0, 0 and "" differ
// from the values the test expects, so a parameter that never arrived would show.
struct ItemsManager {
  static std::shared_ptr<ItemsManager> Create(Named<"itemsConfig", Ref<ItemsConfig>> config) {
    auto m = std::make_shared<ItemsManager>();
    m->slots = config->slots;
    return m;
  }
  void Construct(Named<"limit", int> limit, const Named<"label", std::string>& label) {
    // The parameter hides the member of the same name, so this-> is needed for the assignment to
    // reach the field. Named converts to int implicitly here, while the label is read through
    // Value().
    this->limit = limit;
    this->label = label.Value();
  }
  int slots = 0;
  int limit = 0;
  std::string label;
};

TEST_F(DiTest, NamedParametersReachCreateAndConstructOfTheirRegistration) {
  auto config = std::make_shared<ItemsConfig>();
  // 7 differs from the asset's default of 3 and from the manager's 0, so finding 7 later proves
  // that Create read this very object.
  config->slots = 7;
  ContainerBuilder builder;
  builder.Register<ItemsManager>(Lifetime::Singleton)
      .WithParameter("itemsConfig", config.get())  // a Trackable pointer is kept as a Ref
      .WithParameter("limit", 1)
      .WithParameter("limit", 5)  // replaces
      .WithParameter("label", "lobby");
  // The container is not kept after this statement; the manager stays usable through its own
  // shared pointer.
  auto manager = builder.Build()->Resolve<ItemsManager>();
  EXPECT_EQ(manager->slots, 7);
  EXPECT_EQ(manager->limit, 5);
  EXPECT_EQ(manager->label, "lobby");
}

// The cases show which problem is reported when several exist. With nothing given, the error names
// "itemsConfig", since Create comes before Construct. In the last case "label" is missing as well,
// yet the mistyped "limit" is reported. The float 2.5f is not narrowed to int but refused, with
// both type names in the message.
TEST_F(DiTest, MissingOrMistypedNamedParameterIsAClearError) {
  struct Case {
    std::function<void(RegistrationBuilder<ItemsManager>&)> parameters;
    std::string message;
  };
  auto config = std::make_shared<ItemsConfig>();
  const std::vector<Case> cases = {
      {[](auto&) {}, "Cannot resolve ItemsManager: missing named parameter \"itemsConfig\" of type Ref<ItemsConfig>"},
      {[&](auto& r) { r.WithParameter("itemsConfig", config.get()).WithParameter("label", "x"); },
       "Cannot resolve ItemsManager: missing named parameter \"limit\" of type int"},
      {[&](auto& r) { r.WithParameter("itemsConfig", config.get()).WithParameter("limit", 2.5f); },
       "Cannot resolve ItemsManager: named parameter \"limit\" is float, expected int"},
  };
  for (const Case& c : cases) {
    ContainerBuilder builder;
    auto registration = builder.Register<ItemsManager>(Lifetime::Transient);
    // Parameters may be added through the returned registration object after Register, as long as
    // that happens before Build.
    c.parameters(registration);
    auto container = builder.Build();
    EXPECT_EQ(ResolveMessage([&] { container->Resolve<ItemsManager>(); }), c.message);
  }
}

// ---------------------------------------------------------------- registrations

struct IGreeter : virtual Trackable {
  virtual std::string Greet() = 0;
};
// The virtual base gives Greeter a single Trackable although it inherits from several interfaces.
// With plain inheritance there would be one per interface, and a conversion from Greeter to
// Trackable would be ambiguous.
struct INamed : virtual Trackable {
  virtual std::string Name() = 0;
};
struct Greeter : IGreeter, INamed, IDisposable {
  std::string Greet() override { return "hello"; }
  std::string Name() override { return "greeter"; }
  void Dispose() override {}
};

TEST_F(DiTest, InterfaceRegistrationsExposeExactlyTheListedTypesOverOneInstance) {
  ContainerBuilder builder;
  builder.Register<Greeter>(Lifetime::Singleton).As<IGreeter>();
  auto only = builder.Build();
  EXPECT_EQ(only->Resolve<IGreeter>()->Greet(), "hello");
  // As replaces the default exposure, so the concrete type is no longer a service of its own.
  // TryResolve answers null for a type without a registration, where Resolve would throw.
  EXPECT_EQ(only->TryResolve<Greeter>(), nullptr);
  EXPECT_EQ(only->TryResolve<INamed>(), nullptr);

  ContainerBuilder all;
  all.Register<Greeter>(Lifetime::Singleton).AsImplementedInterfaces<IGreeter, INamed>().AsSelf();
  auto container = all.Build();
  auto self = container->Resolve<Greeter>();
  // The interfaces are different base subobjects and can sit at different addresses. Casting self
  // to the same interface first makes the pointer comparison a true test for one instance.
  EXPECT_EQ(container->Resolve<IGreeter>().get(), static_cast<IGreeter*>(self.get()));
  EXPECT_EQ(container->Resolve<INamed>().get(), static_cast<INamed*>(self.get()));
  EXPECT_EQ(container->Resolve<IDisposable>().get(), static_cast<IDisposable*>(self.get()));  // detected

  ContainerBuilder transient;
  transient.Register<Greeter>(Lifetime::Transient).AsSelf();
  auto t = transient.Build();
  // Both temporaries live until the end of the full expression, so the second object cannot reuse
  // the first one's address and pass for the same instance.
  EXPECT_NE(t->Resolve<Greeter>(), t->Resolve<Greeter>());
}

struct IPlugin : virtual Trackable {
  virtual std::string Id() = 0;
};
// Each letter makes a distinct type, so several implementations can be registered under IPlugin
// and told apart by their one-letter Id.
template <char C>
struct Plugin : IPlugin {
  std::string Id() override { return std::string(1, C); }
};
// A vector parameter collects all registrations of the service, while a single pointer takes the
// last one. With 'b' and then 'a' registered, ids becomes "ba" and lastId becomes "a".
struct PluginHost {
  void Construct(std::vector<std::shared_ptr<IPlugin>> all, std::shared_ptr<IPlugin> last) {
    for (auto& p : all) ids += p->Id();
    lastId = last->Id();
  }
  std::string ids;
  std::string lastId;
};

TEST_F(DiTest, RepeatedServiceResolvesToTheLastAndCollectsAllInRegistrationOrderParentsFirst) {
  ContainerBuilder builder;
  builder.Register<Plugin<'b'>>(Lifetime::Singleton).As<IPlugin>();
  builder.Register<Plugin<'a'>>(Lifetime::Singleton).As<IPlugin>();
  builder.Register<PluginHost>(Lifetime::Transient);
  auto parent = builder.Build();
  auto child = parent->CreateChild([](ContainerBuilder& b) {
    b.Register<Plugin<'c'>>(Lifetime::Singleton).As<IPlugin>();
    // The host is registered again in the child so that it is built from the child's view: the
    // parent's plugins come first, then 'c', which gives "bac" with 'c' as the last.
    b.Register<PluginHost>(Lifetime::Transient);
  });
  EXPECT_EQ(parent->Resolve<PluginHost>()->ids, "ba");
  EXPECT_EQ(parent->Resolve<PluginHost>()->lastId, "a");
  EXPECT_EQ(child->Resolve<PluginHost>()->ids, "bac");
  EXPECT_EQ(child->Resolve<PluginHost>()->lastId, "c");
  EXPECT_EQ(child->ResolveAll<IPlugin>()[0], parent->ResolveAll<IPlugin>()[0]);  // the parent's singleton
}

struct Widget {
  void Construct(std::shared_ptr<Clock> clock) { this->clock = clock; }
  std::shared_ptr<Clock> clock;
};

TEST_F(DiTest, FactoryRegistrationCanInjectAGivenObjectAndReturnIt) {
  // The factory lambda captures this pointer and the counter by reference. Both are declared
  // before the container and so outlive it.
  auto given = std::make_shared<Widget>();
  int calls = 0;
  ContainerBuilder builder;
  builder.Register<Clock>(Lifetime::Singleton);
  builder.RegisterFactory<Widget>(
      [&](IObjectResolver& resolver) {
        ++calls;
        // Inject runs Construct on an object that already exists, filling in its Clock without
        // making a second Widget.
        resolver.Inject(*given);
        return given;
      },
      Lifetime::Singleton);
  // A null result is turned into a ResolveError naming the type, so callers of Resolve are not
  // handed an empty pointer.
  builder.RegisterFactory<Repo>([](IObjectResolver&) { return std::shared_ptr<Repo>(); }, Lifetime::Transient);
  auto container = builder.Build();
  EXPECT_EQ(container->Resolve<Widget>(), given);
  EXPECT_EQ(container->Resolve<Widget>(), given);
  // Two resolves but one call: with the Singleton lifetime the factory's result is kept and handed
  // out again.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(given->clock, container->Resolve<Clock>());
  EXPECT_EQ(ResolveMessage([&] { container->Resolve<Repo>(); }), "Cannot resolve Repo: the factory returned null");
}

TEST_F(DiTest, InstanceRegistrationsHandOutTheGivenObjectsAsSharedOrAsRef) {
  auto greeter = std::make_shared<Greeter>();
  auto config = std::make_shared<ItemsConfig>();
  ContainerBuilder builder;
  builder.RegisterInstance(greeter).As<IGreeter>();
  // A Ref does not own its target. That is why this object can be taken with ResolveRef but not
  // with Resolve, which would have to promise shared ownership.
  builder.RegisterInstance(Ref<ItemsConfig>(config)).As<ScriptableObject>().AsSelf();
  auto container = builder.Build();
  EXPECT_EQ(container->Resolve<IGreeter>(), greeter);
  EXPECT_EQ(container->ResolveRef<ItemsConfig>().Get(), config.get());
  EXPECT_EQ(container->ResolveRef<ScriptableObject>().Get(), config.get());
  EXPECT_EQ(ResolveMessage([&] { container->Resolve<ItemsConfig>(); }),
            "Cannot resolve ItemsConfig: registered as an engine object instance: take a Ref");
  // This was the only owner, so the asset dies here although the container still has its
  // registration. The next resolve detects that and reports it instead of returning a dead Ref.
  config.reset();
  EXPECT_EQ(ResolveMessage([&] { container->ResolveRef<ItemsConfig>(); }),
            "Cannot resolve ItemsConfig: the registered engine object has been destroyed");
}

// ---------------------------------------------------------------- scopes

struct ILabel : virtual Trackable {
  virtual std::string Text() = 0;
};
template <char C>
struct Label : ILabel {
  std::string Text() override { return std::string(1, C); }
};
struct SharedThing {
  void Construct(std::shared_ptr<ILabel> label) { text = label->Text(); }
  std::string text;
};
// The label text tells which scope's registrations were used for the build, and the scope address
// tells which container did it. Only the raw address is kept, for comparison.
struct PerScope {
  void Construct(std::shared_ptr<ILabel> label, std::shared_ptr<IObjectResolver> scope) {
    text = label->Text();
    this->scope = scope.get();
  }
  std::string text;
  IObjectResolver* scope = nullptr;
};

// Both scopes register ILabel, as 'p' and 'c', so the text of a built object reveals its scope.
// PerScope is registered only in the parent, yet the child makes its own instance with "c".
// SharedThing is a parent singleton, so both scopes get one object, and it reads "p".
TEST_F(DiTest, ChildScopeFallsBackToItsParentWithSharedSingletonsAndOwnScopedInstances) {
  ContainerBuilder builder;
  builder.Register<Label<'p'>>(Lifetime::Singleton).As<ILabel>();
  builder.Register<SharedThing>(Lifetime::Singleton);
  builder.Register<PerScope>(Lifetime::Scoped);
  auto parent = builder.Build();
  auto child = parent->CreateChild([](ContainerBuilder& b) {
    b.Register<Label<'c'>>(Lifetime::Singleton).As<ILabel>();
    b.Register<Widget>(Lifetime::Singleton);
  });

  auto scoped = child->Resolve<PerScope>();
  EXPECT_EQ(scoped, child->Resolve<PerScope>());
  EXPECT_NE(scoped, parent->Resolve<PerScope>());
  EXPECT_EQ(scoped->text, "c");  // built with the child's registrations
  EXPECT_EQ(scoped->scope, child.get());
  EXPECT_EQ(parent->Resolve<PerScope>()->text, "p");

  EXPECT_EQ(child->Resolve<SharedThing>(), parent->Resolve<SharedThing>());
  EXPECT_EQ(child->Resolve<SharedThing>()->text, "p");  // built by its own scope
  // Lookup goes from child to parent and not the other way, so a service added in the child stays
  // unknown to the parent.
  EXPECT_EQ(parent->TryResolve<Widget>(), nullptr);
  EXPECT_EQ(child->Parent(), parent);
  parent->Dispose();
  child->Dispose();  // breaks the cycles through the scopes held by PerScope
}

// ---------------------------------------------------------------- errors

class SavesConfig : public ScriptableObject {};
// SavesConfig has no registration in the test, which makes this the end of the failing chain. The
// link above it is needed by a Create and this one by a Construct, so the message covers both
// kinds of hook.
struct SavesManager {
  void Construct(Ref<SavesConfig>) {}
};
struct LevelsManager {
  static std::shared_ptr<LevelsManager> Create(std::shared_ptr<SavesManager>) {
    return std::make_shared<LevelsManager>();
  }
};
// The plain runtime_error from this constructor reaches the caller as a ResolveError, with the
// chain of types in front and "boom" at the end.
struct Exploding {
  Exploding() { throw std::runtime_error("boom"); }
};
struct NeedsExploding {
  void Construct(std::shared_ptr<Exploding>) {}
};

TEST_F(DiTest, ErrorsNameTheChainOfTypesBeingBuilt) {
  ContainerBuilder builder;
  builder.Register<LevelsManager>(Lifetime::Singleton);
  builder.Register<SavesManager>(Lifetime::Singleton);
  builder.Register<Exploding>(Lifetime::Transient);
  builder.Register<NeedsExploding>(Lifetime::Transient);
  auto container = builder.Build();
  EXPECT_EQ(ResolveMessage([&] { container->Resolve<LevelsManager>(); }),
            "Cannot resolve LevelsManager -> SavesManager -> SavesConfig: no registration");
  EXPECT_EQ(ResolveMessage([&] { container->Resolve<NeedsExploding>(); }),
            "Cannot resolve NeedsExploding -> Exploding: construction threw: boom");
  EXPECT_EQ(container->TryResolve<Clock>(), nullptr);
  EXPECT_THROW(container->TryResolve<LevelsManager>(), ResolveError);  // registered, but unbuildable
  // The frames of a failed resolution do not leak into the next one.
  EXPECT_EQ(ResolveMessage([&] { container->Resolve<LevelsManager>(); }),
            "Cannot resolve LevelsManager -> SavesManager -> SavesConfig: no registration");
}

// CycleA names this type before it is defined; an incomplete type is enough for a shared_ptr
// parameter in a declaration like that.
struct CycleB;
struct CycleA {
  void Construct(std::shared_ptr<CycleB>) {}
};
struct CycleB {
  static std::shared_ptr<CycleB> Create(std::shared_ptr<CycleA>) { return std::make_shared<CycleB>(); }
};
struct SelfFactory {};

// The reported chain starts at the type that was asked for, so the same loop reads A, B, A or B,
// A, B. SelfFactory re-enters the container from user code, so the record of types under
// construction has to span nested Resolve calls. Without the check these resolves would recurse
// without end.
TEST_F(DiTest, CyclesAreReportedAlsoThroughFactories) {
  ContainerBuilder builder;
  builder.Register<CycleA>(Lifetime::Singleton);
  builder.Register<CycleB>(Lifetime::Transient);
  builder.RegisterFactory<SelfFactory>([](IObjectResolver& r) { return r.Resolve<SelfFactory>(); },
                                       Lifetime::Transient);
  auto container = builder.Build();
  EXPECT_EQ(ResolveMessage([&] { container->Resolve<CycleA>(); }),
            "Cannot resolve CycleA -> CycleB -> CycleA: circular dependency");
  EXPECT_EQ(ResolveMessage([&] { container->Resolve<CycleB>(); }),
            "Cannot resolve CycleB -> CycleA -> CycleB: circular dependency");
  EXPECT_EQ(ResolveMessage([&] { container->Resolve<SelfFactory>(); }),
            "Cannot resolve SelfFactory -> SelfFactory: circular dependency");
}

// ---------------------------------------------------------------- disposal

template <int N>
struct Disposer : IDisposable {
  // The entry is traced before the throw, so "Dispose3" in the trace proves that the failing
  // object was reached, and "Dispose2" after it proves that the rest was still disposed.
  void Dispose() override {
    Trace("Dispose" + std::to_string(N));
    if (N == 3) throw std::runtime_error("dispose boom");
  }
};
struct Top : Disposer<1> {
  void Construct(std::shared_ptr<Disposer<2>>, std::shared_ptr<Disposer<3>>) {}
};

// Dependencies are complete before the object that needs them: 2, then 3, then Top, whose Dispose
// traces 1. The reverse gives 1, 3, 2. The transient Disposer<3> is disposed too, while the given
// Disposer<9> is not, even though it was resolved.
TEST_F(DiTest, DisposeRunsOnceInReverseCompletionOrderAndSkipsGivenInstances) {
  LogCapture log;
  auto given = std::make_shared<Disposer<9>>();
  ContainerBuilder builder;
  builder.Register<Top>(Lifetime::Singleton);
  builder.Register<Disposer<2>>(Lifetime::Scoped);
  builder.Register<Disposer<3>>(Lifetime::Transient);
  builder.RegisterInstance(given);
  auto container = builder.Build();
  container->Resolve<Top>();
  container->Resolve<Disposer<9>>();
  container->Dispose();
  container->Dispose();
  EXPECT_EQ(trace, (std::vector<std::string>{"Dispose1", "Dispose3", "Dispose2"}));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "dispose boom"));
  EXPECT_TRUE(container->IsDisposed());
  EXPECT_EQ(ResolveMessage([&] { container->Resolve<Top>(); }), "Cannot resolve Top: the container has been disposed");
}

// ---------------------------------------------------------------- dynamic injection

struct Panel : Trackable {
  void Construct(std::shared_ptr<Clock> clock) { this->clock = clock; }
  std::shared_ptr<Clock> clock;
};
// This Construct hides the one from Panel, and the type is deliberately not passed to
// Injectors::Register.
struct UnregisteredPanel : Panel {
  void Construct(std::shared_ptr<Repo>) { Trace("UnregisteredPanel.Construct"); }
};
struct PlainHolder {
  void Construct(std::shared_ptr<Clock> clock, Named<"x", int>) { this->clock = clock; }
  std::shared_ptr<Clock> clock;
};

TEST_F(DiTest, InjectCallsConstructByStaticTypeOrThroughTheRegistryByExactDynamicType) {
  Injectors::Register<Panel, Lazy>();  // Lazy has no Construct: nothing recorded
  EXPECT_EQ(Injectors::Find(typeid(Lazy)), nullptr);
  ContainerBuilder builder;
  builder.Register<Clock>(Lifetime::Singleton);
  auto container = builder.Build();

  Panel panel;
  // The cast picks the overload that looks up the dynamic type in the registry. The return value
  // tells whether an injector was found.
  EXPECT_TRUE(container->Inject(static_cast<Trackable&>(panel)));
  EXPECT_EQ(panel.clock, container->Resolve<Clock>());

  UnregisteredPanel derived;
  // Panel is registered, but the lookup wants an exact match, so the base class's injector is not
  // used for a derived object and its clock stays null.
  EXPECT_FALSE(container->Inject(static_cast<Trackable&>(derived)));
  EXPECT_EQ(derived.clock, nullptr);
  EXPECT_EQ(trace, (std::vector<std::string>{"Clock()"}));  // no UnregisteredPanel.Construct

  PlainHolder plain;
  // Injecting a given object has no registration behind it, so there is nowhere a named parameter
  // could come from. Clock alone would have been resolved.
  EXPECT_EQ(ResolveMessage([&] { container->Inject(plain); }),
            "Cannot resolve PlainHolder: missing named parameter \"x\" of type int");
}

// ---------------------------------------------------------------- scene objects

class Tagged : public Component {
 public:
  explicit Tagged(std::string label = "") : label(std::move(label)) {}
  void Construct(std::shared_ptr<Clock>) { Trace(label + ".Construct"); }
  std::string label;

 protected:
  void Awake() override { Trace(label + ".Awake"); }
};
// No scene test registers Repo, so injecting this component fails on each attempt.
class Faulty : public Component {
 public:
  void Construct(std::shared_ptr<Repo>) {}
};
// This component is left out of the Injectors::Register call in SetUp, so hierarchy injection
// passes it by without a trace entry or an error.
class Untracked : public Component {
 public:
  void Construct(std::shared_ptr<Clock>) { Trace("Untracked.Construct"); }
};

class DiSceneTest : public DiTest {
 protected:
  void SetUp() override {
    DiTest::SetUp();
    Injectors::Register<Tagged, Faulty>();
  }
  // The world is a fixture member because GameObject::Create takes no world argument and needs one
  // to exist. It is destroyed after TearDown, so traces from its teardown are removed by the next
  // SetUp.
  World world;
};

TEST_F(DiSceneTest, InjectGameObjectCoversTheHierarchyDepthFirstIncludingInactiveObjects) {
  LogCapture log;
  GameObject* root = GameObject::Create("root");
  root->AddComponent<Tagged>("r1");
  root->AddComponent<Faulty>();
  root->AddComponent<Untracked>();
  // Placed after Faulty on the same object, so that "r2.Construct" proves a failed injection does
  // not stop the components behind it.
  root->AddComponent<Tagged>("r2");
  GameObject* hidden = GameObject::Create("hidden", &root->GetTransform());
  hidden->SetActive(false);
  hidden->AddComponent<Tagged>("h");
  GameObject::Create("deep", &hidden->GetTransform())->AddComponent<Tagged>("d");
  GameObject::Create("second", &root->GetTransform())->AddComponent<Tagged>("s");
  // Creating the components may have traced Awake calls; they are dropped so that only the
  // injection is compared.
  g_trace.clear();

  ContainerBuilder builder;
  builder.Register<Clock>(Lifetime::Singleton);
  auto container = builder.Build();
  container->InjectGameObject(*root);
  EXPECT_EQ(trace, (std::vector<std::string>{"Clock()", "r1.Construct", "r2.Construct", "h.Construct",
                                             "d.Construct", "s.Construct"}));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Injecting Faulty on \"root\" failed: Cannot resolve Faulty -> Repo"));
}

// As an entry point this type is built during Build, so its missing Repo makes the build of the
// whole scope fail instead of waiting for a later resolve.
struct FaultyEntry : IInitializable {
  void Construct(std::shared_ptr<Repo>) {}
  void Initialize() override {}
};

class TestScope : public LifetimeScope {
 public:
  // Set this after AddComponent but before the scope is built, because Configure reads it during
  // the build. Left empty, it gives a scope with no registrations of its own; the check in
  // Configure is needed since calling an empty std::function throws.
  std::function<void(ContainerBuilder&)> configure;

 protected:
  void Configure(ContainerBuilder& builder) override {
    if (configure) configure(builder);
  }
};
struct SceneEntry : IInitializable, IDisposable {
  void Initialize() override { Trace("SceneEntry.Initialize"); }
  void Dispose() override { Trace("SceneEntry.Dispose"); }
};

// The auto-inject list is b, own, a, while the objects were created as own, a, b, so the trace
// separates the two orders: Construct follows the list and Awake follows creation. Clock() appears
// only when b needs it and comes from the root's container, which proves the parent link. The
// unlisted object wakes without being injected.
TEST_F(DiSceneTest, BatchScopesBuildAsChildrenOfTheRootAndInjectTheirListBeforeAnyAwake) {
  GameObject* gameObject = GameObject::Create("game");
  auto* game = gameObject->AddComponent<TestScope>();
  game->autoRun = false;
  game->SetAsRoot();
  game->configure = [](ContainerBuilder& b) { b.Register<Clock>(Lifetime::Singleton); };
  game->Build();
  game->Build();  // once
  ASSERT_EQ(LifetimeScope::Root(), game);

  // Awake is held back for objects created from here until CommitBatch, which gives the scopes
  // time to build and inject first.
  world.BeginBatch();
  GameObject* sceneObject = GameObject::Create("scope");
  auto* scope = sceneObject->AddComponent<TestScope>();
  scope->configure = [](ContainerBuilder& b) { b.RegisterEntryPoint<SceneEntry>(); };
  sceneObject->AddComponent<Tagged>("own");
  GameObject* a = GameObject::Create("a");
  a->AddComponent<Tagged>("a");
  GameObject* b = GameObject::Create("b");
  b->AddComponent<Tagged>("b");
  GameObject::Create("c")->AddComponent<Tagged>("unlisted");
  scope->AutoInjectObjects = {Ref<GameObject>(b), Ref<GameObject>(sceneObject), Ref<GameObject>(a)};
  g_trace.clear();
  world.CommitBatch(&LifetimeScope::BuildScopesOf);

  EXPECT_EQ(trace, (std::vector<std::string>{"SceneEntry.Initialize", "Clock()", "b.Construct", "own.Construct",
                                             "a.Construct", "own.Awake", "a.Awake", "b.Awake", "unlisted.Awake"}));
  ASSERT_TRUE(scope->IsBuilt());
  EXPECT_EQ(scope->Container()->Parent(), game->Container());
  EXPECT_EQ(LifetimeScope::Root(), game);  // only root-marked scopes become the root

  g_trace.clear();
  Object::Destroy(sceneObject);
  // The trace is compared only after a step of the world has followed Destroy. SceneEntry belongs
  // to the destroyed scope's container, so its Dispose shows that this container ended with its
  // object.
  world.Step();
  EXPECT_EQ(trace, (std::vector<std::string>{"SceneEntry.Dispose"}));
}

// This test uses the plain fixture and a local World, because the world has to end inside the
// test, at the closing brace, before the trace is compared.
TEST_F(DiTest, TearingDownTheWorldDisposesTheContainerOfEveryScopeInIt) {
  {
    World world;
    auto* scope = GameObject::Create("scope")->AddComponent<TestScope>();
    scope->configure = [](ContainerBuilder& b) { b.RegisterEntryPoint<SceneEntry>(); };
    scope->Build();
  }
  EXPECT_EQ(trace, (std::vector<std::string>{"SceneEntry.Initialize", "SceneEntry.Dispose"}));
}

// The broken scope is created first, so the built state of the second one shows that the batch
// continued after the error.
TEST_F(DiSceneTest, ScopeThatFailsToBuildIsLoggedAndTheBatchGoesOn) {
  LogCapture log;
  world.BeginBatch();
  auto* broken = GameObject::Create("broken")->AddComponent<TestScope>();
  broken->configure = [](ContainerBuilder& b) { b.RegisterEntryPoint<FaultyEntry>(); };
  auto* fine = GameObject::Create("fine")->AddComponent<TestScope>();
  world.CommitBatch(&LifetimeScope::BuildScopesOf);
  EXPECT_FALSE(broken->IsBuilt());
  EXPECT_TRUE(fine->IsBuilt());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Building the scope on \"broken\" failed: Cannot resolve FaultyEntry -> Repo"));
}

}  // namespace
