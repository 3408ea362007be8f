// Pickups: the arc, the drop in world space, touches in the air and on the ground,
// the hand-over, reuse from the pool, and the ways a collection fails.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include "economy/containers/ContainerAttributes.h"
#include "economy/flight/ItemInstance.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "fundamentals/attributes/ReferenceAttributes.h"
#include "gameplay/RegisterTypes.h"
#include "gameplay/pickups/CollectableItemContainer.h"
#include "tests/economy/EconomyTestSupport.h"

namespace {

using economy::testing::Definitions;
using economy::testing::Session;
using engine::GameObject;
using engine::LifecycleAccess;
using engine::Ref;
using engine::Vector3;
using gameplay::CollectableItemContainer;

constexpr int kCollectorLayer = 8;
constexpr int kPickupLayer = 9;

// Measures the length of the difference, not each axis by itself, and prints both vectors on
// failure.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
  EXPECT_LE(glm::length(actual - expected), tolerance)
      << actual.x << "," << actual.y << "," << actual.z << " vs " << expected.x << "," << expected.y << ","
      << expected.z;
}

// A receiver as the player carries one: a container with a trigger, a kinematic body
// and an anchor, on the collector layer.
struct Collector {
  economy::MonoItemsContainer* container;
  engine::SphereCollider* trigger;
  engine::Transform* anchor;
  int requests = 0;
};

