// Physics: trigger and collision notices against the physics step, exact shape
// tests, the broad phase, ray casts, falling bodies, and colliders in data files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/World.h"
#include "engine/serialization/DataFiles.h"
#include "engine/serialization/EngineTypes.h"

using namespace engine;

namespace {

// Builds small worlds of colliders and bodies, runs physics steps, and compares contact notices,
// resting places, speeds, overlaps and ray hits with worked-out values or a brute-force scan.
// Recorder and Clock report through Trace, which appends to the vector g_trace points at. The
// fixture points it at its own trace; tests that loop over several worlds redirect it to a local
// vector and set it back before that vector dies. GameObject::Create names no world, so a test
// with its own World constructs it before the objects that world is to step.
std::vector<std::string>* g_trace = nullptr;

// Drops the line when no vector is set, so notices sent outside a test's SetUp and TearDown are
// harmless.
void Trace(const std::string& s) {
  if (g_trace) g_trace->push_back(s);
}

// Writes every contact notice its object receives.
class Recorder : public Component {
 public:
  // Keeps the whole Collision, because the trace line holds only names and some tests check layer,
  // point and normal.
  std::vector<Collision> collisions;

 protected:
  // The receiver comes first and the other object in parentheses, so one contact between two
  // Recorders gives two mirrored lines.
  void OnTriggerEnter(Collider& other) override { Trace(GetGameObject().Name() + ".enter(" + other.GetGameObject().Name() + ")"); }
  void OnTriggerExit(Collider& other) override { Trace(GetGameObject().Name() + ".exit(" + other.GetGameObject().Name() + ")"); }
  void OnCollisionEnter(const Collision& c) override {
    collisions.push_back(c);
    Trace(GetGameObject().Name() + ".hit(" + c.collider->GetGameObject().Name() + ")");
  }
};

// Its "fixed" line marks each physics step in the trace, which lets a test see that notices come
// after FixedUpdate of the same step.
class Clock : public Component {
 protected:
  void FixedUpdate() override { Trace("fixed"); }
};

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override { g_trace = &trace; }
  void TearDown() override { g_trace = nullptr; }

  // Every object made here carries a Recorder and so writes its notices; objects made with
  // GameObject::Create directly stay silent. The position is in world space, also under a parent.
  GameObject* Make(const std::string& name, const Vector3& position, Transform* parent = nullptr) {
    GameObject* o = GameObject::Create(name, parent);
    o->GetTransform().SetPosition(position);
    o->AddComponent<Recorder>();
    return o;
  }
  // The size is the full edge length: {2, 2, 2} at the origin reaches from -1 to 1 on each axis.
  BoxCollider* Box(GameObject* o, const Vector3& size, bool trigger = false) {
    auto* c = o->AddComponent<BoxCollider>();
    c->SetSize(size);
    c->SetIsTrigger(trigger);
    return c;
  }
  SphereCollider* Sphere(GameObject* o, float radius, bool trigger = false) {
    auto* c = o->AddComponent<SphereCollider>();
    c->SetRadius(radius);
    c->SetIsTrigger(trigger);
    return c;
  }
  // A kinematic body ignores forces and moves only when told to, yet still lets its colliders take
  // part in trigger notices.
  Rigidbody* Body(GameObject* o, bool kinematic) {
    auto* b = o->AddComponent<Rigidbody>();
    b->SetIsKinematic(kinematic);
    return b;
  }
  // Steps frame by frame until a physics step has run, then to the end of that frame.
  void StepPhysics() {
    // fixedTime changes only when a physics step runs, so an unchanged value means the frame had
    // none.
    double before = Time::State().fixedTime;
    // The limit of ten frames keeps the loop finite if no step comes. Only the fixture's world is
    // stepped, so tests with a local World step that one themselves.
    for (int i = 0; i < 10 && Time::State().fixedTime == before; ++i) world.Step();
  }
  std::vector<std::string> Since(std::size_t mark) const {
    return std::vector<std::string>(trace.begin() + static_cast<long>(mark), trace.end());
  }

  // Declared before world and therefore destroyed after it.
  std::vector<std::string> trace;
  World world;
};

// ---------------------------------------------------------------- notices

TEST_F(PhysicsTest, TriggerEnterAndExitComeAfterTheStepThatSeesTheChange) {
  GameObject::Create("clock")->AddComponent<Clock>();
  GameObject* zone = Make("zone", {0, 0, 0});
  Box(zone, {2, 2, 2}, true);
  GameObject* mover = Make("mover", {5, 0, 0});
  Sphere(mover, 0.5f);
  Body(mover, true);
  // Lets steps run while the two are still apart; the clear then removes their "fixed" lines.
  world.StepFrames(4);
  trace.clear();

  mover->GetTransform().SetPosition({1.2f, 0, 0});  // overlaps from now on
  // Moving the transform sends nothing by itself; the overlap is noticed in the next physics step.
  EXPECT_TRUE(trace.empty());
  StepPhysics();
  // The zone was made first and is told first, then the mover with the roles swapped.
  EXPECT_EQ(trace, (std::vector<std::string>{"fixed", "zone.enter(mover)", "mover.enter(zone)"}));

  trace.clear();
  world.StepFrames(6);  // staying inside sends nothing more
  for (auto& line : trace) EXPECT_EQ(line, "fixed");

  trace.clear();
  // The ball now begins at 1.6 - 0.5 = 1.1, past the box face at 1.
  mover->GetTransform().SetPosition({1.6f, 0, 0});  // just clear of the box
  StepPhysics();
  EXPECT_EQ(trace, (std::vector<std::string>{"fixed", "zone.exit(mover)", "mover.exit(zone)"}));
}

