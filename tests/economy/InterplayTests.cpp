// Interplay: dispatch by the exact class met, the trigger providers against real
// contacts, and the item transfer behaviours over real containers and the asset
// pipeline (ramp, transmit delay, refusals, missing parts, failures).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <numeric>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "EconomyTestSupport.h"
#include "economy/containers/SimpleItemProviders.h"
#include "economy/flight/ItemInstance.h"
#include "economy/flight/TradeItemContainer.h"
#include "economy/interplay/InterplayController.h"
#include "economy/interplay/InterplayProviders.h"
#include "economy/interplay/ItemsTransferBehaviours.h"
#include "engine/assets/Addressables.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/di/LifetimeScope.h"
#include "engine/di/RegisterClass.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/serialization/DataFiles.h"
#include "frame/assets/AddressableInstantiateProvider.h"
#include "frame/assets/AssetsInstallers.h"
#include "frame/assets/AssetsService.h"
#include "fundamentals/attributes/ReferenceAttributes.h"
#include "fundamentals/services/EventsManagerInstaller.h"

using namespace economy;
using namespace economy::testing;
using engine::GameObject;
using engine::Ref;
using engine::Transform;
using engine::Vector3;

namespace {

float Now() { return engine::Time::TimeSinceStart(); }

// ---------------------------------------------------------------- dispatch and providers

class Visitor : public engine::Component, public virtual IInterplayObject {};
// Registered like its base but given no behaviour, to show that dispatch does not fall back to the
// base class.
class VisitorChild : public Visitor {};
class Guest : public engine::Component, public virtual IInterplayObject {};
class Stranger : public engine::Component, public virtual IInterplayObject {};  // not registered

struct Marker {};

// Records its calls in the fixture's trace. The default constructor, which leaves the trace null,
// is there for registration as a class that data can create; a recorder must be given a trace
// before Interplay or Break is called on it.
class Recorder : public InterplayBehaviour {
 public:
  Recorder() = default;
  Recorder(std::string name, std::vector<std::string>* trace) : name_(std::move(name)), trace_(trace) {}
  void Construct(std::shared_ptr<Marker> marker) { constructed = marker != nullptr; }
  void Interplay(IInterplayObject&) override { trace_->push_back(name_ + " interplay"); }
  void Break(IInterplayObject&) override { trace_->push_back(name_ + " break"); }
  const std::string& Name() const { return name_; }
  bool constructed = false;

 private:
  std::string name_;
  std::vector<std::string>* trace_ = nullptr;
};

// The registered names are the ones that data refers to: the table test uses the visitor's name as
// its key.
void RegisterTestClasses() {
  economy::RegisterTypes();
  engine::RegisterClass<Visitor>("Tests.Economy.Visitor, EconomyTests");
  engine::RegisterClass<VisitorChild>("Tests.Economy.VisitorChild, EconomyTests");
  engine::RegisterClass<Guest>("Tests.Economy.Guest, EconomyTests");
  engine::RegisterClass<Recorder>("Tests.Economy.Recorder, EconomyTests");
}

using Trace = std::vector<std::string>;

// A station with a trigger collider and a controller whose table holds two behaviours. The
// behaviours and the controller's events write to one trace, so the order between a call and its
// event is checked too.
class Interplay : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterTestClasses(); }
  static engine::WorldSettings Settings() {
    engine::WorldSettings settings;
    settings.frameTime = 0.04;  // a physics step in every frame: contacts show the same frame
    return settings;
  }

  Interplay() {
    GameObject* station = GameObject::Create("Station");
    station->AddComponent<engine::BoxCollider>()->SetIsTrigger(true);
    controller = station->AddComponent<InterplayController>();
    // The fixture keeps its own shared pointers so that a test can ask the recorders later whether
    // they were constructed.
    visitors = std::make_shared<Recorder>("visitors", &trace);
    guests = std::make_shared<Recorder>("guests", &trace);
    // The key is the exact type, so a class derived from Visitor needs an entry of its own.
    controller->SetBehaviour(typeid(Visitor), visitors);
    controller->SetBehaviour(typeid(Guest), guests);
    // Names a behaviour in the event traces. The subscriptions below copy this lambda, since the
    // local one ends with the constructor.
    auto name = [](IInterplayBehaviour& b) {
      auto* recorder = dynamic_cast<Recorder*>(&b);
      return recorder ? recorder->Name() : std::string("other");
    };
    controller->OnBehaviourExecuted.Subscribe(
        [this, name](IInterplayBehaviour& b, IInterplayObject&) { trace.push_back("executed " + name(b)); });
    controller->OnBehaviourBreaked.Subscribe(
        [this, name](IInterplayBehaviour& b, IInterplayObject&) { trace.push_back("breaked " + name(b)); });
  }

  // A moving body with a collider, outside the station.
  GameObject* Walker(const std::string& name) {
    GameObject* o = GameObject::Create(name);
    o->GetTransform().SetPosition({20, 0, 0});
    o->AddComponent<engine::SphereCollider>()->SetRadius(0.4f);
    o->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    return o;
  }
  static void Enter(GameObject* o) { o->GetTransform().SetPosition({0, 0, 0}); }
  static void Leave(GameObject* o) { o->GetTransform().SetPosition({20, 0, 0}); }
  // Hands over the events so far and clears them for the next check.
  Trace Take() { return std::exchange(trace, {}); }

  engine::World world{Settings()};
  InterplayController* controller;
  std::shared_ptr<Recorder> visitors, guests;
  Trace trace;
};

