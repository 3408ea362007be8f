// The asset pipeline: dispatch by contract class, the level queue, pooling, revoking,
// loading, cloning and the injection of new objects.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/di/RegisterClass.h"
#include "engine/runtime/World.h"
#include "engine/serialization/DataFiles.h"
#include "frame/RegisterTypes.h"
#include "frame/assets/AddressableInstantiateProvider.h"
#include "frame/assets/AddressableLoadProvider.h"
#include "frame/assets/AssetsInstallers.h"
#include "frame/assets/AssetsManager.h"
#include "frame/assets/AssetsService.h"
#include "frame/assets/ObjectInstantiateProvider.h"
#include "frame/composition/GameScope.h"
#include "fundamentals/attributes/GameObjectInstance.h"
#include "fundamentals/contracts/AssetsContracts.h"

using namespace engine;
using frame::AssetClass;
using frame::ContractRef;
using frame::ProgressCallback;
using fundamentals::AddressableInstantiateContract;
using fundamentals::AddressableLoadContract;
using fundamentals::ComponentReference;
using fundamentals::GameObjectInstance;
using fundamentals::IAssetsContract;
using fundamentals::ObjectInstantiateContract;

namespace {

// ---------------------------------------------------------------- dispatch and queue

struct BaseContract : IAssetsContract<> {};
// Leaf derives from Middle and Middle from BaseContract, so a provider for the base can be reached
// from one or two levels below.
struct MiddleContract : BaseContract {};
struct LeafContract : MiddleContract {};
struct OtherContract : IAssetsContract<> {};
// No provider in these tests is made for this class, which gives the case where dispatch finds
// nobody.
struct UnservedContract : IAssetsContract<> {};

// Stands in for a provider of contract class T1. It keeps the real matching rule and only counts
// calls, so the tests exercise the service's dispatch and not a copy of it.
template <class T1>
struct FakeProvider : frame::AssetsProvider<T1> {
  // Shows whether the service had to search: a learnt class must leave it unchanged. It is mutable
  // because Serves is const.
  mutable int asked = 0;
  int provided = 0;
  std::vector<const void*> released;