// Several pairs that begin in one step are noticed by the pair's instance ids, lower
// first, wherever they lie; two triggers on bodies make one pair, not two. Checked with
// fewer triggers than bodies and, once far triggers are added, with more.
TEST_F(PhysicsTest, NoticesOfOneStepComeInTheOrderOfThePairsInstanceIds) {
  GameObject* zone = Make("zone", {0, 0, 0});
  // Spans x from -4 to 4, room for all three movers at 3, 0 and -3.
  Box(zone, {8, 2, 2}, true);
  std::vector<GameObject*> movers;
  for (const char* name : {"a", "b", "c"}) {
    GameObject* m = Make(name, {0, 10, 0});
    Sphere(m, 0.4f);
    Body(m, true);
    movers.push_back(m);
  }
  // Both are triggers and both have bodies, so the pair could be found from either side; the
  // expected list allows it only once.
  GameObject* t1 = Make("t1", {20, 0, 0});
  Sphere(t1, 0.5f, true);
  Body(t1, true);
  GameObject* t2 = Make("t2", {20, 10, 0});
  Sphere(t2, 0.5f, true);
  Body(t2, true);
  world.StepFrames(4);
  trace.clear();

  // Placed against their creation order.
  for (std::size_t i = 0; i < movers.size(); ++i) movers[i]->GetTransform().SetPosition({3.0f - 3.0f * static_cast<float>(i), 0, 0});
  // The centres are 0.5 apart, less than the two radii together, so t1 and t2 overlap.
  t2->GetTransform().SetPosition({20.5f, 0, 0});
  StepPhysics();
  EXPECT_EQ(trace, (std::vector<std::string>{"zone.enter(a)", "a.enter(zone)", "zone.enter(b)", "b.enter(zone)", "zone.enter(c)",
                                             "c.enter(zone)", "t1.enter(t2)", "t2.enter(t1)"}));
  // Kept so that the second entry, with more triggers in the world, can be compared line by line
  // with the first.
  const std::vector<std::string> enters = trace;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    trace.clear();
    // Lifting by 10 takes the movers out of the zone, and lifting t1 parts it from t2, so all four
    // pairs end in one step.
    for (GameObject* m : movers) m->GetTransform().Translate({0, 10, 0});
    t1->GetTransform().Translate({0, 10, 0});
    StepPhysics();
    EXPECT_EQ(trace, (std::vector<std::string>{"zone.exit(a)", "a.exit(zone)", "zone.exit(b)", "b.exit(zone)", "zone.exit(c)",
                                               "c.exit(zone)", "t1.exit(t2)", "t2.exit(t1)"}));
    // The second round needs only its exits; the entries before them were already compared.
    if (round == 1) break;
    // Raises the triggers from three to nine against five bodies. The boxes stand from x = 100 on,
    // touch nothing and so add no notices.
    for (int i = 0; i < 6; ++i) Box(Make("far", {100.0f + 5.0f * static_cast<float>(i), 0, 0}), {1, 1, 1}, true);
    trace.clear();
    for (GameObject* m : movers) m->GetTransform().Translate({0, -10, 0});
    t1->GetTransform().Translate({0, -10, 0});
    StepPhysics();
    EXPECT_EQ(trace, enters);
  }
}

// A body nested under a moved body moves with it in the same step: its colliders' notices
// come in the step of the move, whichever side looks the pair up.
TEST_F(PhysicsTest, ABodyNestedUnderAMovedBodyMeetsWhatItReachesInThatStep) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // Puts the second round 50 along z, clear of the first round's objects, which stay in the
    // world.
    const float lane = 50.0f * static_cast<float>(round);
    if (round == 1)  // more triggers than bodies: the zone side looks the pair up
      for (int i = 0; i < 3; ++i) Box(Make("far", {-100.0f - 5.0f * static_cast<float>(i), 0, 0}), {1, 1, 1}, true);
    // Its near face is at x = 4.5.
    GameObject* zone = Make("zone", {5, 0, lane});
    Box(zone, {1, 1, 1}, true);
    GameObject* carrier = Make("carrier", {0, 0, lane});
    // The carrier has a body but no collider, so only the blade can touch the zone.
    Rigidbody* carrierBody = Body(carrier, true);
    GameObject* blade = Make("blade", {0, 0, lane}, &carrier->GetTransform());
    Box(blade, {1, 1, 1});
    // With a body of its own the blade takes its contacts itself, and the carrier's Recorder hears
    // nothing.
    Body(blade, true);
    world.StepFrames(4);
    trace.clear();

    // Carries the blade along to x = 4.2, where its front face at 4.7 is 0.2 inside the zone. The
    // blade's own body is never told to move.
    carrierBody->MovePosition({4.2f, 0, lane});
    StepPhysics();
    EXPECT_EQ(trace, (std::vector<std::string>{"zone.enter(blade)", "blade.enter(zone)"}));
    trace.clear();
    carrierBody->MovePosition({0, 0, lane});
    StepPhysics();
    EXPECT_EQ(trace, (std::vector<std::string>{"zone.exit(blade)", "blade.exit(zone)"}));
  }
}