// Five calls leave two pairs of entries. The derived class and the unregistered one have no
// behaviour, so they produce neither a call nor an event. Where there is a behaviour, its call
// comes before the controller's event.
TEST_F(Interplay, TheControllerRunsTheBehaviourOfTheExactClassMetAndInjectsItsTable) {
  GameObject* o = GameObject::Create("met");
  auto* visitor = o->AddComponent<Visitor>();
  auto* child = o->AddComponent<VisitorChild>();
  auto* guest = o->AddComponent<Guest>();
  auto* stranger = o->AddComponent<Stranger>();

  controller->Interplay(*visitor);
  controller->Interplay(*child);
  controller->Interplay(*stranger);
  controller->Break(*guest);
  controller->Break(*stranger);
  EXPECT_EQ(Take(), (Trace{"visitors interplay", "executed visitors", "guests break", "breaked guests"}));

  engine::di::ContainerBuilder builder;
  builder.RegisterInstance(std::make_shared<Marker>());
  auto container = builder.Build();
  // Injecting the controller passes the dependencies on to the behaviours in its table.
  container->Inject(*controller);
  EXPECT_TRUE(visitors->constructed && guests->constructed);
  container->Dispose();
}

// Reading replaces the table instead of adding to it: the guest entry set by the fixture is gone
// afterwards. The behaviour read from data logs on Interplay and stays silent on Break, hence one
// line for the two calls.
TEST_F(Interplay, TheTableIsReadFromDataKeyedByTypeName) {
  engine::SerializeContext context;
  engine::ReadInto(*controller, engine::ParseJson(R"({"_interplayBehaviours": {
      "Tests.Economy.Visitor, EconomyTests":
          {"$type": "Implementations.Economy.LogBehaviour, Economy", "_logText": "A visitor came"}}})"),
                   context);
  auto* visitor = GameObject::Create("met")->AddComponent<Visitor>();
  // Capturing starts after the reading and the set-up, so the line count covers just the two calls
  // below.
  engine::LogCapture log;
  controller->Interplay(*visitor);
  controller->Break(*visitor);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "A visitor came"));
  EXPECT_EQ(log.Lines().size(), 1u);
  EXPECT_FALSE(controller->BehaviourFor(typeid(Guest)));
}

TEST_F(Interplay, AContinuousProviderRunsEveryFrameForEveryInterplayObjectInside) {
  // Added to the station itself, the object that carries the trigger collider, so that it receives
  // the contacts.
  auto* provider = controller->GetGameObject().AddComponent<InterplayContinuousProvider>();
  provider->_interplayController = Ref<InterplayController>(controller);
  GameObject* player = Walker("player");
  player->AddComponent<Visitor>();
  player->AddComponent<Guest>();
  // It has a collider and a body but no interplay component. The step that follows must therefore
  // leave the trace empty.
  Enter(Walker("bystander"));  // nothing to interplay with: not stored

  world.Step();
  EXPECT_TRUE(Take().empty());
  Enter(player);
  world.StepFrames(2);
  const Trace frame{"visitors interplay", "executed visitors", "guests interplay", "executed guests"};
  Trace twice = frame;
  twice.insert(twice.end(), frame.begin(), frame.end());
  EXPECT_EQ(Take(), twice);
  // Entries are kept by object: the player counts once, although both of its interplay components
  // run in each frame.
  EXPECT_EQ(provider->InterplayObjects().size(), 1u);

  Leave(player);
  world.StepFrames(2);
  EXPECT_TRUE(Take().empty());  // no Break on leaving

  // Deactivated inside: the engine sends no exit, the entry goes anyway.
  Enter(player);
  world.Step();
  Take();
  player->SetActive(false);
  world.Step();
  EXPECT_TRUE(Take().empty());
  EXPECT_TRUE(provider->InterplayObjects().empty());
  player->SetActive(true);  // back inside: entered anew
  world.Step();
  EXPECT_EQ(Take(), frame);

  // The station itself switched off while the player walks away.
  controller->GetGameObject().SetActive(false);
  // The player leaves while the station cannot notice. An entry kept from before would run again
  // once the station is back.
  Leave(player);
  world.Step();
  controller->GetGameObject().SetActive(true);
  world.StepFrames(2);
  EXPECT_TRUE(Take().empty());
}