// The constructor builds one pickup that a test reuses for several throws. The members at the end
// are initialized before the constructor body runs, so the session is ready for the injection and
// the counters start at zero.
class Pickups : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gameplay::RegisterTypes(); }

  Pickups() {
    auto* object = GameObject::Create("Pickup");
    object->SetLayer(kPickupLayer);
    body = object->AddComponent<engine::Rigidbody>();
    body->SetIsKinematic(true);
    ground = object->AddComponent<engine::SphereCollider>();
    ground->SetRadius(0.2f);
    ground->SetEnabled(false);
    auto* seat = GameObject::Create("Seat", &object->GetTransform());
    pickup = object->AddComponent<CollectableItemContainer>();
    pickup->_rigidbody = body;
    pickup->_collider = ground;
    pickup->_itemContainer = &seat->GetTransform();
    // The two masks serve different callbacks: this one picks the triggers that may collect the
    // pickup, the next one the collisions that end a drop.
    pickup->_interractionMask = engine::LayerMask::Of({kCollectorLayer});
    pickup->_collisionMask = engine::LayerMask::Of({kPickupLayer});
    pickup->_height = 1.5f;
    pickup->_fallTime = 0.25f;
    pickup->_followSpeed = 4;
    session.scope->Inject(*pickup);
    // As the pool does: a released instance is deactivated.
    pickup->OnReleased.Subscribe([this](fundamentals::IAssetInstance& instance) {
      // Counts the event before deactivating the object. Deactivating a pickup in use releases it
      // too, so a count of 1 per use shows that the nested deactivation raised no second release.
      ++releases;
      if (GameObject* o = instance.AssetObject()) o->SetActive(false);
    });
    pickup->OnCollected.Subscribe([this] { ++collected; });
    pickup->OnDropped.Subscribe([this] { ++dropped; });
  }

  economy::ItemInstance& Model() {
    auto* object = GameObject::Create("Coin");
    auto* model = object->AddComponent<economy::ItemInstance>();
    // The model's collider starts disabled, so finding it enabled during a drop shows that the
    // pickup switched it on.
    auto* box = object->AddComponent<engine::BoxCollider>();
    box->SetSize({0.3f, 0.3f, 0.3f});
    box->SetEnabled(false);
    model->AddAttribute<fundamentals::ComponentsTag, fundamentals::ColliderAttribute>(
        nullptr, std::make_shared<fundamentals::ColliderAttribute>(fundamentals::ColliderRef(box)));
    models.push_back(model);
    return *model;
  }
  engine::Component* ModelCollider() {
    // Refers to the latest model, since each Throw makes a new one. It must not be called before
    // the first Throw, when the list is empty.
    return models.back()->GetAttribute<fundamentals::ComponentsTag, fundamentals::ColliderAttribute>()->Value().Get();
  }

  // Touches come from the physics step only for a `physical` collector; the others are
  // touched by hand (Touch).
  Collector& MakeCollector(const std::string& id, const Vector3& position, bool physical = false,
                           bool withAnchor = true) {
    economy::MonoItemsContainer& container = session.Mono(id);
    GameObject& object = container.GetGameObject();
    object.SetLayer(kCollectorLayer);
    object.GetTransform().SetPosition(position);
    object.AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    auto* trigger = object.AddComponent<engine::SphereCollider>();
    trigger->SetIsTrigger(true);
    trigger->SetRadius(1.0f);
    // A disabled trigger is not found by the physics step, which gives the test control over the
    // moment of the touch.
    trigger->SetEnabled(physical);
    auto* anchor = &GameObject::Create("Anchor", &object.GetTransform())->GetTransform();
    anchor->SetLocalPosition({0, 0.2f, 0});
    // Without the attribute the anchor object still exists, but the pickup has no way to find it
    // through the container.
    if (withAnchor)
      container.AddAttribute<fundamentals::DynamicsTag, economy::ItemReceiverTransformAttribute>(
          nullptr, std::make_shared<economy::ItemReceiverTransformAttribute>(Ref<engine::Transform>(anchor)));
    // Kept behind unique_ptr because the subscription below holds the raw pointer: it stays valid
    // when a later collector makes the vector grow.
    collectors.push_back(std::make_unique<Collector>(Collector{&container, trigger, anchor}));
    Collector* c = collectors.back().get();
    container.OnReceivingRequested().Subscribe([c](const std::string&, int) { ++c->requests; });
    return *c;
  }

  // The position comes first, as the drop starts from wherever the pickup is. Initialize then
  // gives it a model and a reward, which must be there before Drop.
  void Throw(const Vector3& from, const Vector3& target, int amount = 5) {
    pickup->GetTransform().SetPosition(from);
    pickup->Initialize(Model(), economy::ItemReward("PlayerMoney", "Money", amount));
    pickup->Drop(target);
  }
  // Drops straight down onto `at` and lets it come to rest.
  void Land(const Vector3& at) {
    // Turns off the random scatter so that the pickup lands on the given point. The setting stays
    // for later throws in the same test.
    pickup->_distance = {0, 0};
    Throw(at, at);
    StepUntil([&] { return !pickup->IsDropping(); });
    world().StepFrames(30);
  }
  template <class F>
  int StepUntil(F done, int limit = 300) {
    int frames = 0;
    while (!done() && frames < limit) {
      world().Step();
      ++frames;
    }
    return frames;
  }
  // Calls the trigger callback directly, without a physics step, so its effects can be checked
  // before any frame has passed.
  void Touch(Collector& collector) { LifecycleAccess::OnTriggerEnter(*pickup, *collector.trigger); }
  int Money(Collector& collector) { return collector.container->GetItemAmount("Money"); }
  engine::World& world() { return session.World(); }

  // The order of these three matters: the session is built from the folder and the definitions and
  // needs both to exist first.
  economy::testing::DataFolder folder{"pickups"};
  Definitions definitions;
  Session session{folder, definitions};
  CollectableItemContainer* pickup;
  engine::Rigidbody* body;
  engine::SphereCollider* ground;
  std::vector<economy::ItemInstance*> models;
  std::vector<std::unique_ptr<Collector>> collectors;
  int releases = 0, collected = 0, dropped = 0;
};