// First overlaps two colliders with no body between them, then hangs one under a body and expects
// the notices to start.
TEST_F(PhysicsTest, TriggerNoticesNeedARigidBodyOnTheObjectOrAParent) {
  GameObject* zone = Make("zone", {0, 0, 0});
  Box(zone, {2, 2, 2}, true);
  GameObject* mover = Make("mover", {0.5f, 0, 0});
  Sphere(mover, 0.5f);
  world.StepFrames(6);
  EXPECT_TRUE(trace.empty());

  GameObject* carrier = Make("carrier", {10, 0, 0});
  Body(carrier, true);
  // The carrier stands at x = 10, so the overlap lasts only because SetParent keeps the mover's
  // world position.
  mover->GetTransform().SetParent(&carrier->GetTransform());
  StepPhysics();
  // The body's object hears its child collider's contacts too.
  EXPECT_EQ(trace, (std::vector<std::string>{"zone.enter(mover)", "mover.enter(zone)", "carrier.enter(zone)"}));
}

// Switches the mover off in three ways: its object, its collider, and by destroying it. Each
// removes the contact silently, and the first two give a fresh enter on return.
TEST_F(PhysicsTest, DeactivatedOrDestroyedCollidersLeaveWithoutExitAndReenterWhenBack) {
  GameObject* zone = Make("zone", {0, 0, 0});
  Box(zone, {2, 2, 2}, true);
  GameObject* mover = Make("mover", {0, 0, 0});
  Sphere(mover, 0.5f);
  Body(mover, true);
  StepPhysics();
  EXPECT_EQ(trace, (std::vector<std::string>{"zone.enter(mover)", "mover.enter(zone)"}));
  PhysicsWorld& physics = *PhysicsWorld::Find(world);
  // One pair counts once, although it sent two notices.
  EXPECT_EQ(physics.TriggerContactCount(), 1u);

  trace.clear();
  mover->SetActive(false);
  // The count falls at once, before any step runs, so no later step finds a lost contact to
  // report.
  EXPECT_EQ(physics.TriggerContactCount(), 0u);
  world.StepFrames(6);
  EXPECT_TRUE(trace.empty());

  mover->SetActive(true);
  StepPhysics();
  EXPECT_EQ(trace, (std::vector<std::string>{"zone.enter(mover)", "mover.enter(zone)"}));

  trace.clear();
  // The trace is not cleared again before the comparison below, so an exit sent while the collider
  // is off would show up there.
  mover->GetComponent<SphereCollider>()->SetEnabled(false);
  world.StepFrames(6);
  mover->GetComponent<SphereCollider>()->SetEnabled(true);
  StepPhysics();
  EXPECT_EQ(trace, (std::vector<std::string>{"zone.enter(mover)", "mover.enter(zone)"}));

  trace.clear();
  Object::Destroy(mover);
  world.StepFrames(6);
  EXPECT_TRUE(trace.empty());
  // Only the zone's collider is left.
  EXPECT_EQ(physics.ColliderCount(), 1u);
}

// Unlike switching a collider off, this leaves both shapes overlapping but no body in the pair, so
// the next step ends the contact with a normal exit.
TEST_F(PhysicsTest, RemovingTheRigidBodyEndsTheContactWithAnExit) {
  GameObject* zone = Make("zone", {0, 0, 0});
  Box(zone, {2, 2, 2}, true);
  GameObject* mover = Make("mover", {0, 0, 0});
  Sphere(mover, 0.5f);
  Rigidbody* body = Body(mover, true);
  StepPhysics();
  trace.clear();
  // The body has to be gone before the step that follows, hence the immediate form.
  Object::DestroyImmediate(body);
  StepPhysics();
  EXPECT_EQ(trace, (std::vector<std::string>{"zone.exit(mover)", "mover.exit(zone)"}));
}

TEST_F(PhysicsTest, AFallingBodyHitsTheGroundColliderOnceAndRestsOnIt) {
  // The box is 1 high, so its top lies at y = 0.
  GameObject* ground = Make("ground", {0, -0.5f, 0});
  ground->SetLayer(5);
  Box(ground, {20, 1, 20});
  GameObject* ball = Make("ball", {0, 3, 0});
  ball->SetLayer(2);
  Sphere(ball, 0.5f);
  Rigidbody* body = Body(ball, false);
  // Covers the 2.5 m drop and a long rest after it, during which no second hit may be sent.
  world.StepSeconds(2);

  EXPECT_EQ(trace, (std::vector<std::string>{"ground.hit(ball)", "ball.hit(ground)"}));
  Recorder* seen = ball->GetComponent<Recorder>();
  ASSERT_EQ(seen->collisions.size(), 1u);
  // Each side gets the other object's layer: the ball sees 5, the ground sees 2.
  EXPECT_EQ(seen->collisions[0].layer, 5);
  EXPECT_NEAR(seen->collisions[0].point.y, 0.0f, 0.02f);
  // The normal points from the other collider toward the receiver, here up from the ground to the
  // ball.
  EXPECT_NEAR(seen->collisions[0].normal.y, 1.0f, 1e-3f);
  EXPECT_EQ(ground->GetComponent<Recorder>()->collisions[0].layer, 2);

  EXPECT_NEAR(body->Position().y, 0.5f, 1e-3f);
  // Compared exactly: a resting body is fully still, with no small leftover speed.
  EXPECT_EQ(body->Velocity(), Vector3(0.0f));
  EXPECT_TRUE(body->IsGrounded());
}