// Acts on the change of contact, not on its duration: three frames inside give one call. Unlike
// the continuous provider it meets a single interplay object, here the visitor, which was added
// first; the guest is neither run nor broken.
TEST_F(Interplay, ATriggerProviderInterplaysOnEntryAndBreaksOnExit) {
  auto* provider = controller->GetGameObject().AddComponent<InterplayTriggerProvider>();
  provider->_interplayController = Ref<InterplayController>(controller);
  GameObject* player = Walker("player");
  player->AddComponent<Visitor>();
  player->AddComponent<Guest>();

  Enter(player);
  world.StepFrames(3);
  EXPECT_EQ(Take(), (Trace{"visitors interplay", "executed visitors"}));
  Leave(player);
  world.Step();
  EXPECT_EQ(Take(), (Trace{"visitors break", "breaked visitors"}));
}

// ---------------------------------------------------------------- transfers

// A container that refuses receiving requests for some ids although it says it can.
class FussyContainer : public MonoItemsContainer {
 public:
  std::set<std::string> refused;
  // An empty string in place of a request id means that the request was refused.
  std::string RequestReceiving(const std::string& id, int amount) override {
    return refused.count(id) ? std::string() : MonoItemsContainer::RequestReceiving(id, amount);
  }
};

using CarrierAddressable = fundamentals::AddressableInstantiateContract<TradeItemContainer>;
using ModelAddressable = fundamentals::AddressableInstantiateContract<ItemInstance>;

std::shared_ptr<ModelAddressable> ModelContract(const std::string& key) {
  return std::make_shared<ModelAddressable>(fundamentals::ComponentReference<ItemInstance>(key));
}

// Wires a heap of bricks and a backpack to the asset pipeline, so that a behaviour can reserve on
// both sides, fetch a carrier and a model, fly the item and settle. Both containers have the
// anchor a flight needs, and each providing request is logged with its amount and time.
class Transfers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterTestClasses(); }

  Transfers() : folder("interplay") {
    // Without a model contract an item cannot fly. Bricks get theirs here; the tests that need one
    // for gems add it to defs.gems themselves.
    defs.bricks->AddAttribute<StaticsTag, ItemInstanceContractAttribute>(
        nullptr, std::make_shared<ItemInstanceContractAttribute>(brickModel));
    session = std::make_unique<Session>(folder, defs);
    files = std::make_unique<engine::DataFiles>(session->World());
    assets = std::make_shared<frame::AssetsManager>();
    assets->Construct(std::make_shared<frame::AssetsService>(
        std::vector<std::shared_ptr<frame::IAssetsProvider>>{std::make_shared<frame::AddressableInstantiateProvider>()}));

    heap = &session->Mono("Heap");
    heap->AddItem("Bricks", 1000, true);
    heap->AddAttribute<DynamicsTag, ItemProviderTransformAttribute>(
        nullptr, std::make_shared<ItemProviderTransformAttribute>(Ref<Transform>(&heap->GetTransform())));
    // The capacity of 40 gives a size factor of 1, so stack sizes follow the curve unscaled.
    backpack = &session->Mono("Backpack", {}, 40);
    backpack->GetTransform().SetPosition({3, 0, 0});
    Anchor(*backpack, backpack->GetTransform());
    // Logged when the request is made, so a transfer that is cancelled later counts too.
    heap->OnProvidingRequested().Subscribe([this](const std::string& id, int amount) {
      requests.push_back({id, amount, Now()});
    });
  }
  // The data files were built on the session's world, so they go before the session does.
  ~Transfers() override {
    files.reset();
    session.reset();
  }

  // Gives a receiver the point that items fly to. Without it a transfer is cancelled as soon as it
  // is requested.
  static void Anchor(IItemsContainer& receiver, Transform& at) {
    receiver.AddAttribute<DynamicsTag, ItemReceiverTransformAttribute>(
        nullptr, std::make_shared<ItemReceiverTransformAttribute>(Ref<Transform>(&at)));
  }

  // Builds a behaviour without a container, calling Construct by hand. Construct comes last
  // because it needs the item list: the table of transfer counts has an entry for the item before
  // the first call.
  template <class B>
  std::shared_ptr<B> Behaviour(std::vector<std::string> ids) {
    auto b = std::make_shared<B>();
    for (auto& id : ids) b->_itemsToTransmit.push_back(std::make_shared<ItemAttribute>(id));
    // The curve returns the transfer count itself, so a count of 4 asks for 4 items; a count of 0
    // still asks for 1.
    b->_stackSizeCurve = engine::Curve::Linear(0, 0, 10, 10);
    b->_container = carrier;
    b->Construct(assets, session->items);
    return b;
  }
  std::shared_ptr<ItemsProvidingBehaviour> Providing(std::vector<std::string> ids = {"Bricks"}) {
    auto b = Behaviour<ItemsProvidingBehaviour>(std::move(ids));
    b->_provider = Ref<IItemProvider>(heap);
    return b;
  }
  // Starts a transfer without waiting for it. The requests are made before this returns, while
  // fetching the carrier and the flight need the world to step.
  void Call(ItemsProvidingBehaviour& b, IItemReceiver& receiver) {
    b.Execute(Ref<IItemProvider>(heap), Ref<IItemReceiver>(&receiver)).Forget();
  }
  void Call(ItemsProvidingBehaviour& b) { Call(b, *backpack); }
  engine::World& World() { return session->World(); }
  // Checks before each step, so it takes no step if the condition already holds. Reaching the
  // limit is not reported as a failure; the caller has to check the outcome itself.
  void StepUntil(const std::function<bool()>& done, int limit = 240) {
    for (int i = 0; i < limit && !done(); ++i) World().Step();
  }
  // Steps until the behaviour accepts a call.
  void StepUntilDue(ItemsTransferBehaviour& b) {
    StepUntil([&] { return b.IsDue(); });
  }
  // Until every request has been settled.
  void Settle() {
    // Watches the heap and the backpack alone. A test with another receiver has to wait for that
    // one itself.
    StepUntil([&] { return heap->ProvidingRequests().empty() && backpack->ReceivingRequests().empty(); });
  }
  std::vector<int> Amounts() const {
    std::vector<int> out;
    for (auto& r : requests) out.push_back(r.amount);
    return out;
  }

  struct Request {
    std::string id;
    int amount;
    float time;
  };

  // Declared ahead of the session, which is built from it and from the definitions, so both
  // outlive the session when the members are destroyed in reverse order.
  DataFolder folder;
  std::shared_ptr<ModelAddressable> brickModel = ModelContract("Prefabs/Items/Brick");
  // Shared by the behaviours a test creates, so its reference count can show whether one pooled
  // carrier served them.
  std::shared_ptr<CarrierAddressable> carrier = std::make_shared<CarrierAddressable>(
      fundamentals::ComponentReference<TradeItemContainer>("Prefabs/TradeItemContainer"));
  Definitions defs;
  std::unique_ptr<Session> session;
  std::unique_ptr<engine::DataFiles> files;
  std::shared_ptr<frame::AssetsManager> assets;
  MonoItemsContainer* heap;
  MonoItemsContainer* backpack;
  std::vector<Request> requests;
};