  bool Serves(const IAssetsContract<>& contract) const override {
    ++asked;
    return frame::AssetsProvider<T1>::Serves(contract);
  }
  Task<Ref<Trackable>> ProvideAsset(ContractRef, Ref<Transform>, ProgressCallback, AssetClass) override {
    ++provided;
    // Nothing is awaited, so the task is complete as soon as it is handed back. The tests count
    // calls and do not look at the empty result.
    co_return Ref<Trackable>();
  }
  void ReleaseAsset(ContractRef contract) override { released.push_back(contract.Get()); }
};

TEST(AssetsService, ServesADerivedClassByTheFirstBaseProviderAndLearnsTheClass) {
  auto other = std::make_shared<FakeProvider<OtherContract>>();
  auto base = std::make_shared<FakeProvider<BaseContract>>();
  // The provider that does not match stands first, so finding base for a LeafContract costs two
  // questions: other says no, base says yes.
  frame::AssetsService service({other, base});
  LeafContract leaf, secondLeaf;

  auto first = service.GetAsset<Trackable>(&leaf);
  EXPECT_TRUE(first.IsDone());
  EXPECT_EQ(base->provided, 1);
  EXPECT_EQ(other->asked + base->asked, 2);

  // Learnt: the same class is served without asking again.
  auto second = service.GetAsset<Trackable>(&secondLeaf);
  // Revoking goes through the same learnt class, so it adds no question either.
  service.RevokeAsset(&leaf);
  EXPECT_EQ(base->provided, 2);
  // Void pointers compare by raw address, so leaf is first cast to the interface type that
  // contracts are passed as.
  EXPECT_EQ(base->released, (std::vector<const void*>{static_cast<IAssetsContract<>*>(&leaf)}));
  EXPECT_EQ(other->asked + base->asked, 2);

  // A provider's own class needs no asking; another derived class is learnt anew.
  OtherContract exact;
  // Learning LeafContract says nothing about its base: MiddleContract is a class of its own and
  // needs its own search.
  MiddleContract middle;
  auto third = service.GetAsset<Trackable>(&exact);
  auto fourth = service.GetAsset<Trackable>(&middle);
  EXPECT_EQ(other->provided, 1);
  EXPECT_EQ(base->provided, 3);
  // The exact class added no question and MiddleContract added two, one to each provider: 2 + 2 =
  // 4.
  EXPECT_EQ(other->asked + base->asked, 4);
}

struct Marked {};
struct MarkedContract : IAssetsContract<Marked> {};

// Both contracts derive from the interface that the first provider names. If an interface counted
// as a base class, that provider would take every contract and hide the ones meant for it.
TEST(AssetsService, AProviderForAContractInterfaceServesNoContractByBaseClass) {
  auto any = std::make_shared<FakeProvider<IAssetsContract<>>>();
  auto marked = std::make_shared<FakeProvider<IAssetsContract<Marked>>>();
  frame::AssetsService service({any, marked});
  LeafContract leaf;
  MarkedContract markedContract;
  for (IAssetsContract<>* contract : std::initializer_list<IAssetsContract<>*>{&leaf, &markedContract}) {
    EXPECT_EQ(service.GetAssetsProvider(*contract), nullptr);
    // With no provider found, revoking is passed over without an error and reaches neither fake.
    service.RevokeAsset(contract);
  }
  EXPECT_TRUE(any->released.empty());
  EXPECT_TRUE(marked->released.empty());
}

TEST(AssetsService, UnservedNullAndDuplicateConfigurations) {
  auto base = std::make_shared<FakeProvider<BaseContract>>();
  frame::AssetsService service({base});

  UnservedContract unserved;
  auto none = service.GetAsset<Trackable>(&unserved);
  ASSERT_TRUE(none.IsDone());
  // An unserved contract is no failure: the task completes with an empty Ref, so callers have to
  // test the result.
  EXPECT_FALSE(none.Result());
  service.RevokeAsset(&unserved);
  EXPECT_TRUE(base->released.empty());

  // A null contract is an error, but it is kept in the task: GetAsset itself returns, and the
  // exception comes out of Result.
  auto missing = service.GetAsset<Trackable>(ContractRef());
  ASSERT_TRUE(missing.IsFaulted());
  EXPECT_THROW(missing.Result(), std::invalid_argument);

  auto twin = std::make_shared<FakeProvider<BaseContract>>();
  // Two providers for one contract class would make the choice depend on their order, so the
  // constructor refuses them.
  EXPECT_THROW(frame::AssetsService({base, twin}), std::invalid_argument);
}

// Records only which contracts are revoked, and in what order, which is all the manager's queue
// can be judged by.
struct FakeService : frame::IAssetsService {
  std::vector<const void*> revoked;
  Task<Ref<Trackable>> GetAsset(ContractRef, Ref<Transform>, ProgressCallback, AssetClass) override {
    co_return Ref<Trackable>();
  }
  void RevokeAsset(ContractRef contract) override { revoked.push_back(contract.Get()); }
};

TEST(AssetsManager, RevokesEachQueuedContractOnceInFirstQueuedOrder) {
  auto service = std::make_shared<FakeService>();
  frame::AssetsManager manager;
  manager.Construct(service);
  LeafContract a, b;
  // On the heap so that it can die while it is still queued.
  auto gone = std::make_unique<LeafContract>();
  manager.EnqueueContract(&b);
  manager.EnqueueContract(gone.get());
  manager.EnqueueContract(&a);
  // The queue now reads b, gone, a, b. The repeat of b keeps its first place, so b is revoked
  // before a.
  manager.EnqueueContract(&b);
  // The queue has to notice that this contract is gone and skip it, rather than pass a stale
  // pointer to the service.
  gone.reset();

  manager.RevokeQueuedContracts();
  std::vector<const void*> expected{static_cast<IAssetsContract<>*>(&b), static_cast<IAssetsContract<>*>(&a)};
  EXPECT_EQ(service->revoked, expected);
  // The first call emptied the queue, so a second one revokes nothing more.
  manager.RevokeQueuedContracts();
  EXPECT_EQ(service->revoked, expected);
}

// ---------------------------------------------------------------- the real providers

struct Marker {};

// Records its injection; the templates under tests/data/assets/Pipeline carry it.
class Probe : public Component {
 public:
  // Called by injection, not by the tests. The count tells a single injection from a repeated one,
  // which the marker alone could not show.
  void Construct(std::shared_ptr<Marker> marker) {
    _marker = std::move(marker);
    ++constructs;
  }
  int constructs = 0;
  bool injectedBeforeAwake = false;