// The plane lies at y = 0, so a ball of radius 0.25 rests at 0.25. The stand's top is at 1 and
// gives 1.25. A trigger stand holds nothing and the ball ends on the plane.
TEST_F(PhysicsTest, ABodyRestsOnTheGroundPlaneOrOnASolidColliderBelowIt) {
  struct Case {
    const char* name;
    bool withStand;
    bool standIsTrigger;
    float restY;
  };
  for (const Case& c : {Case{"plane", false, false, 0.25f}, Case{"stand", true, false, 1.25f},
                        Case{"trigger stand", true, true, 0.25f}}) {
    // A new World for each case, made before the objects, so that nothing is left over from the
    // case before.
    World w;
    GameObject* stand = nullptr;
    if (c.withStand) {
      stand = GameObject::Create("stand");
      stand->GetTransform().SetPosition({0, 0.5f, 0});
      Box(stand, {1, 1, 1}, c.standIsTrigger);
    }
    GameObject* ball = GameObject::Create("ball");
    ball->GetTransform().SetPosition({0.2f, 4, 0});
    Sphere(ball, 0.25f);
    Rigidbody* body = Body(ball, false);
    w.StepSeconds(0.5);
    // For the solid stand this asks for more than 1.75 after half a second, from a start at 4.
    EXPECT_GT(body->Position().y, c.restY + 0.5f) << c.name;  // still falling
    EXPECT_LT(body->Velocity().y, -3.0f) << c.name;
    w.StepSeconds(2);
    EXPECT_NEAR(body->Position().y, c.restY, 1e-3f) << c.name;
    // The ball starts 0.2 off the stand's centre and must come down without drifting sideways.
    EXPECT_NEAR(body->Position().x, 0.2f, 1e-5f) << c.name;
    EXPECT_EQ(body->Velocity(), Vector3(0.0f)) << c.name;
  }
}

// Separates what acts at once (VelocityChange) from what waits for the physics step (Force and
// MovePosition).
TEST_F(PhysicsTest, ForcesAndMovesApplyInThePhysicsStep) {
  GameObject* o = GameObject::Create("o");
  o->GetTransform().SetPosition({0, 10, 0});
  Rigidbody* body = Body(o, false);
  // Without gravity the speed comes from the forces alone.
  body->SetUseGravity(false);
  body->AddForce({3, 0, 0}, ForceMode::VelocityChange);
  EXPECT_EQ(body->Velocity(), Vector3(3, 0, 0));  // at once
  body->AddForce({0, 0, 100}, ForceMode::Force);  // 2 m/s after one 0.02 s step of a 1 kg body
  EXPECT_EQ(body->Velocity(), Vector3(3, 0, 0));
  StepPhysics();
  EXPECT_NEAR(body->Velocity().z, 2.0f, 1e-5f);
  // One step at 3 m/s covers 3 * 0.02 = 0.06, so the figures hold only if exactly one step has
  // run.
  EXPECT_NEAR(body->Position().x, 0.06f, 1e-5f);

  Rigidbody* kinematic = Body(GameObject::Create("k"), true);
  // A kinematic body does not take up speed from a force.
  kinematic->AddForce({1, 0, 0}, ForceMode::VelocityChange);
  EXPECT_EQ(kinematic->Velocity(), Vector3(0.0f));
  // Only stores the target; the position stays at the origin until the step.
  kinematic->MovePosition({4, 5, 6});
  EXPECT_EQ(kinematic->Position(), Vector3(0.0f));
  StepPhysics();
  EXPECT_EQ(kinematic->Position(), Vector3(4, 5, 6));
}

// Sets the body's sideways speed in every physics step, as a ridden machine does.
class Driver : public Component {
 public:
  Vector3 speed{0.0f};

 protected:
  void FixedUpdate() override {
    auto* body = GetGameObject().GetComponent<Rigidbody>();
    // Keeps the vertical speed, so gravity and the ground still act. The sideways speed is renewed
    // each step, which undoes any stop the wall gave it in the step before.
    Vector3 v = body->Velocity();
    body->SetVelocity({speed.x, v.y, speed.z});
  }
};

TEST_F(PhysicsTest, ABodyDrivenIntoAWallStopsAgainstItAndHitsItOnce) {
  // The wall's face is at x = 2.5; every shape is 1 wide.
  struct Case {
    const char* name;
    int shape;     // 0 box, 1 sphere, 2 capsule
    bool driven;   // pushed every step on the ground, else launched once in the air
  };
  for (const Case& c : {Case{"box", 0, false}, Case{"sphere", 1, false}, Case{"capsule", 2, false},
                        Case{"driven box", 0, true}, Case{"driven capsule", 2, true}}) {
    SCOPED_TRACE(c.name);
    World w;
    std::vector<std::string> lines;
    // Sends this case's notices to its own list, so the comparison at the end sees one case only.
    g_trace = &lines;
    GameObject* wall = Make("wall", {3, 1, 0});
    Box(wall, {1, 4, 10});
    // Driven bodies start at y = 1, half their height of 2, and so already stand on the ground.
    GameObject* mover = Make("mover", {-2, c.driven ? 1.0f : 2.0f, 0});
    if (c.shape == 0) Box(mover, {1, 2, 1});
    if (c.shape == 1) Sphere(mover, 0.5f);
    if (c.shape == 2) mover->AddComponent<CapsuleCollider>();  // radius 0.5, height 2
    Rigidbody* body = Body(mover, false);
    if (c.driven) {
      mover->AddComponent<Driver>()->speed = {6, 0, 0};
    } else {
      body->SetUseGravity(false);
      // Sliding along z covers 1.5 in three seconds, well within the wall's reach of 5 to each
      // side.
      body->SetVelocity({6, 0, 0.5f});
    }
    w.StepSeconds(3);
    // The wall's face at 2.5 less half the mover's width gives 2.
    EXPECT_NEAR(body->Position().x, 2.0f, 2e-3f);
    if (!c.driven) {
      EXPECT_NEAR(body->Velocity().x, 0.0f, 1e-4f) << "the motion into the wall is gone";
      EXPECT_NEAR(body->Velocity().z, 0.5f, 1e-4f) << "the motion along it stays";
    } else {
      EXPECT_NEAR(body->Position().y, 1.0f, 1e-3f) << "it stays on the ground";
    }
    // One hit for each side, even for the driven bodies that press against the wall in every step.
    EXPECT_EQ(lines, (std::vector<std::string>{"wall.hit(mover)", "mover.hit(wall)"}));
    Recorder* seen = mover->GetComponent<Recorder>();
    ASSERT_EQ(seen->collisions.size(), 1u);
    EXPECT_NEAR(seen->collisions[0].normal.x, -1.0f, 1e-3f);
    // lines dies at the end of this pass, so the pointer must leave it first.
    g_trace = &trace;
  }
}

