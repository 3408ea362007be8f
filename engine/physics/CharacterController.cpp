/*
 * Moves an upright capsule through the colliders around it and works out what it touched. Move
 * takes one snapshot of nearby obstacles, then runs its passes over a local position, pushing the
 * capsule out of overlaps; the transform is written at most once, after the last pass. Contacts
 * gather in a local list and become hit notices only after the controller's own state is stored,
 * so handlers see the finished move. SimpleMove builds a motion from speed and gravity, using the
 * grounded state the previous move left. Velocity reads the displacement that Move sums up per
 * frame.
 */
#include "engine/physics/CharacterController.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/World.h"
#include "engine/scene/GameObject.h"
#include "engine/serialization/Archive.h"

namespace engine {

using physics::WorldShape;

namespace {

constexpr float kSlop = 1e-5f;  // overlaps below this count as touching
constexpr int kResolveIterations = 4;
// Bounds the work of one pass. With radius 0.5 a substep covers at most 0.25, so a pass advances
// at most 256 units and drops the rest.
constexpr int kMaxSubsteps = 1024;

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool DeeperThanSlop(const physics::Aabb& s, const physics::Aabb& t) {
  for (int i = 0; i < 3; ++i)
    if (!(std::min(s.max[i], t.max[i]) - std::max(s.min[i], t.min[i]) > kSlop)) return false;
  return true;
}

}  // namespace

GameObject* ControllerColliderHit::gameObject() const {
  Collider* c = collider.Get();
  return c ? &c->GetGameObject() : nullptr;
}

// The rotation is ignored, which keeps the capsule upright. Radius 0.5 and height 2 at scale 1 put
// the segment ends 0.5 above and below the center; at scale (2, 1, 1) the radius is 1, the ends
// coincide and the shape is a sphere.
physics::WorldShape CharacterController::BuildShape(const Vector3& worldCenter, const Quaternion&,
                                                    const Vector3& scale) const {
  Vector3 s = glm::abs(scale);
  float radius = std::fabs(radius_) * std::max(s.x, s.z);
  float height = std::max(std::fabs(height_) * s.y, 2 * radius);
  Vector3 half = math::Up * (height * 0.5f - radius);
  return WorldShape::Capsule(worldCenter - half, worldCenter + half, radius);
}

Vector3 CharacterController::Velocity() const {
  // The negated test also turns away a NaN time, and a zero one never reaches the division.
  if (displacementFrame_ < Time::FrameCount() - 1 || !(displacementTime_ > 0)) return Vector3(0.0f);
  return frameDisplacement_ / displacementTime_;
}

CollisionFlags CharacterController::Move(const Vector3& motion) {
  // A NaN or infinite motion would spread into the position, so it is refused before any state
  // changes.
  if (!IsActiveAndEnabled() || !Finite(motion)) return CollisionFlags::None;
  Transform& transform = GetTransform();
  const Vector3 start = transform.Position();
  PhysicsWorld& physics = PhysicsWorld::Of(World::Current());
  const WorldShape shape = physics.ShapeOf(*this);
  // Segment ends relative to the transform, so the passes need to track only a position.
  const Vector3 toA = shape.a - start, toB = shape.b - start;
  const float radius = shape.radius;
  // The cosine is taken again only when the limit changed; the initial -1 differs from the default
  // 45, so the first move computes it.
  if (slopeLimit_ != cosSlopeOf_) {
    cosSlopeOf_ = slopeLimit_;
    cosSlope_ = std::cos(math::Clamp(slopeLimit_, 0.0f, 90.0f) * math::Deg2Rad);
  }
  const float cosSlope = cosSlope_;
  const std::optional<float> ground = physics.GroundHeight();

  // Everything the move could reach, taken as it stands now. Kept between moves so a
  // move allocates nothing; only the passes use it, and they call no game code, so a
  // move started from a hit handler cannot clash.
  using Obstacle = PhysicsWorld::ColliderShape;
  static thread_local std::vector<Obstacle> obstacles;
  obstacles.clear();
  {
    // Covers the motion, the step lift and the skin probe together, since the passes never query
    // the world again.
    float reach = math::Magnitude(motion) + stepOffset_ + skinWidth_ + PhysicsWorld::kContactOffset;
    physics::Aabb area = shape.bounds;
    area.min -= Vector3(reach);
    area.max += Vector3(reach);
    physics.OverlapBounds(area, 0.0f, obstacles);
    std::erase_if(obstacles, [&](const Obstacle& o) {
      Collider* c = o.collider;
      return c == this || c->IsTrigger() || !c->IsActiveAndEnabled() || c->GetTransform().IsChildOf(transform);
    });
  }

  struct Met {
    Ref<Collider> collider;
    Vector3 point, normal;
  };
  std::vector<Met> met;
  CollisionFlags flags = CollisionFlags::None;
  bool groundMet = false;
  // Sorts a contact by its normal: at a 45 degree limit (cosine about 0.707) a y of 0.8 is Below,
  // -0.8 Above and 0.5 Sides. The small tolerance keeps a slope right at the limit walkable
  // despite rounding. Flags add up on every contact, even when the collider is already listed.
  auto record = [&](Collider* collider, const physics::ShapeContact& c) {
    if (c.normal.y >= cosSlope - 1e-4f) {
      flags |= CollisionFlags::Below;
      groundMet = true;
    } else if (c.normal.y <= -cosSlope) {
      flags |= CollisionFlags::Above;
    } else {
      flags |= CollisionFlags::Sides;
    }
    if (!collider) return;
    for (const Met& m : met)
      if (m.collider.Get() == collider) return;
    met.push_back({Ref<Collider>(collider), c.point, c.normal});
  };

  Vector3 position = start;
  enum class Pass { Up, Side, Down };
  auto pass = [&](Vector3 remaining, Pass kind) {
    // Substeps of at most half the radius keep the capsule from jumping over a thin obstacle
    // between two overlap tests.
    const float maxStep = std::max(radius * 0.5f, 0.01f);
    for (int n = 0; n < kMaxSubsteps && math::SqrMagnitude(remaining) > 1e-12f; ++n) {
      Vector3 step = math::ClampMagnitude(remaining, maxStep);
      remaining -= step;
      position += step;
      bool stop = false;
      for (int iteration = 0; iteration < kResolveIterations; ++iteration) {
        bool pushed = false;
        if (ground) {
          // The lower segment end minus the radius is the capsule's lowest point; it is lifted
          // exactly onto the plane.
          float bottom = std::min(position.y + toA.y, position.y + toB.y) - radius;
          if (*ground - bottom > kSlop) {
            position.y += *ground - bottom;
            pushed = true;
            physics::ShapeContact c;
            c.point = Vector3(position.x, *ground, position.z);
            c.normal = math::Up;
            record(nullptr, c);
            if (remaining.y < 0) remaining.y = 0;
            if (kind == Pass::Down) stop = true;
          }
        }
        for (const Obstacle& o : obstacles) {
          // Taken anew for each obstacle, because the push from the one before may have moved the
          // capsule.
          const Vector3 a = position + toA, b = position + toB;
          // A contact deeper than the slop needs the bounds to overlap by more than
          // that on every axis; most obstacles (the ground under a walker) fail that.
          const physics::Aabb capsule{glm::min(a, b) - Vector3(radius), glm::max(a, b) + Vector3(radius)};
          if (!DeeperThanSlop(capsule, o.shape.bounds)) continue;
          physics::ShapeContact c = physics::SegmentContact(o.shape, a, b, radius);
          if (c.depth <= kSlop) continue;
          bool walkable = c.normal.y >= cosSlope - 1e-4f;
          Vector3 n = c.normal;
          float push = c.depth;
          // Sideways, walls push straight back: the controller never climbs them.
          if (kind == Pass::Side && !walkable) {
            // The push is lengthened to clear the same depth horizontally: normal (0.8, 0.6, 0)
            // and depth 0.08 give 0.08 / 0.8 = 0.1 along x. The 0.2 floor caps it at five times
            // the depth. A vertical normal has no flat part and keeps its own push.
            Vector3 flat = math::Normalize(Vector3(n.x, 0.0f, n.z));
            if (flat != math::Zero) {
              push = c.depth / std::max(math::Dot(n, flat), 0.2f);
              n = flat;
            }
          }
          // Landing on ground (or rising into a ceiling) moves only vertically, so an
          // edge under the rim does not push the controller back.
          if (kind == Pass::Down && walkable) {
            push = c.depth / std::max(n.y, 0.2f);
            n = math::Up;
          } else if (kind == Pass::Up && n.y <= -cosSlope) {
            push = c.depth / std::max(-n.y, 0.2f);
            n = math::Down;
          }
          position += n * push;
          pushed = true;
          // Records the contact with its real normal, not the flattened or vertical push
          // direction.
          record(o.collider, c);
          float into = math::Dot(remaining, n);
          // Removes only the part heading into the surface: (-1, 0, 0.5) against normal (1, 0, 0)
          // leaves (0, 0, 0.5), which slides on.
          if (into < 0) remaining -= n * into;
          if (kind == Pass::Down && walkable) stop = true;
        }
        // A push can drive the capsule into another obstacle, so rounds repeat until one finds
        // nothing to push or the limit is reached.
        if (!pushed) break;
      }
      // Checked after the rounds, so landing still lets the remaining overlaps resolve.
      if (stop) break;
    }
  };

  const bool moves = math::Magnitude(motion) >= minMoveDistance_;
  if (moves) {
    Vector3 up{0.0f, std::max(motion.y, 0.0f), 0.0f};
    Vector3 side{motion.x, 0.0f, motion.z};
    Vector3 down{0.0f, std::min(motion.y, 0.0f), 0.0f};
    float stepUp = math::SqrMagnitude(side) > 0 ? stepOffset_ : 0.0f;
    float before = position.y;
    pass(up + math::Up * stepUp, Pass::Up);
    // Counts only the rise beyond the motion's own upward part. With a step offset of 0.3 and a
    // ceiling that allows 0.2, the down pass takes back 0.2, not 0.3.
    float stepped = math::Clamp(position.y - before - up.y, 0.0f, stepUp);
    pass(side, Pass::Side);
    pass(down - math::Up * stepped, Pass::Down);
  }
  // A move that did not go up (or did not happen) settles onto ground within the skin
  // width; without ground there, the probe is undone.
  if ((motion.y <= 0 || !moves) && !groundMet && skinWidth_ > 0) {
    Vector3 kept = position;
    std::size_t metBefore = met.size();
    CollisionFlags flagsBefore = flags;
    pass(math::Down * skinWidth_, Pass::Down);
    if (!groundMet) {
      // Contacts are only appended, so cutting the list to its old length drops exactly those of
      // the probe.
      position = kept;
      met.resize(metBefore);
      flags = flagsBefore;
    }
  }
  // A move that ends where it started (a grounded settle, most often) leaves the
  // transform alone: nothing watching it needs a notice, and a child's local position
  // makes no round trip.
  if (position != start) transform.SetPosition(position);

  // Stored before the notices go out. A handler that moves the controller again overwrites both,
  // while this call still returns its own local flags.
  grounded_ = groundMet;
  flags_ = flags;

  // The first move of a frame restarts the sum and later ones add to it: two moves of 0.1 in a
  // 0.02 second frame give a velocity of 10.
  if (displacementFrame_ != Time::FrameCount()) {
    displacementFrame_ = Time::FrameCount();
    frameDisplacement_ = Vector3(0.0f);
  }
  frameDisplacement_ += position - start;
  displacementTime_ = Time::DeltaTime();

  if (!met.empty()) {
    // Handlers may destroy the controller, a collider or another receiver, so all are held as Refs
    // and checked again before use.
    Ref<CharacterController> self(this);
    float length = math::Distance(start, position);
    Vector3 direction = math::Normalize(motion);
    std::vector<std::pair<Ref<Component>, IControllerColliderHitHandler*>> receivers;
    for (Component* c : GetGameObject().GetComponents<Component>())
      if (auto* handler = ComponentAs<IControllerColliderHitHandler>(c)) receivers.emplace_back(c, handler);
    for (const Met& m : met) {
      Collider* collider = m.collider.Get();
      if (!collider || !self) continue;
      ControllerColliderHit hit;
      hit.controller = self;
      hit.collider = m.collider;
      hit.rigidbody = Ref<Rigidbody>(collider->AttachedRigidbody());
      hit.point = m.point;
      hit.normal = m.normal;
      hit.moveDirection = direction;
      hit.moveLength = length;
      for (const auto& [receiver, handler] : receivers) {
        Component* c = receiver.Get();
        if (!c) continue;
        try {
          handler->OnControllerColliderHit(hit);
        } catch (const std::exception& e) {
          Log::Error("Exception in OnControllerColliderHit of {}: {}", typeid(*c).name(), e.what());
        }
      }
    }
  }
  return flags;
}

bool CharacterController::SimpleMove(const Vector3& speed) {
  float dt = Time::DeltaTime();
  Vector3 gravity = PhysicsWorld::Of(World::Current()).Gravity();
  // On the ground the fall restarts at one frame of gravity rather than zero, so the next move
  // still presses down and meets the ground. With gravity -10 and a 0.02 second frame that is
  // -0.2, then -0.4 after a frame in the air.
  fallVelocity_ = grounded_ ? gravity * dt : fallVelocity_ + gravity * dt;
  Move(Vector3(speed.x, 0.0f, speed.z) * dt + fallVelocity_ * dt);
  return grounded_;
}

// Only settings are archived; grounded state, fall velocity and frame displacement are not.
void CharacterController::Serialize(Archive& archive) {
  Collider::Serialize(archive);
  archive.Field("radius", radius_);
  archive.Field("height", height_);
  archive.Field("slopeLimit", slopeLimit_);
  archive.Field("stepOffset", stepOffset_);
  archive.Field("skinWidth", skinWidth_);
  archive.Field("minMoveDistance", minMoveDistance_);
}

}  // namespace engine