 protected:
  // Only true if Construct ran earlier, so this one flag captures the order of injection and
  // Awake.
  void Awake() override { injectedBeforeAwake = _marker != nullptr; }

 private:
  std::shared_ptr<Marker> _marker;
};

class Clip : public ScriptableObject {
 public:
  float _length = 0;
  // The key must match the field name in the asset's data, or the length keeps its default of 0.
  void Serialize(Archive& archive) override { archive.Field("_length", _length); }
};

// Supplies the one dependency that Probe::Construct asks for.
struct MarkerInstaller : di::IInstaller {
  void Install(di::ContainerBuilder& builder) override { builder.RegisterInstance(std::make_shared<Marker>()); }
};

using PooledContract = AddressableInstantiateContract<GameObjectInstance>;
using PlainContract = AddressableInstantiateContract<Probe>;

// Runs the real providers against the templates in the test data folder. The instantiate provider
// starts without a container, so its objects are not injected unless a test calls Construct on it.
// Member order matters: pool is created in world, and pooled takes its parent from pool.
class AssetPipeline : public ::testing::Test {
 protected:
  // Runs once, before any fixture object of the suite is built, so the type names are known before
  // data that refers to them is read.
  static void SetUpTestSuite() {
    frame::RegisterTypes();
    RegisterClass<Probe>("Tests.Frame.Probe, FrameTests");
    TypeRegistry::Register<Clip>("Tests.Frame.Clip, FrameTests");
  }
  static WorldSettings Settings() {
    WorldSettings s;
    s.assetsRoot = GAME_TEST_DATA_DIR "/assets";
    return s;
  }

  // Steps the world until the task is done, for ten frames at most, so a task that hangs fails an
  // assertion instead of blocking the run. It may return with the task still pending.
  template <class T>
  void Finish(Task<T>& task) {
    for (int i = 0; i < 10 && !task.IsDone(); ++i) world.Step();
  }
  // Requests an asset and waits for it. Result rethrows a stored failure, so tests that expect one
  // keep the task and call Finish themselves.
  template <class T>
  Ref<T> Get(ContractRef contract, Ref<Transform> parent = {}) {
    auto task = service.GetAsset<T>(contract, parent);
    Finish(task);
    return task.Result();
  }
  // The provider is given the container by reference, so a caller has to hold the returned pointer
  // for as long as objects are made.
  static std::shared_ptr<di::Container> MakeContainer() {
    di::ContainerBuilder builder;
    builder.RegisterInstance(std::make_shared<Marker>());
    return builder.Build();
  }

  World world{Settings()};
  DataFiles files{world};
  // Kept under its own name, besides being in the service's list, so that a test can hand this
  // same provider a container later.
  std::shared_ptr<frame::AddressableInstantiateProvider> instantiate =
      std::make_shared<frame::AddressableInstantiateProvider>();
  frame::AssetsService service{{instantiate, std::make_shared<frame::AddressableLoadProvider>(),
                                std::make_shared<frame::ObjectInstantiateProvider>()}};
  GameObject* pool = world.CreateObject("Pool");
  // The transform is the parent used when a request names none.
  PooledContract pooled{ComponentReference<GameObjectInstance>("Pipeline/Pooled"),
                        Ref<Transform>(&pool->GetTransform())};
  // Asks for a Probe instead of a GameObjectInstance, which gives the case without pooling: its
  // objects are destroyed on revoke and never reused.
  PlainContract plain{ComponentReference<Probe>("Pipeline/Plain")};
};

TEST_F(AssetPipeline, AnInstanceReleasedTwiceIsPooledOnceAndReuseFollowsReleaseOrder) {
  Ref<GameObjectInstance> a = Get<GameObjectInstance>(&pooled);
  Ref<GameObjectInstance> b = Get<GameObjectInstance>(&pooled);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a.Get(), b.Get());
  EXPECT_EQ(pooled.ReferencesCount(), 2);
  EXPECT_EQ(a->AssetGUID(), "Pipeline/Pooled");
  EXPECT_EQ(a->GetTransform().Parent(), &pool->GetTransform());