TEST_F(PhysicsTest, TwoBoxesThatMeetEndTouchingAndShareTheirMomentum) {
  struct Case {
    // The shared speed is (massA * speedA + massB * speedB) / (massA + massB): (4 - 4) / 2 = 0, (4
    // + 0) / 4 = 1 and (10 + 2) / 4 = 3.
    float massA, massB, speedA, speedB, after;
  };
  for (const Case& c : {Case{1, 1, 4, -4, 0}, Case{1, 3, 4, 0, 1}, Case{2, 2, 5, 1, 3}}) {
    SCOPED_TRACE(c.massB);
    World w;
    std::vector<std::string> lines;
    g_trace = &lines;
    GameObject* a = Make("a", {-3, 2, 0});
    // Shifted 0.3 along z, so the faces meet off centre but still overlap.
    GameObject* b = Make("b", {3, 2, 0.3f});
    Box(a, {1, 1, 1});
    Box(b, {1, 1, 1});
    Rigidbody* ba = Body(a, false);
    Rigidbody* bb = Body(b, false);
    for (auto [body, mass, speed] : {std::tuple{ba, c.massA, c.speedA}, std::tuple{bb, c.massB, c.speedB}}) {
      body->SetUseGravity(false);
      body->SetMass(mass);
      body->SetVelocity({speed, 0, 0});
    }
    // The faces start 5 apart and close at 8, 4 and 4 m/s, which takes 0.625 or 1.25 seconds.
    w.StepSeconds(2);  // they meet within the first second
    float gap = bb->Position().x - ba->Position().x;
    EXPECT_GE(gap, 1.0f - 2e-3f) << "no overlap";
    // Both end at the same speed, so they neither bounce apart nor press into each other.
    EXPECT_NEAR(ba->Velocity().x, c.after, 1e-3f);
    EXPECT_NEAR(bb->Velocity().x, c.after, 1e-3f);
    EXPECT_EQ(lines, (std::vector<std::string>{"a.hit(b)", "b.hit(a)"}));
    g_trace = &trace;
  }
}

// ---------------------------------------------------------------- shapes

TEST_F(PhysicsTest, ShapeOverlapIsExactAtTheBoundary) {
  // Each case places the second shape at the touching distance along a direction,
  // then a hair inside (overlap) and a hair outside (none).
  struct Case {
    const char* name;
    // Applied to a box of size 2, so an unscaled face lies 1 from the centre.
    Vector3 boxEuler, boxScale;
    Vector3 direction;  // from the box centre, world space
    float touching;     // centre distance at which the sphere of radius 0.5 touches
  };
  const float root2 = std::sqrt(2.0f);
  // The distance is the box's reach along the direction plus the radius. A face gives 1 + 0.5.
  // Turned by 90 degrees, the axis scaled by 2 lies along z and gives 2 + 0.5.
  const Case cases[] = {
      {"face", {0, 0, 0}, {1, 1, 1}, {1, 0, 0}, 1.5f},
      {"rotated face", {0, 30, 0}, {1, 1, 1}, math::Euler(0, 30, 0) * Vector3(1, 0, 0), 1.5f},
      {"rotated edge", {0, 45, 0}, {1, 1, 1}, {1, 0, 0}, 0.5f + root2},
      {"scaled face", {0, 90, 0}, {2, 1, 1}, {0, 0, -1}, 2.5f},
      {"corner", {0, 0, 0}, {1, 1, 1}, math::Normalize(Vector3(1, 1, 1)), 0.5f + std::sqrt(3.0f)},
  };
  for (const Case& c : cases) {
    for (float offset : {-2e-3f, 2e-3f}) {
      World w;
      GameObject* box = GameObject::Create("box");
      box->GetTransform().SetLocalEulerAngles(c.boxEuler);
      box->GetTransform().SetLocalScale(c.boxScale);
      auto* b = Box(box, {2, 2, 2});
      GameObject* ball = GameObject::Create("ball");
      // The box stays at the origin, so this is the ball's centre.
      ball->GetTransform().SetPosition(c.direction * (c.touching + offset));
      auto* s = Sphere(ball, 0.5f);
      // No step runs before this: the world shapes follow the transforms directly.
      EXPECT_EQ(physics::Overlap(b->GetWorldShape(), s->GetWorldShape()), offset < 0) << c.name << " " << offset;
    }
  }

  // Capsules against each kind, through the same boundary rule.
  using physics::WorldShape;
  // The two points are the centres of the round ends, so this capsule reaches up to y = 1.5 and
  // touches a ball of radius 0.5 at y = 2.
  WorldShape capsule = WorldShape::Capsule({0, -1, 0}, {0, 1, 0}, 0.5f);
  // WorldShape::Box takes half sizes, unlike the collider's SetSize, so this box is 2 wide.
  WorldShape tilted = WorldShape::Box({0, 0, 0}, math::Euler(0, 0, 45), Vector3(1));
  for (float offset : {-2e-3f, 2e-3f}) {
    bool in = offset < 0;
    EXPECT_EQ(physics::Overlap(capsule, WorldShape::Sphere({0, 2.0f + offset, 0}, 0.5f)), in);
    // Two crossed capsules touch when their axes are 0.5 + 0.5 = 1 apart.
    EXPECT_EQ(physics::Overlap(capsule, WorldShape::Capsule({1.0f + offset, 0, -3}, {1.0f + offset, 0, 3}, 0.5f)), in);
    // The tilted box's corner points along x at sqrt 2: the capsule's side touches it.
    WorldShape side = WorldShape::Capsule({std::sqrt(2.0f) + 0.5f + offset, -2, 0}, {std::sqrt(2.0f) + 0.5f + offset, 2, 0}, 0.5f);
    EXPECT_EQ(physics::Overlap(side, tilted), in);
    // Here the round end, not the side, meets the corner that points up.
    WorldShape end = WorldShape::Capsule({0, std::sqrt(2.0f) + 0.5f + offset, 0}, {0, 5, 0}, 0.5f);
    EXPECT_EQ(physics::Overlap(end, tilted), in);
  }
  EXPECT_TRUE(physics::Overlap(WorldShape::Box({1.9f, 0, 0}, math::Euler(0, 0, 45), Vector3(1)), tilted, 0));
  // Each box reaches sqrt 2 toward the other, so corner meets corner at 2 * sqrt 2.
  EXPECT_FALSE(physics::Overlap(WorldShape::Box({2 * std::sqrt(2.0f) + 2e-3f, 0, 0}, math::Euler(0, 0, 45), Vector3(1)),
                                tilted));
}