// The amount is the curve's value times a size factor, rounded with halves going to the even
// number. The factor is the capacity or the required amount over 100, and at least 1. Capacity 250
// at count 2 gives 2.5 * 2.5 = 6.25, so 6; a requirement of 300 at count 3 gives 3.5 * 3 = 10.5,
// so 10.
TEST_F(Transfers, TheStackSizeRampsByTransferCountAndTheReceiversSize) {
  auto b = Providing();
  // Counts 2 and 3 give 2.5 and 3.5, exact halves, which tell rounding to even (2 and 4) apart
  // from rounding up (3 and 4).
  b->_stackSizeCurve = engine::Curve::Linear(2, 2.5f, 3, 3.5f);
  // This container has no capacity of its own, so its size comes from the amount it requires.
  auto& required = session->Mono("Floor");
  required.AddAttribute<fundamentals::ParametersTag, RequiredItemAttribute>(
      nullptr, std::make_shared<RequiredItemAttribute>(std::make_shared<ItemParameters>("Gems", 300)));
  struct Case {
    const char* receiver;
    IItemsContainer* container;
    int count;
    int amount;
  };
  auto& large = session->Mono("Large", {}, 250);
  const Case cases[] = {
      {"any, first", backpack, 0, 1},
      {"any, second", backpack, 1, 1},
      {"capacity 40: factor 1, 2.5 to even", backpack, 2, 2},
      {"capacity 40: 3.5 to even", backpack, 3, 4},
      {"capacity 100", &session->Mono("Hundred", {}, 100), 3, 4},
      {"capacity 250: 6.25", &large, 2, 6},
      {"capacity 250: 8.75", &large, 3, 9},
      {"requires 300: 7.5 to even", &required, 2, 8},
      {"requires 300: 10.5 to even", &required, 3, 10},
      {"neither: the bare curve", &session->Mono("Bare"), 2, 2},
  };
  ItemAttribute bricks("Bricks");
  for (const Case& c : cases) {
    // The count is set directly, so the amount can be checked without making the transfers that
    // would lead to it.
    b->_transactionsAmount["Bricks"] = c.count;
    EXPECT_EQ(b->GetAmountToTransfer(*heap, *c.container, bricks), c.amount) << c.receiver;
  }
}