  // A mark that has to survive the pool; it is compared after reuse under another parent.
  a->GetTransform().SetLocalPosition({4, 5, 6});
  a->Release();
  // If this put a into the pool a second time, the second request below would get a again instead
  // of b.
  a->Release();
  b->Release();
  EXPECT_FALSE(a->GetGameObject().ActiveSelf());
  EXPECT_FALSE(b->GetGameObject().ActiveSelf());

  GameObject* shelf = world.CreateObject("Shelf");
  // Tells local from world placement: if reuse kept the world position, with the pool at the
  // origin, local x would become 4 - 10 = -6 instead of 4.
  shelf->GetTransform().SetLocalPosition({10, 0, 0});
  auto reused = service.GetAsset<GameObjectInstance>(&pooled, Ref<Transform>(&shelf->GetTransform()));
  ASSERT_TRUE(reused.IsDone());  // from the pool, at once
  EXPECT_EQ(reused.Result().Get(), a.Get());
  EXPECT_TRUE(a->GetGameObject().ActiveSelf());
  EXPECT_EQ(a->GetTransform().Parent(), &shelf->GetTransform());
  EXPECT_EQ(a->GetTransform().LocalPosition(), Vector3(4, 5, 6));

  // First released, first reused. With no parent named, b returns to the contract's own.
  EXPECT_EQ(Get<GameObjectInstance>(&pooled).Get(), b.Get());
  EXPECT_EQ(b->GetTransform().Parent(), &pool->GetTransform());
  // Taking from the pool adds nothing: the count covers the instances that exist, free ones
  // included.
  EXPECT_EQ(pooled.ReferencesCount(), 2);

  // Both instances are out, so the pool is empty and a third has to be made.
  Ref<GameObjectInstance> fresh = Get<GameObjectInstance>(&pooled);
  EXPECT_TRUE(fresh && fresh.Get() != a.Get() && fresh.Get() != b.Get());
  EXPECT_EQ(pooled.ReferencesCount(), 3);
}

TEST_F(AssetPipeline, AContractDestroyedWhileItsInstantiationIsPendingLeavesNoObjectBehind) {
  for (bool poolable : {false, true}) {
    SCOPED_TRACE(poolable ? "pooled" : "plain");
    const char* name = poolable ? "Pooled" : "Plain";
    auto pooledContract = std::make_unique<PooledContract>(ComponentReference<GameObjectInstance>("Pipeline/Pooled"));
    auto plainContract = std::make_unique<PlainContract>(ComponentReference<Probe>("Pipeline/Plain"));
    // Only the contract chosen by poolable is used; the other stays idle in that pass.
    Task<Ref<Trackable>> task = poolable ? service.GetAsset<Trackable>(pooledContract.get())
                                         : service.GetAsset<Trackable>(plainContract.get());
    // The case exists only while the instantiation is under way: a finished task would outrun the
    // reset below.
    ASSERT_FALSE(task.IsDone());
    pooledContract.reset();
    plainContract.reset();
    Finish(task);
    ASSERT_TRUE(task.IsDone());
    // The waiting caller gets an error rather than an instance that no contract accounts for.
    EXPECT_THROW(task.Result(), MissingReferenceError);
    // Gives a deferred destruction one more frame before the search by name.
    world.Step();
    EXPECT_EQ(world.FindObject(name), nullptr);
  }
}