TEST_F(PhysicsTest, BroadPhaseFindsEveryOverlappingPairThatExactTestsFind) {
  // A fixed seed repeats the same layout, so a failure can be reproduced.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> pos(-20, 20), size(0.2f, 3), angle(0, 360);
  std::vector<Collider*> all;
  for (int i = 0; i < 300; ++i) {
    GameObject* o = GameObject::Create("s" + std::to_string(i));
    // Heights are squeezed to between -4 and 4, which makes overlaps frequent.
    o->GetTransform().SetPosition({pos(rng), pos(rng) * 0.2f, pos(rng)});
    o->GetTransform().SetLocalEulerAngles({0, angle(rng), 0});
    if (i % 3 == 0)
      all.push_back(Sphere(o, size(rng) * 0.5f, true));
    else
      all.push_back(Box(o, {size(rng), size(rng), size(rng)}, true));
  }
  all.push_back(Box(GameObject::Create("huge"), {200, 1, 200}, true));  // spans far more than any cell
  std::vector<Collider*> movers;
  GameObject* raft = GameObject::Create("raft");  // a body wider than any cell
  Body(raft, true);
  movers.push_back(Box(raft, {30, 1, 30}));
  all.push_back(movers.back());
  for (int i = 0; i < 40; ++i) {
    GameObject* o = GameObject::Create("m" + std::to_string(i));
    o->GetTransform().SetPosition({pos(rng), pos(rng) * 0.2f, pos(rng)});
    // Movers are solid, so two of them never form a trigger pair. The spheres numbered 7, 21 and
    // 35 are up to eight times larger than the rest.
    auto* c = i % 2 ? static_cast<Collider*>(Sphere(o, size(rng) * (i % 7 == 0 ? 4.0f : 0.5f))) : Box(o, {size(rng), 1, size(rng)});
    Body(o, true);
    movers.push_back(c);
    all.push_back(c);
  }
  for (int round = 0; round < 3; ++round) {
    // Shifts each mover by up to 2 along x and z, so the pairs differ from round to round.
    for (Collider* m : movers) m->GetTransform().Translate({pos(rng) * 0.1f, 0, pos(rng) * 0.1f});
    StepPhysics();
    std::vector<physics::WorldShape> shapes;
    // Taken after the step, so that the scan sees the same positions as the physics world.
    for (Collider* c : all) shapes.push_back(c->GetWorldShape());
    std::size_t expected = 0;
    for (std::size_t i = 0; i < all.size(); ++i)
      for (std::size_t j = i + 1; j < all.size(); ++j) {
        bool bodyI = all[i]->AttachedRigidbody(), bodyJ = all[j]->AttachedRigidbody();
        bool trigger = all[i]->IsTrigger() || all[j]->IsTrigger();
        // A pair counts when either side is a trigger, either side has a body, and the exact test
        // finds an overlap.
        if (trigger && (bodyI || bodyJ) && physics::Overlap(shapes[i], shapes[j])) ++expected;
      }
    // Guards against a layout with so few overlaps that equal counts would prove little.
    EXPECT_GT(expected, 40u);
    EXPECT_EQ(PhysicsWorld::Find(world)->TriggerContactCount(), expected) << "round " << round;
  }
}