// Calls the behaviour in nearly every frame, as a continuous provider would, and checks that the
// delay alone sets the pace. The stack grows with each transfer, and what leaves the heap equals
// what reaches the backpack.
TEST_F(Transfers, OneTransferPerTransmitDelayWithAGrowingStackOverARunOfFrames) {
  auto b = Providing();
  EXPECT_EQ(b->_transactionsAmount.size(), 1u);
  Call(*b);  // at time 0: the delay has not passed since start-up
  EXPECT_TRUE(requests.empty());

  StepUntilDue(*b);
  Call(*b);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(b->_executing);  // waiting for the carrier and the model
  // Calls made while a transfer is still fetching its carrier and model are dropped, not queued.
  Call(*b);
  World().Step();
  Call(*b);
  EXPECT_EQ(requests.size(), 1u);
  StepUntil([&] { return !b->_executing; });
  // The delay counts from the moment the fetching is over, so a slow load does not use it up.
  const float started = b->_lastTransmitionTime;
  EXPECT_GE(started, requests[0].time);  // read after the waits
  World().StepFrames(3);                 // 0.05 s later
  Call(*b);
  // The behaviour is free again, but the delay has not passed, so the call asks for nothing.
  EXPECT_EQ(requests.size(), 1u);

  for (int frame = 0; frame < 90; ++frame) {
    World().Step();
    Call(*b);
  }
  Settle();
  ASSERT_GE(requests.size(), 7u);
  // Ninety calls were made in the loop; the upper bound shows that the delay held most of them
  // back.
  EXPECT_LE(requests.size(), 16u);
  const std::vector<int> amounts = Amounts();
  // The counts 0 to 5 go through the curve: 0 is raised to 1, and the others give their own value.
  EXPECT_EQ(std::vector<int>(amounts.begin(), amounts.begin() + 6), (std::vector<int>{1, 1, 2, 3, 4, 5}));
  for (std::size_t i = 1; i < requests.size(); ++i)
    EXPECT_GE(requests[i].time - requests[i - 1].time, b->_transmitDelay - 1e-4f) << i;
  const int moved = std::accumulate(amounts.begin(), amounts.end(), 0);
  EXPECT_EQ(backpack->GetItemAmount("Bricks"), moved);
  EXPECT_EQ(heap->GetItemAmount("Bricks"), 1000 - moved);
  // The receiver stayed the same, so the count was never reset and equals the number of requests.
  EXPECT_EQ(b->_transactionsAmount["Bricks"], static_cast<int>(requests.size()));
  EXPECT_EQ(b->_lastReceiverId, "Backpack");
}

// A behaviour that outlives a level change (the player's) queues its carrier again,
// so the next level change releases the pooled carrier too.
TEST_F(Transfers, TheCarrierIsQueuedForReleaseAgainAfterALevelChange) {
  auto b = Providing();
  assets->RevokeQueuedContracts();  // a level change before the first flight
  StepUntilDue(*b);
  Call(*b);
  Settle();
  auto carriers = [&] {
    int count = 0;
    // A carrier resting in its pool is a root object of the scene, so looking at the roots finds
    // it.
    for (GameObject* root : World().ActiveScene()->RootObjects())
      if (root->GetComponent<TradeItemContainer>()) ++count;
    return count;
  };
  ASSERT_EQ(carriers(), 1);  // back in its pool
  // The carrier was obtained after the first revocation, so this one reaches it only if the
  // behaviour has queued it again.
  assets->RevokeQueuedContracts();
  World().Step();
  EXPECT_EQ(carriers(), 0);
}

// A refusal moves on to the next item in the list within the same call. It sets the refused item's
// count to zero only when the partner is the one remembered from the last transfer: 5 gems stay 5
// while that is "Elsewhere", and become 0 once it is "Backpack".
TEST_F(Transfers, ARefusedIdGivesWayToTheNextAndResetsOnlyForTheRememberedPartner) {
  auto b = Providing({"Gems", "Bricks"});  // the heap holds no gems
  std::vector<std::string> canceled;
  backpack->OnReceivingCanceled().Subscribe([&](const std::string& id, int) { canceled.push_back(id); });
  b->_transactionsAmount["Gems"] = 5;
  // A partner other than the backpack, so that the first refusal leaves the count alone.
  b->_lastReceiverId = "Elsewhere";
  StepUntilDue(*b);
  Call(*b);
  EXPECT_EQ(b->_transactionsAmount["Gems"], 5);
  EXPECT_EQ(canceled, (std::vector<std::string>{"Gems"}));  // the accepted side let go
  Settle();
  EXPECT_EQ(backpack->GetItemAmount("Bricks"), 1);
  EXPECT_EQ(b->_lastReceiverId, "Backpack");

  StepUntilDue(*b);
  Call(*b);  // refused again, now by the remembered partner
  EXPECT_EQ(b->_transactionsAmount["Gems"], 0);
  // The bricks' count keeps growing, since resetting one item's count does not touch another's.
  EXPECT_EQ(b->_transactionsAmount["Bricks"], 2);
  Settle();
  EXPECT_EQ(backpack->GetItemAmount("Bricks"), 2);
}