TEST_F(AssetPipeline, RevokingDestroysFreeInstancesAndTheOthersWhenTheyComeBack) {
  Ref<GameObjectInstance> a = Get<GameObjectInstance>(&pooled);
  Ref<GameObjectInstance> b = Get<GameObjectInstance>(&pooled);
  Ref<GameObjectInstance> c = Get<GameObjectInstance>(&pooled);
  a->Release();
  b->Release();

  service.RevokeAsset(&pooled);
  // The two free instances leave the count at once, 3 - 2 = 1, even though their objects last
  // until the end of the frame.
  EXPECT_EQ(pooled.ReferencesCount(), 1);
  world.Step();
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
  ASSERT_TRUE(c);

  c->Release();
  // c is already being destroyed, so the second release must not take the count to -1.
  c->Release();
  EXPECT_EQ(pooled.ReferencesCount(), 0);
  world.Step();
  EXPECT_FALSE(c);

  // Nothing waits any more: a new instance goes back to the pool.
  Ref<GameObjectInstance> d = Get<GameObjectInstance>(&pooled);
  EXPECT_EQ(pooled.ReferencesCount(), 1);
  d->Release();
  // A frame passes so that a destruction wrongly asked for by the release would show.
  world.Step();
  ASSERT_TRUE(d);
  EXPECT_FALSE(d->GetGameObject().ActiveSelf());
  EXPECT_EQ(Get<GameObjectInstance>(&pooled).Get(), d.Get());
}

TEST_F(AssetPipeline, ARevokedContractCountsEachReturningInstanceOnce) {
  Ref<GameObjectInstance> a = Get<GameObjectInstance>(&pooled);
  Ref<GameObjectInstance> b = Get<GameObjectInstance>(&pooled);
  service.RevokeAsset(&pooled);
  service.RevokeAsset(&pooled);  // waits once, however often it is revoked
  // Both instances are in use, so revoking has nothing to destroy yet and the count stays.
  EXPECT_EQ(pooled.ReferencesCount(), 2);

  a->Release();
  a->Release();  // on its way out: not counted again
  EXPECT_EQ(pooled.ReferencesCount(), 1);
  b->Release();
  EXPECT_EQ(pooled.ReferencesCount(), 0);
  world.Step();
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);

  Ref<GameObjectInstance> fresh = Get<GameObjectInstance>(&pooled);
  // Had the second revoke left a second wait behind, this release would destroy fresh instead of
  // pooling it.
  fresh->Release();
  world.Step();
  EXPECT_TRUE(fresh);
}

TEST_F(AssetPipeline, APooledInstanceDestroyedWhileFreeIsNotHandedOut) {
  Ref<GameObjectInstance> a = Get<GameObjectInstance>(&pooled);
  Ref<GameObjectInstance> b = Get<GameObjectInstance>(&pooled);
  a->Release();
  b->Release();
  // a was released first and is next in line, so the following request has to step over it.
  Object::Destroy(&a->GetGameObject());
  world.Step();

  EXPECT_EQ(Get<GameObjectInstance>(&pooled).Get(), b.Get());
  // The lost instance is taken off the count as well: 2 - 1 = 1.
  EXPECT_EQ(pooled.ReferencesCount(), 1);

  b->Release();
  Object::Destroy(&b->GetGameObject());  // gone at the end of this frame
  // The request is made before any Step, while b still exists but is marked for destruction.
  // Testing only whether the object is there would hand out one about to vanish.
  Ref<GameObjectInstance> fresh = Get<GameObjectInstance>(&pooled);
  ASSERT_TRUE(fresh);
  EXPECT_NE(fresh.Get(), b.Get());
  EXPECT_TRUE(fresh->GetGameObject().ActiveSelf());
  EXPECT_EQ(pooled.ReferencesCount(), 1);
}

TEST_F(AssetPipeline, RevokingUnpooledObjectsDestroysThemAndReportsWhatIsMissing) {
  Ref<Probe> a = Get<Probe>(&plain);
  EXPECT_FALSE(Get<GameObjectInstance>(&plain));  // made and recorded, but no such component
  // Two objects exist although one request returned an empty Ref. Both must be recorded, or
  // revoking would leave the second behind.
  EXPECT_EQ(plain.ReferencesCount(), 2);
  {
    LogCapture log;
    service.RevokeAsset(&plain);
    EXPECT_TRUE(log.Lines().empty());
  }
  EXPECT_EQ(plain.ReferencesCount(), 0);
  world.Step();
  EXPECT_FALSE(a);
  EXPECT_EQ(world.FindObject("Plain"), nullptr);

  Ref<Probe> lost = Get<Probe>(&plain);
  Ref<Probe> kept = Get<Probe>(&plain);
  // Destroyed behind the provider's back, so its record now points at nothing.
  Object::Destroy(&lost->GetGameObject());
  world.Step();
  plain.SetReferencesCount(3);  // one more than the provider recorded
  LogCapture log;
  service.RevokeAsset(&plain);
  EXPECT_EQ(log.Count("Asset is Null. Memory leak."), 1u);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Asset is Null. Memory leak."));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Release asset failed."));
  // The two recorded instances bring the count from 3 to 1; the one that was never recorded
  // remains.
  EXPECT_EQ(plain.ReferencesCount(), 1);
  world.Step();
  // A missing instance does not keep the others from being destroyed.
  EXPECT_FALSE(kept);
}