// Ray casts and bound overlaps go through the broad phase's cached shapes: after
// moves of objects and of their parents, resizes, and colliders switched off and on,
// they answer what a scan of every collider's shape as it is now answers.
TEST_F(PhysicsTest, QueriesSeeEveryColliderAsItIsNowAfterMovesResizesAndToggles) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> pos(-30, 30), size(0.2f, 6), unit(-1, 1);
  std::vector<GameObject*> parents;
  std::vector<Collider*> all;
  for (int i = 0; i < 8; ++i) parents.push_back(GameObject::Create("parent" + std::to_string(i)));
  for (int i = 0; i < 250; ++i) {
    // Every third collider hangs under one of the eight parents, so it can move without its own
    // transform being set.
    Transform* parent = i % 3 == 0 ? &parents[static_cast<std::size_t>(i) % parents.size()]->GetTransform() : nullptr;
    GameObject* o = GameObject::Create("c" + std::to_string(i), parent);
    o->GetTransform().SetPosition({pos(rng), pos(rng) * 0.3f, pos(rng)});
    if (i % 4 == 0)
      all.push_back(Sphere(o, size(rng) * 0.5f, i % 8 == 0));
    else if (i % 4 == 1)
      all.push_back(o->AddComponent<CapsuleCollider>());
    else
      all.push_back(Box(o, {size(rng), size(rng), size(rng)}));
  }
  all.push_back(Box(GameObject::Create("floor"), {200, 1, 200}));  // wider than the grid keeps in cells
  // No step runs in this test, so the queries themselves must notice every change made since the
  // last one.
  PhysicsWorld& physics = PhysicsWorld::Of(world);

  auto check = [&](int round) {
    SCOPED_TRACE(round);
    for (int q = 0; q < 60; ++q) {
      Vector3 origin{pos(rng), pos(rng) * 0.5f + 5, pos(rng)};
      Vector3 direction = math::Normalize(Vector3(unit(rng), unit(rng), unit(rng)));
      // Alternates between a ray without a practical limit and one of 25, so that hits beyond the
      // range are tested too.
      float maxDistance = q % 2 ? 1e30f : 25.0f;
      std::optional<float> expected;
      for (Collider* c : all)
        if (c->IsActiveAndEnabled())
          if (auto hit = physics::Raycast(c->GetWorldShape(), origin, direction, maxDistance))
            if (!expected || hit->distance < *expected) expected = hit->distance;
      // Takes all layers and triggers, because the scan above filters by neither.
      auto hit = physics.Raycast(origin, direction, maxDistance, LayerMask::Everything(), true);
      ASSERT_EQ(hit.has_value(), expected.has_value()) << q;
      if (hit) {
        EXPECT_NEAR(hit->distance, *expected, 1e-3f) << q;
      }

      physics::Aabb box{origin - Vector3(3), origin + Vector3(3, 1, 5)};
      std::vector<Collider*> near;
      for (Collider* c : all)
        if (c->IsActiveAndEnabled() && c->GetWorldShape().bounds.Overlaps(box)) near.push_back(c);
      std::vector<PhysicsWorld::ColliderShape> found;
      physics.OverlapBounds(box, 0.0f, found);
      std::vector<Collider*> got;
      for (auto& f : found) got.push_back(f.collider);
      // The order of the results is not part of the check, so both lists are sorted by address.
      std::sort(near.begin(), near.end());
      std::sort(got.begin(), got.end());
      EXPECT_EQ(got, near) << q;
    }
  };
  // Checks the untouched layout first, before any cached shape can be out of date.
  check(0);
  for (int round = 1; round <= 4; ++round) {
    // Moves and turns the children through their parents alone.
    for (GameObject* p : parents) {
      p->GetTransform().Translate({pos(rng) * 0.3f, 0, pos(rng) * 0.3f});
      p->GetTransform().Rotate({0, pos(rng), 0});
    }
    for (std::size_t i = 0; i < all.size(); i += 7) all[i]->GetTransform().Translate({unit(rng) * 8, 0, unit(rng) * 8});
    for (std::size_t i = 2; i < all.size(); i += 11)
      if (auto* box = dynamic_cast<BoxCollider*>(all[i])) box->SetSize({size(rng), size(rng), size(rng)});
    // Odd rounds switch these colliders off and even rounds switch them on again, so both
    // directions are checked.
    for (std::size_t i = 1; i < all.size(); i += 13) all[i]->SetEnabled(round % 2 == 0);
    check(round);
  }
}

// The point of a segment nearest to a box, against a fine sampling of the segment.
TEST_F(PhysicsTest, ASegmentsNearestPointToABoxIsExact) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> pos(-4, 4), angle(0, 360);
  for (int n = 0; n < 300; ++n) {
    // Half sizes 1, 0.5 and 2, all different, so a mix-up of axes would show.
    auto box = physics::WorldShape::Box({0, 0, 0}, math::Euler(angle(rng), angle(rng), 0), {1, 0.5f, 2});
    Vector3 a{pos(rng), pos(rng), pos(rng)}, b{pos(rng), pos(rng), pos(rng)};
    float best = 1e30f;
    // A segment is at most about 13.9 long, so some sample lies within about 0.0018 of the true
    // nearest point, inside the tolerance of 2e-3.
    for (int k = 0; k <= 4000; ++k) {
      Vector3 p = a + (b - a) * (k / 4000.0f);
      best = std::min(best, math::Distance(p, physics::ClosestPoint(box, p)));
    }
    physics::ShapeContact c = physics::SegmentContact(box, a, b, 0.0f);
    // With radius 0 a negative depth is the gap to the box. Where the segment enters the box the
    // depth is positive and counts as distance 0, like the sampled value.
    EXPECT_NEAR(std::max(-c.depth, 0.0f), best, 2e-3f) << n;
  }
}

// ---------------------------------------------------------------- ray casts

