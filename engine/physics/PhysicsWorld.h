#pragma once
// The physics of one World: its colliders and rigid bodies, the physics step and the
// queries. Made on first use (PhysicsWorld::Of) and owned by its physics-step hook,
// so it goes with its World.
//
// The step (FramePhase::Physics, after FixedUpdate, once per physics step):
//   1. rigid bodies move (see Rigidbody.h);
//   2. solid contacts are resolved: every non-kinematic body that overlaps a solid
//      collider of another body, a kinematic body, a character controller or no body
//      at all is pushed out along the contact normal (two non-kinematic bodies share
//      the push by inverse mass), and the velocity with which the two still approach
//      along the normal is removed (no bounce, no spin); a few passes per step, so
//      stacks and corners settle. There is no sweep: a body that crosses a thin
//      collider within one step passes through it;
//   3. contacts are found: a broad phase over bounding boxes, then exact shape tests;
//   4. the notices, buffered during 1-3, are sent: trigger exits, trigger enters, then
//      collision enters, each by the pair's instance ids (the lower one first).
// Notices go to every component (enabled or not) of the collider's object and, when
// it differs, of the attached rigid body's object, through the lifecycle access:
// - OnTriggerEnter(other) / OnTriggerExit(other): a trigger and another collider (a
//   trigger too or not) begin or end overlapping, when either of them has a rigid body
//   (or is a collider that acts as a body) and they do not share one. A pair that stops
//   qualifying (its rigid body removed) exits like a separated one. No stay notices.
// - OnCollisionEnter(collision): two solid colliders begin touching (within 0.01),
//   when either has a non-kinematic rigid body and they do not share one.
// A notice is skipped when either collider stopped being tracked before it was sent.
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Collision.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Shapes.h"

namespace engine {

class World;
class Collider;
class Rigidbody;
class GameObject;
namespace physics {
class BroadPhase;
}

class PhysicsWorld : public std::enable_shared_from_this<PhysicsWorld> {
 public:
  static constexpr float kContactOffset = 0.01f;

  // The physics of `world`, made (with its hook) on first use.
  static PhysicsWorld& Of(World& world);
  // The physics of `world`, or null when nothing made it yet.
  static PhysicsWorld* Find(World& world);

  struct Token {
   private:
    friend class PhysicsWorld;
    Token() = default;
  };
  explicit PhysicsWorld(Token);  // made by Of only
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  Vector3 Gravity() const { return gravity_; }
  void SetGravity(const Vector3& gravity) { gravity_ = gravity; }
  // The plane that bodies rest on, or none.
  std::optional<float> GroundHeight() const { return groundHeight_; }
  void SetGroundHeight(std::optional<float> height) { groundHeight_ = height; }

  // The nearest hit of colliders on `mask` layers (triggers too when asked) by the ray
  // from `origin` along `direction` within `maxDistance`; of hits at one distance, the
  // collider tracked first. Colliders that contain the origin are not hit. Shapes are
  // taken as they are now; the ray walks the broad phase's cells.
  std::optional<RaycastHit> Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                    LayerMask mask, bool queryTriggers) const;

  struct ColliderShape {
    Collider* collider;
    physics::WorldShape shape;
  };
  // The tracked colliders whose bounds overlap `box` widened by `margin`, with their
  // shapes as they are now, in tracking order (the order of Colliders()). Through
  // the broad phase: the cost grows with what is near, not with the world.
  void OverlapBounds(const physics::Aabb& box, float margin, std::vector<ColliderShape>& out) const;

  // The collider's world shape as it is now: the cached one while it is tracked here.
  physics::WorldShape ShapeOf(const Collider& collider);

  std::size_t ColliderCount() const;
  std::size_t RigidbodyCount() const;
  // Tracked trigger pairs right now (for diagnostics and tests).
  std::size_t TriggerContactCount() const { return triggerContacts_.size(); }
  // The tracked colliders (entries may be empty until the next step purges them).
  const std::vector<Ref<Collider>>& Colliders() const { return colliders_; }

  // One physics step; the hook calls it.
  void Step(float dt);

  // Tracking, by the components.
  void Add(Collider& collider);
  void Remove(Collider& collider);
  void ShapeChanged(Collider& collider);
  void Add(Rigidbody& body);
  void Remove(Rigidbody& body);

 private:
  struct Entry;
  struct Contact {
    std::uint64_t key;
    Ref<Collider> a, b;
    Vector3 point{0.0f};
    Vector3 normal{0.0f};  // from b towards a
  };
  struct Notice {
    enum Kind { TriggerExit, TriggerEnter, CollisionEnter } kind;
    Contact contact;
  };

  // `carried[b]`: the entries that move when body b moves (its own colliders and
  // those of bodies nested under it).
  void Integrate(float dt, std::vector<Entry>& entries, const std::vector<std::vector<int>>& carried);
  void Resolve(std::vector<Entry>& entries, const std::vector<std::vector<int>>& carried);
  void FindContacts(std::vector<Entry>& entries, std::vector<Contact>& triggers, std::vector<Contact>& collisions);
  void Dispatch(const std::vector<Notice>& notices);
  void DropContactsOf(const Collider& collider);

  std::vector<Ref<Collider>> colliders_;
  std::vector<Ref<Rigidbody>> bodies_;
  std::unique_ptr<physics::BroadPhase> broad_;
  std::vector<Contact> triggerContacts_;
  std::vector<Contact> collisionContacts_;
  std::unordered_set<std::uint64_t> triggerKeys_;
  std::unordered_set<std::uint64_t> collisionKeys_;
  Vector3 gravity_{0.0f, -9.81f, 0.0f};
  std::optional<float> groundHeight_ = 0.0f;
};

// Queries and settings of the current World's physics.
class Physics {
 public:
  static std::optional<RaycastHit> Raycast(const Vector3& origin, const Vector3& direction,
                                           float maxDistance = 1e30f,
                                           LayerMask mask = LayerMask::DefaultRaycastLayers(),
                                           bool queryTriggers = true);
  static Vector3 Gravity();
  static void SetGravity(const Vector3& gravity);
};

}  // namespace engine