TEST_F(AssetPipeline, NewObjectsAreInjectedBeforeAwakeOnceTheProviderHasTheContainer) {
  Ref<Probe> early = Get<Probe>(&plain);
  ASSERT_TRUE(early);
  // Without a container the object is still made, only not injected.
  EXPECT_EQ(early->constructs, 0);

  auto container = MakeContainer();
  // Has to come before the request: injection happens while the object is made, and early is not
  // caught up on.
  instantiate->Construct(*container);
  Ref<Probe> late = Get<Probe>(&plain);
  ASSERT_TRUE(late);
  EXPECT_EQ(late->constructs, 1);
  EXPECT_TRUE(late->injectedBeforeAwake);

  // A reused instance is not injected again.
  Ref<GameObjectInstance> instance = Get<GameObjectInstance>(&pooled);
  // The pooled template carries a Probe too, which makes repeated injection visible.
  Probe* probe = instance->GetGameObject().GetComponent<Probe>();
  instance->Release();
  EXPECT_EQ(Get<GameObjectInstance>(&pooled).Get(), instance.Get());
  EXPECT_EQ(probe->constructs, 1);
}

TEST_F(AssetPipeline, InstantiationReportsProgressAndAFailureCountsNothing) {
  std::vector<float> reports;
  auto task = service.GetAsset<Probe>(&plain, {}, [&](float share) { reports.push_back(share); });
  Finish(task);
  ASSERT_TRUE(task.Result());
  // Without this check the loop below would pass on an empty list.
  ASSERT_FALSE(reports.empty());
  for (float share : reports) EXPECT_TRUE(share >= 0 && share <= 1) << share;

  PlainContract missing{ComponentReference<Probe>("Pipeline/Missing")};
  LogCapture log;
  auto failed = service.GetAsset<Probe>(&missing);
  Finish(failed);
  ASSERT_TRUE(failed.IsFaulted());
  EXPECT_THROW(failed.Result(), std::exception);
  // An instance is counted only once it exists, so a failed request needs no release.
  EXPECT_EQ(missing.ReferencesCount(), 0);
}

TEST_F(AssetPipeline, LoadsAreSharedCachedOnTheContractAndStartAnewAfterARevoke) {
  AddressableLoadContract<Clip> contract{AssetReference("Pipeline/Clip")};
  auto first = service.GetAsset<Clip>(&contract);
  // Asked for while the first load is still pending, so it has to join that load; both tasks end
  // with the same object.
  auto second = service.GetAsset<Clip>(&contract);
  EXPECT_FALSE(first.IsDone());
  Finish(first);
  Finish(second);
  ASSERT_TRUE(first.Result());
  EXPECT_EQ(second.Result().Get(), first.Result().Get());
  // 2.5 is exact in binary, so the values can be compared without a tolerance.
  EXPECT_EQ(first.Result()->_length, 2.5f);
  EXPECT_EQ(contract.AssetObject().Get(), first.Result().Get());

  int reports = 0;
  ProgressCallback count = [&](float) { ++reports; };
  auto cached = service.GetAsset<Clip>(&contract, {}, count);
  ASSERT_TRUE(cached.IsDone());
  EXPECT_EQ(cached.Result().Get(), first.Result().Get());
  // The contract already holds the asset, so the request is answered without loading and reports
  // no progress.
  EXPECT_EQ(reports, 0);

  service.RevokeAsset(&contract);
  // Dropping the cached asset is what makes the next request load again.
  EXPECT_FALSE(contract.AssetObject());
  auto again = service.GetAsset<Clip>(&contract, {}, count);
  EXPECT_FALSE(again.IsDone());
  // No frame has run since the request, so the first report comes from within GetAsset itself.
  EXPECT_GT(reports, 0);
  Finish(again);
  EXPECT_TRUE(again.Result());
  EXPECT_EQ(contract.AssetObject().Get(), again.Result().Get());
}