TEST_F(PhysicsTest, RaycastReturnsTheNearestHitOfTheAskedLayers) {
  // Everything lies along +z: ignored at 1, trigger at 2, ball at 5 and wall at 10.
  GameObject* trigger = Make("trigger", {0, 0, 2});
  Sphere(trigger, 0.5f, true);
  GameObject* ball = Make("ball", {0, 0, 5});
  Sphere(ball, 0.5f);
  GameObject* wall = Make("wall", {0, 0, 10});
  wall->SetLayer(3);
  Box(wall, {4, 4, 1});
  GameObject* ignored = Make("ignored", {0, 0, 1});
  ignored->SetLayer(2);  // left out of the default mask
  Sphere(ignored, 0.2f);

  auto hit = Physics::Raycast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->GetGameObject().Name(), "trigger");
  // The trigger's near side is at 2 - 0.5. Triggers count by default, while the closer object on
  // layer 2 does not.
  EXPECT_NEAR(hit->distance, 1.5f, 1e-5f);

  // The direction has length 2 and the hit still lies at 4.5, so its length does not scale the
  // result. The last argument leaves triggers out.
  hit = Physics::Raycast({0, 0, 0}, {0, 0, 2}, 100, LayerMask::DefaultRaycastLayers(), false);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->GetGameObject().Name(), "ball");
  EXPECT_TRUE(math::Approximately(hit->point, {0, 0, 4.5f}));
  EXPECT_TRUE(math::Approximately(hit->normal, {0, 0, -1}));

  // Only layer 3 is asked for, so the ray passes the nearer objects and meets the wall's face at
  // 9.5.
  hit = Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, LayerMask::Of({3}));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->GetGameObject().Name(), "wall");
  EXPECT_NEAR(hit->distance, 9.5f, 1e-5f);

  hit = Physics::Raycast({0, 0, 0}, {0, 0, 1}, 4, LayerMask::Everything(), false);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->GetGameObject().Name(), "ignored");
  // Nothing is left within 4: one object is masked out, the trigger is skipped, and the ball
  // begins at 4.5.
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 4, LayerMask::DefaultRaycastLayers(), false));
  // A ray does not hit the shape it starts in, and the wall is 4.5 away, beyond the limit of 3.
  EXPECT_FALSE(Physics::Raycast({0, 0, 5}, {0, 0, 1}, 3, LayerMask::DefaultRaycastLayers(), false));  // starts inside the ball
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, -1}));
}

// ---------------------------------------------------------------- data files

TEST_F(PhysicsTest, CollidersAndBodiesAreAuthoredInDataFilesAndCopied) {
  RegisterEngineTypes();
  // The process id keeps test runs that happen at the same time out of each other's folder.
  auto root = std::filesystem::temp_directory_path() / ("physics_tests_" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "Scenes");
  // The stream is a temporary, so the file is written and closed at the end of this statement,
  // before the scene is loaded.
  std::ofstream(root / "Scenes" / "Drop.json") << R"({"kind": "scene", "objects": [
    {"name": "zone", "position": [0, 1, 0], "components": [
      {"$type": "Engine.BoxCollider, Engine", "isTrigger": true, "center": [0, 0, 0], "size": [2, 2, 2]}]},
    {"name": "ball", "position": [0, 4, 0], "components": [
      {"$type": "Engine.SphereCollider, Engine", "radius": 0.25},
      {"$type": "Engine.Rigidbody, Engine", "mass": 2, "drag": 0.5, "useGravity": true, "isKinematic": false}]},
    {"name": "pill", "position": [9, 0, 0], "components": [
      {"$type": "Engine.CapsuleCollider, Engine", "radius": 0.3, "height": 1.5, "direction": 2, "enabled": false}]}
  ]})";
  {
    WorldSettings settings;
    settings.assetsRoot = root;
    World w(settings);
    DataFiles files(w);
    // The scene is named relative to assetsRoot and without its .json ending.
    files.LoadSceneInto("Scenes/Drop", *w.ActiveScene());
    w.CommitBatch();
    auto* ball = w.FindObject("ball")->GetComponent<Rigidbody>();
    EXPECT_EQ(ball->Mass(), 2.0f);
    EXPECT_EQ(ball->Drag(), 0.5f);
    auto* pill = w.FindObject("pill")->GetComponent<CapsuleCollider>();
    EXPECT_EQ(pill->Direction(), 2);
    EXPECT_EQ(pill->Height(), 1.5f);
    EXPECT_FALSE(pill->Enabled());
    // The pill's collider is disabled and is not counted, which leaves the zone and the ball.
    EXPECT_EQ(PhysicsWorld::Find(w)->ColliderCount(), 2u);

    // The copy stands where the zone does, so the ball will meet both.
    GameObject* copy = files.CloneObject(*w.FindObject("zone"));
    w.CommitBatch();
    auto* box = copy->GetComponent<BoxCollider>();
    EXPECT_TRUE(box->IsTrigger());
    EXPECT_EQ(box->Size(), Vector3(2, 2, 2));

    w.StepSeconds(2);  // falls through both triggers onto the ground plane
    EXPECT_NEAR(ball->Position().y, 0.25f, 1e-3f);
    // The zones reach from y = 0 to 2 and the ball rests at 0.25, still inside both.
    EXPECT_EQ(PhysicsWorld::Find(w)->TriggerContactCount(), 2u);
  }
  // Runs after the block has closed, when the World and DataFiles that used the folder are gone.
  std::filesystem::remove_all(root);
}

}  // namespace