TEST_F(Pickups, TheArcRisesInTheVerticalPlaneOfTheThrow) {
  const struct {
    Vector3 from, to;
    std::array<Vector3, 5> points;
  } cases[] = {
      // Level: the normal is world up.
      {{0, 0, 0}, {4, 0, 0}, {{{0, 0, 0}, {1, 1, 0}, {2, 1.5f, 0}, {3, 1, 0}, {4, 0, 0}}}},
      {{0, 0, 0}, {2, 0, -2}, {{{0, 0, 0}, {0.5f, 1, -0.5f}, {1, 1.5f, -1}, {1.5f, 1, -1.5f}, {2, 0, -2}}}},
      // Diagonal in height: the normal leans back from the climb, (-0.8, 0.6, 0).
      {{0, 0, 0}, {3, 4, 0}, {{{0, 0, 0}, {-0.05f, 1.6f, 0}, {0.3f, 2.9f, 0}, {1.45f, 3.6f, 0}, {3, 4, 0}}}},
      // Vertical: a straight line.
      {{1, 5, 1}, {1, 1, 1}, {{{1, 5, 1}, {1, 4, 1}, {1, 3, 1}, {1, 2, 1}, {1, 1, 1}}}},
  };
  // The points lie at quarters of the way, lifted along the normal by 1, 1.5 and 1 for a height of
  // 1.5. For the climb to (3, 4, 0), the first quarter is (0.75, 1) + 1 * (-0.8, 0.6) = (-0.05,
  // 1.6) and the middle is (1.5, 2) + 1.5 * (-0.8, 0.6) = (0.3, 2.9).
  for (const auto& c : cases) {
    const auto points = pickup->GetPath(c.from, c.to);
    for (std::size_t i = 0; i < points.size(); ++i) ExpectNear(points[i], c.points[i]);
  }
}

TEST_F(Pickups, ADropFliesInWorldSpaceToAScatteredPointAndEndsOnce) {
  engine::PhysicsWorld::Of(world()).SetGravity({0, 0, 0});  // so the landing point stays put
  auto* parent = GameObject::Create("Spawner");
  parent->GetTransform().SetPosition({10, 0, 0});
  // A moved and turned parent makes local and world coordinates differ, so a path applied as local
  // positions would miss the target.
  parent->GetTransform().SetEulerAngles({0, 90, 0});
  pickup->GetTransform().SetParent(&parent->GetTransform(), true);
  // Equal bounds fix the scatter at exactly 1 unit while its direction stays open, which is why
  // only the horizontal distance to the target is checked further down.
  pickup->_distance = {1, 1};

  const Vector3 target{10, 0, 5};
  Throw({10, 0, 0}, target);
  EXPECT_TRUE(pickup->IsDropping());
  EXPECT_TRUE(ModelCollider()->Enabled());
  EXPECT_FALSE(ground->Enabled());
  world().StepFrames(8);
  EXPECT_GT(pickup->GetTransform().Position().y, 0.5f);  // up in the arc
  EXPECT_EQ(dropped, 0);

  StepUntil([&] { return dropped > 0; });
  world().Step();
  EXPECT_EQ(dropped, 1);
  EXPECT_FALSE(pickup->IsDropping());
  // Landing swaps the colliders' roles and hands the body to physics: the ground collider comes on
  // and the body stops being kinematic.
  EXPECT_TRUE(ground->Enabled());
  EXPECT_FALSE(body->IsKinematic());
  const Vector3 landed = pickup->GetTransform().Position();
  EXPECT_NEAR(landed.y, 0.2f, 1e-3f);
  EXPECT_NEAR(glm::length(Vector3(landed.x - target.x, 0, landed.z - target.z)), 1.0f, 1e-3f);
  // More frames after the landing would reveal an end that is reported twice.
  world().StepFrames(20);
  EXPECT_EQ(dropped, 1);
}

TEST_F(Pickups, OnlyACollisionOnTheMaskWhileDroppingEndsTheDrop) {
  const struct {
    int layer;
    bool ends;
  } cases[] = {{kPickupLayer, true}, {0, false}};
  // The layer in the collision mask ends the drop early; with layer 0 the pickup flies on and
  // lands by itself. In both cases the drop is reported exactly once.
  for (const auto& c : cases) {
    Throw({0, 0, 0}, {4, 0, 0});
    world().StepFrames(3);
    engine::Collision collision;
    collision.layer = c.layer;
    LifecycleAccess::OnCollisionEnter(*pickup, collision);
    EXPECT_EQ(!pickup->IsDropping(), c.ends) << c.layer;
    StepUntil([&] { return !pickup->IsDropping(); });
    LifecycleAccess::OnCollisionEnter(*pickup, collision);  // lying: ignored
    EXPECT_EQ(dropped, 1) << c.layer;
    dropped = 0;
    // Landing made the body dynamic, so it is made kinematic again for the next throw.
    body->SetIsKinematic(true);
  }
}