TEST_F(AssetPipeline, ClonesAreMadeAtOncePooledByTheirSourceAndDestroyedOnRevoke) {
  GameObject* source = world.CreateObject("Source", nullptr, nullptr, true);
  auto* sourceInstance = source->AddComponent<GameObjectInstance>();
  ObjectInstantiateContract<GameObjectInstance> contract{Ref<GameObjectInstance>(sourceInstance),
                                                         Ref<Transform>(&pool->GetTransform())};
  auto made = service.GetAsset<GameObjectInstance>(&contract);
  // The source is already in memory, so a clone needs no frame to arrive.
  ASSERT_TRUE(made.IsDone());
  Ref<GameObjectInstance> copy = made.Result();
  ASSERT_TRUE(copy);
  EXPECT_NE(copy.Get(), sourceInstance);
  // A clone has no asset key, so the instance ID of its source takes that place as the pooling
  // key.
  EXPECT_EQ(copy->AssetGUID(), std::to_string(sourceInstance->GetInstanceID()));
  EXPECT_EQ(copy->GetTransform().Parent(), &pool->GetTransform());
  EXPECT_EQ(contract.ObjectsCount(), 1);
  copy->Release();
  EXPECT_FALSE(copy->GetGameObject().ActiveSelf());
  EXPECT_EQ(Get<GameObjectInstance>(&contract).Get(), copy.Get());
  // The copy came back from the pool, so no second object was made.
  EXPECT_EQ(contract.ObjectsCount(), 1);

  GameObject* live = world.CreateObject("Live");
  auto* probe = live->AddComponent<Probe>();
  ObjectInstantiateContract<Probe> unpooled{Ref<Probe>(probe)};
  Ref<Probe> clone = Get<Probe>(&unpooled);
  ASSERT_TRUE(clone);
  EXPECT_NE(clone.Get(), probe);
  LogCapture log;
  service.RevokeAsset(&unpooled);
  world.Step();
  EXPECT_FALSE(clone);
  // Only the clones belong to the contract; the live object they were copied from stays.
  EXPECT_TRUE(Ref<Probe>(probe));
  EXPECT_EQ(unpooled.ObjectsCount(), 1);  // not counted down for clones
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(AssetPipeline, InstallersFromDataHandTheProvidersTheContainer) {
  // The "$type" entries choose the classes to build. The null in the list checks that an empty
  // entry is reported and the providers after it still work.
  auto installer = FromJson<std::shared_ptr<di::IInstaller>>(R"({
      "$type": "Implementations.Frame.AssetsServiceInstaller, Frame",
      "_assetsProviders": [
        {"$type": "Implementations.Frame.AddressableInstantiateProvider, Frame"},
        null,
        {"$type": "Implementations.Frame.AddressableLoadProvider, Frame"},
        {"$type": "Implementations.Frame.ObjectInstantiateProvider, Frame"}]})");
  GameObject* scopeObject = GameObject::Create("GameScope");
  auto* scope = scopeObject->AddComponent<frame::GameScope>();
  // The scope injects its own object, and through it the installers, which is how the container
  // reaches the providers.
  scope->AutoInjectObjects.push_back(Ref<GameObject>(scopeObject));
  scope->_servicesInstallers = {installer, std::make_shared<frame::AssetsManagerInstaller>()};
  // The marker is registered by the second list while the providers come from the first, so they
  // can rely on it only once the whole container is built.
  scope->_managersInstallers = {std::make_shared<MarkerInstaller>()};
  LogCapture log;
  scope->Build();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "AssetsServiceInstaller: an entry of _assetsProviders is empty"));

  auto manager = scope->Container()->Resolve<frame::AssetsManager>();
  auto task = manager->GetAsset<Probe>(&plain);
  Finish(task);
  ASSERT_TRUE(task.Result());
  // Proves the whole chain: without the container the provider would still make the object, but
  // constructs would stay 0.
  EXPECT_EQ(task.Result()->constructs, 1);
  EXPECT_TRUE(task.Result()->injectedBeforeAwake);
}

}  // namespace