// Break clears the counts and the remembered partner whatever object it is given. The next
// transfer then asks for 1 item, where a count of 6 would have asked for 6.
TEST_F(Transfers, BreakStartsTheRampAgain) {
  auto b = Providing();
  b->_transactionsAmount["Bricks"] = 6;
  b->_lastReceiverId = "Backpack";
  auto* anything = GameObject::Create("space")->AddComponent<GameObjectSpace>();
  b->Break(*anything);
  EXPECT_EQ(b->_transactionsAmount["Bricks"], 0);
  EXPECT_EQ(b->_lastReceiverId, "");
  StepUntilDue(*b);
  // The ignored call must not use up the delay either, or the real call right after it would be
  // refused.
  b->Interplay(*anything);  // not a receiver: ignored
  EXPECT_TRUE(requests.empty());
  Call(*b);
  EXPECT_EQ(Amounts(), (std::vector<int>{1}));
}

// The requests are made first and cancelled in the same call, before any wait, so the behaviour is
// free at once. The count and the time are still updated, so the next attempt has to wait for the
// delay like one after a real transfer.
TEST_F(Transfers, AMissingModelOrAnchorMovesNothingButCountsAsATransfer) {
  heap->AddItem("Money", 10, true);
  auto& bare = session->Mono("Bare", {}, 40);  // no receiver anchor
  GameObject* gone = GameObject::Create("gone");
  auto& lost = session->Mono("Lost", {}, 40);
  Anchor(lost, gone->GetTransform());
  // The receiver keeps its anchor attribute, but the reference inside it now leads nowhere. That
  // is a different case from having no attribute.
  engine::Object::DestroyImmediate(gone);
  struct Case {
    const char* what;
    const char* item;
    IItemsContainer* receiver;
  };
  const Case cases[] = {
      {"no model contract", "Money", backpack},
      {"no receiver anchor", "Bricks", &bare},
      {"a destroyed receiver anchor", "Bricks", &lost},
  };
  for (const Case& c : cases) {
    auto b = Providing({c.item});
    StepUntilDue(*b);
    const std::size_t before = requests.size();
    Call(*b, *c.receiver);
    EXPECT_EQ(requests.size(), before + 1) << c.what;
    EXPECT_FALSE(b->_executing) << c.what;
    EXPECT_EQ(b->_transactionsAmount[c.item], 1) << c.what;
    EXPECT_EQ(b->_lastTransmitionTime, Now()) << c.what;
    EXPECT_TRUE(heap->ProvidingRequests().empty()) << c.what;
    EXPECT_TRUE(c.receiver->ReceivingRequests().empty()) << c.what;
    // Leaves enough time for a flight started by mistake to land and show in the amounts.
    World().StepFrames(30);
    EXPECT_EQ(c.receiver->GetItemAmount(c.item), 0) << c.what;
  }
  EXPECT_EQ(heap->GetItemAmount("Bricks"), 1000);
}