TEST_F(Pickups, ATouchInTheAirFollowsAfterLandingWithoutAskingAgain) {
  Collector& player = MakeCollector("PlayerMoney", {0, 0, 0}, true);
  Collector& other = MakeCollector("OtherMoney", {6, 0, 0});
  Throw({0, 0, 0}, {4, 0, 0});
  world().StepFrames(2);  // the first physics step finds the receiver's trigger at the start
  EXPECT_EQ(player.requests, 1);
  // The receiver is remembered from the touch on, while the pickup is still in the air.
  ASSERT_EQ(pickup->Receiver(), player.container);

  StepUntil([&] { return dropped > 0 || collected > 0; });
  EXPECT_EQ(dropped, 1);
  EXPECT_EQ(collected, 0);  // it landed first
  // The pickup already holds a reservation with the first receiver, so this touch must not lead to
  // a request; other.requests stays 0 below.
  Touch(other);  // a second receiver is ignored
  StepUntil([&] { return collected > 0; });
  EXPECT_EQ(collected, 1);
  EXPECT_EQ(Money(player), 5);
  EXPECT_EQ(player.requests, 1);
  EXPECT_EQ(other.requests, 0);
  // The reservation was used up by the delivery, not left behind.
  EXPECT_TRUE(player.container->ReceivingRequests().empty());
  EXPECT_EQ(releases, 1);
}

TEST_F(Pickups, AReceiverWithinReachGetsTheRewardInTheFrameOfTheTouch) {
  const struct {
    float distance;
    bool sameFrame;
  } cases[] = {{0.5f, true}, {2.5f, false}};
  for (const auto& c : cases) {
    // The previous case ended in a release that deactivated the pickup, so it has to be switched
    // on again.
    pickup->GetGameObject().SetActive(true);
    Land({0, 0, 0});
    // The distance makes the id unique, so each case has a container of its own and expects 5, not
    // a running total.
    Collector& player = MakeCollector("Money" + std::to_string(c.distance), {c.distance, 0, 0});
    Touch(player);
    // Checked right after the touch, before any step: at 0.5 units the reward is handed over
    // inside the callback, at 2.5 the pickup has to travel first.
    EXPECT_EQ(collected == 1, c.sameFrame) << c.distance;
    // The model's collider goes off with the touch, even when the pickup still has a way to go.
    EXPECT_FALSE(ModelCollider()->Enabled());
    StepUntil([&] { return collected > 0; });
    EXPECT_EQ(Money(player), 5) << c.distance;
    collected = 0;
  }
}

TEST_F(Pickups, AReusedPickupStartsCleanAndIsReleasedOncePerUse) {
  Collector& player = MakeCollector("PlayerMoney", {1, 0, 0});
  Land({0, 0, 0});
  Touch(player);
  StepUntil([&] { return collected > 0; });
  EXPECT_EQ(releases, 1);  // its own release and the pool's deactivation
  EXPECT_FALSE(pickup->GetGameObject().ActiveSelf());
  EXPECT_TRUE(pickup->RequestId().empty());
  EXPECT_EQ(pickup->Receiver(), nullptr);
  EXPECT_TRUE(body->IsKinematic());
  EXPECT_FALSE(ground->Enabled());
  EXPECT_FALSE(ModelCollider()->Enabled());

  pickup->GetGameObject().SetActive(true);  // taken from the pool again
  Land({5, 0, 5});
  // Moves the same container to within one unit of the new landing point; its total then grows
  // from 5 to 10.
  player.container->GetTransform().SetPosition({5, 0, 4});
  Touch(player);
  StepUntil([&] { return collected > 1; });
  EXPECT_EQ(Money(player), 10);
  EXPECT_EQ(releases, 2);
}

TEST_F(Pickups, AReleaseAfterAcceptanceGivesTheReservationBack) {
  Collector& player = MakeCollector("PlayerMoney", {0, 0, 0}, true);
  Throw({0, 0, 0}, {4, 0, 0});
  world().StepFrames(2);
  // Must hold first, otherwise the empty list after the deactivation would prove nothing.
  ASSERT_EQ(player.container->ReceivingRequests().size(), 1u);
  pickup->GetGameObject().SetActive(false);  // e.g. its level goes away mid-drop
  EXPECT_TRUE(player.container->ReceivingRequests().empty());
  EXPECT_EQ(releases, 1);
  // Gives a drop that survived the deactivation time to deliver, so the zeros below show that it
  // really stopped.
  world().StepFrames(30);
  EXPECT_EQ(collected, 0);
  EXPECT_EQ(Money(player), 0);
}

TEST_F(Pickups, AReceiverWithoutAnAnchorCountsAsARefusal) {
  Collector& blind = MakeCollector("BlindMoney", {1, 0, 0}, false, false);
  Collector& player = MakeCollector("PlayerMoney", {1, 0, 0});
  Land({0, 0, 0});
  Touch(blind);
  // The request is made before the missing anchor is noticed, so the reservation has to be
  // cancelled again. Clearing the receiver as well is what lets the next touch be accepted.
  EXPECT_EQ(blind.requests, 1);
  EXPECT_TRUE(blind.container->ReceivingRequests().empty());
  EXPECT_EQ(pickup->Receiver(), nullptr);
  Touch(player);  // still lying, so another receiver may have it
  StepUntil([&] { return collected > 0; });
  EXPECT_EQ(Money(player), 5);
  EXPECT_EQ(Money(blind), 0);
}

TEST_F(Pickups, AnAnchorDestroyedDuringTheFollowCancelsAndReleases) {
  Collector& player = MakeCollector("PlayerMoney", {4, 0, 0});
  Land({0, 0, 0});
  Touch(player);
  world().StepFrames(2);
  // At 4 units the pickup is still on its way after two frames, so the anchor disappears in
  // mid-follow.
  ASSERT_EQ(player.container->ReceivingRequests().size(), 1u);
  // Only the anchor goes; the container lives on and must get its reservation back.
  GameObject::Destroy(&player.anchor->GetGameObject());
  world().StepFrames(2);
  EXPECT_TRUE(player.container->ReceivingRequests().empty());
  EXPECT_EQ(releases, 1);
  EXPECT_EQ(collected, 0);
  EXPECT_EQ(Money(player), 0);
}

TEST_F(Pickups, DestroyDelayedShrinksItAwayUnlessDisabledFirst) {
  pickup->_disableTime = 0.5f;
  Land({0, 0, 0});
  pickup->StartRoutine(pickup->DestroyDelayed());
  // The wait of 0.5 s is over but the shrinking is not, so there is no release yet.
  world().StepSeconds(0.6);
  EXPECT_EQ(releases, 0);
  EXPECT_LT(pickup->GetTransform().LocalScale().x, 1.0f);
  world().StepSeconds(0.3);
  EXPECT_EQ(releases, 1);
  // The scale is restored on release, or a reused pickup would come back shrunken.
  ExpectNear(pickup->GetTransform().LocalScale(), {1, 1, 1});

  pickup->GetGameObject().SetActive(true);
  Land({0, 0, 0});
  engine::Task<void> pending = pickup->DestroyDelayed();
  pending.Forget();
  // This release is the second one. The pending wait belongs to the ended use and must not release
  // the pickup again after it is switched back on.
  pickup->GetGameObject().SetActive(false);
  pickup->GetGameObject().SetActive(true);  // back in use before the wait would end
  // Runs well past the 0.5 s wait, so a leftover routine would have had time to deactivate the
  // pickup.
  world().StepSeconds(1.0);
  EXPECT_EQ(releases, 2);  // only the deactivation's
  EXPECT_TRUE(pickup->GetGameObject().ActiveSelf());
}

}  // namespace