// These transfers fail during the wait, after both sides have reserved. Each must give both
// reservations back, clear the executing flag and let a later call try again, with nothing moved
// in the end.
TEST_F(Transfers, ACarrierOrModelThatCannotBeHadCancelsBothAndFreesTheBehaviour) {
  heap->AddItem("Gems", 10, true);
  defs.gems->AddAttribute<StaticsTag, ItemInstanceContractAttribute>(
      nullptr, std::make_shared<ItemInstanceContractAttribute>(ModelContract("Prefabs/Items/Missing")));
  // Parent of the anchors, so that an anchor can be destroyed while its receiver lives on.
  GameObject* hand = GameObject::Create("hand");
  enum class Failure { MissingCarrier, EmptyCarrierContract, MissingModel, AnchorDestroyedInTheWait };
  for (Failure failure : {Failure::MissingCarrier, Failure::EmptyCarrierContract, Failure::MissingModel,
                          Failure::AnchorDestroyedInTheWait}) {
    // A new receiver for each case, so neither reservations nor anchors carry over from the one
    // before.
    auto& receiver = session->Mono("Receiver" + std::to_string(static_cast<int>(failure)), {}, 40);
    GameObject* anchor = GameObject::Create("anchor", &hand->GetTransform());
    Anchor(receiver, anchor->GetTransform());
    auto b = Providing({failure == Failure::MissingModel ? "Gems" : "Bricks"});
    if (failure == Failure::MissingCarrier)
      b->_container = std::make_shared<CarrierAddressable>(
          fundamentals::ComponentReference<TradeItemContainer>("Prefabs/Missing"));
    // A contract that names no prefab, as opposed to one that names a prefab which does not exist.
    if (failure == Failure::EmptyCarrierContract) b->_container = std::make_shared<CarrierAddressable>();

    engine::LogCapture log;
    StepUntilDue(*b);
    Call(*b, receiver);
    // Counted after the first call, so one more request below comes from the second attempt alone.
    const std::size_t asked = requests.size();
    // The requests are made and the fetching has begun, so the anchor was there when checked at
    // the start and is gone when the flight would begin.
    if (failure == Failure::AnchorDestroyedInTheWait) engine::Object::DestroyImmediate(anchor);
    StepUntil([&] { return !b->_executing; }, 30);
    const int what = static_cast<int>(failure);
    EXPECT_FALSE(b->_executing) << what;
    EXPECT_TRUE(heap->ProvidingRequests().empty()) << what;
    EXPECT_TRUE(receiver.ReceivingRequests().empty()) << what;
    // With the anchor destroyed, the carrier and the model can both be found, so the pipeline has
    // nothing to report.
    if (failure != Failure::AnchorDestroyedInTheWait) {
      EXPECT_FALSE(log.Lines().empty()) << what;  // the pipeline names what it could not find
    }

    // Not stuck: the next call after the delay asks again.
    StepUntilDue(*b);
    Call(*b, receiver);
    EXPECT_EQ(requests.size(), asked + 1) << what;
    StepUntil([&] { return !b->_executing; }, 30);
    World().StepFrames(40);
    EXPECT_EQ(receiver.GetItemAmount("Bricks"), 0) << what;
    EXPECT_TRUE(heap->ProvidingRequests().empty()) << what;
  }
  EXPECT_EQ(heap->GetItemAmount("Bricks"), 1000);
  EXPECT_EQ(heap->GetItemAmount("Gems"), 10);

  // What was obtained went back: a good flight reuses the one carrier made.
  auto b = Providing();
  StepUntilDue(*b);
  Call(*b);
  Settle();
  EXPECT_EQ(backpack->GetItemAmount("Bricks"), 1);
  // One reference means that the carriers obtained in the failed attempts went back to the pool
  // and were not left out.
  EXPECT_EQ(carrier->ReferencesCount(), 1);
}

// Three items, three outcomes. Money fails the check on both sides and is skipped without a
// request. Gems pass it, but the receiver then refuses, so the heap's request is cancelled. Bricks
// go through, in the same call.
TEST_F(Transfers, TheReceivingFormChecksFirstAndARefusedRequestCancelsTheOther) {
  defs.gems->AddAttribute<StaticsTag, ItemInstanceContractAttribute>(
      nullptr, std::make_shared<ItemInstanceContractAttribute>(brickModel));
  heap->AddItem("Gems", 10, true);
  // Built by hand because the session's helper makes plain containers: it has to be described,
  // injected and anchored here before it can receive.
  auto* spot = GameObject::Create("Spot")->AddComponent<FussyContainer>();
  Describe(*spot, "Spot", {}, 40);
  session->scope->Inject(*spot);
  Anchor(*spot, spot->GetTransform());
  spot->refused = {"Gems"};  // says it can, then refuses
  std::vector<std::string> canceled;
  heap->OnProvidingCanceled().Subscribe([&](const std::string& id, int) { canceled.push_back(id); });

  auto b = Behaviour<ItemsReceivingBehaviour>({"Money", "Gems", "Bricks"});  // no money anywhere
  b->_receiver = Ref<IItemReceiver>(spot);
  StepUntilDue(*b);
  b->Interplay(*backpack->GetGameObject().AddComponent<GameObjectSpace>());  // not a provider: ignored
  b->Execute(Ref<IItemProvider>(heap), Ref<IItemReceiver>(spot)).Forget();
  // Gems alone: had money got as far as a request, its cancellation would be listed as well.
  EXPECT_EQ(canceled, (std::vector<std::string>{"Gems"}));
  EXPECT_TRUE(heap->ContainsItem("Gems", 10));
  Settle();
  // Settle looks at the backpack, so the wait for this receiver is added here.
  StepUntil([&] { return spot->ReceivingRequests().empty(); });
  EXPECT_EQ(spot->GetItemAmount("Bricks"), 1);
  EXPECT_EQ(spot->GetItemAmount("Gems"), 0);
  // The receiving form remembers the provider, since the receiver is its own fixed side.
  EXPECT_EQ(b->_lastProviderId, "Heap");
  EXPECT_EQ(b->_transactionsAmount["Bricks"], 1);
  EXPECT_EQ(b->_transactionsAmount["Gems"], 0);
  EXPECT_TRUE(heap->ProvidingRequests().empty());
}

TEST_F(Transfers, AFlightThatEndsEarlyGivesBothReservationsBack) {
  auto b = Providing();
  StepUntilDue(*b);
  Call(*b);
  // The executing flag clears when the flight starts, not when it lands, so the reservations are
  // still open at this point.
  StepUntil([&] { return !b->_executing; });
  ASSERT_EQ(heap->ProvidingRequests().size(), 1u);
  World().Step();
  GameObject* flying = World().FindObject("TradeItemContainer");
  ASSERT_NE(flying, nullptr);
  // Switching the carrier off aborts the flight, and the abort cancels both requests at once,
  // before another step.
  flying->SetActive(false);
  EXPECT_TRUE(heap->ProvidingRequests().empty());
  EXPECT_TRUE(backpack->ReceivingRequests().empty());
  // Long enough for an arrival that should no longer come to show in the amounts.
  World().StepFrames(60);
  EXPECT_EQ(backpack->GetItemAmount("Bricks"), 0);
  EXPECT_EQ(heap->GetItemAmount("Bricks"), 1000);
}

// A partner that goes while the item flies: on arrival nothing is taken that is not
// given, and no reservation is left on any container, proxies' shared ones included.
TEST_F(Transfers, APartnerGoneBeforeArrivalMovesNothingAndLeavesNoReservation) {
  enum class Gone { Receiver, Provider, ProxyReceiver, ProxyProvider };
  for (Gone gone : {Gone::Receiver, Gone::Provider, Gone::ProxyReceiver, Gone::ProxyProvider}) {
    const std::string name = std::to_string(static_cast<int>(gone));
    SCOPED_TRACE(name);
    // Each case gets its own pair of containers, since some of them are destroyed on the way.
    MonoItemsContainer& stock = session->Mono("Stock" + name);
    stock.AddItem("Bricks", 50, true);
    stock.AddAttribute<DynamicsTag, ItemProviderTransformAttribute>(
        nullptr, std::make_shared<ItemProviderTransformAttribute>(Ref<Transform>(&stock.GetTransform())));
    MonoItemsContainer& room = session->Mono("Room" + name, {}, 40);
    room.GetTransform().SetPosition({3, 0, 0});
    Anchor(room, room.GetTransform());

    IItemProvider* provider = &stock;
    IItemReceiver* receiver = &room;
    GameObject* leaving = nullptr;
    if (gone == Gone::ProxyProvider) {
      leaving = GameObject::Create("heap proxy");
      // The proxy stands for the stock by its id. The id has to be set before the injection below,
      // which is when the proxy is connected to its container.
      auto* proxy = leaving->AddComponent<SimpleItemProvider>();
      proxy->_itemContainerId = "Stock" + name;
      session->scope->InjectGameObject(*leaving);
      provider = proxy;
    } else if (gone == Gone::ProxyReceiver) {
      leaving = GameObject::Create("floor proxy");
      auto* proxy = leaving->AddComponent<SimpleItemReceiver>();
      proxy->_itemContainerId = "Room" + name;
      session->scope->InjectGameObject(*leaving);
      receiver = proxy;
    } else {
      // Without a proxy the container itself goes, and its reservation with it.
      leaving = gone == Gone::Receiver ? &room.GetGameObject() : &stock.GetGameObject();
    }

    auto b = Behaviour<ItemsProvidingBehaviour>({"Bricks"});
    b->_provider = Ref<IItemProvider>(provider);
    StepUntilDue(*b);
    b->Execute(Ref<IItemProvider>(provider), Ref<IItemReceiver>(receiver)).Forget();
    // Waits for the launch, so that the partner disappears during the flight and not while the
    // carrier is being fetched.
    StepUntil([&] { return !b->_executing; });
    ASSERT_NE(World().FindObject("TradeItemContainer"), nullptr);  // in the air
    engine::Object::Destroy(leaving);
    World().StepFrames(60);

    // A destroyed container cannot be asked for its amounts. In the proxy cases both containers
    // live on, so both are checked, including the one whose proxy is gone.
    if (gone != Gone::Provider) {
      EXPECT_EQ(stock.GetItemAmount("Bricks"), 50);
      EXPECT_TRUE(stock.ProvidingRequests().empty());
    }
    if (gone != Gone::Receiver) {
      EXPECT_EQ(room.GetItemAmount("Bricks"), 0);
      EXPECT_TRUE(room.ReceivingRequests().empty());
    }
  }
}

}  // namespace
