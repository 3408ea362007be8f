/*
 * Runs the rigid-body simulation of a World at each physics step and answers ray and box queries
 * against its colliders. Components register themselves through Add and Remove, which keep two
 * dense arrays, and each component stores its own index in them. Step purges dead references,
 * copies the colliders into temporary entries, and passes those same entries through Integrate,
 * Resolve and FindContacts, so each stage sees shapes already moved by the one before. The
 * contacts found are compared with those kept from the previous step, and the differences go to
 * Dispatch. The broad phase is shared by the step and the queries, and has to be refreshed before
 * the entries are built.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/BroadPhase.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/World.h"
#include "engine/scene/GameObject.h"

namespace engine {

using physics::Aabb;
using physics::WorldShape;

namespace {

// One per live World; the World's hook holds the strong reference. Every move and
// query looks its world up here, so a look-up neither prunes nor locks.
struct Registered {
  World* world;
  std::weak_ptr<PhysicsWorld> owner;
  PhysicsWorld* physics;  // valid while owner has not expired
};
std::vector<Registered>& Registry() {
  static std::vector<Registered> registry;
  return registry;
}

// Slack for the support test in Integrate. Without it, rounding could leave a resting body
// slightly under its support and make it lose its ground.
constexpr float kSupportTolerance = 1e-3f;
constexpr float kFriction = 0.6f;
constexpr float kGroundSpinDamping = 4.0f;
constexpr float kRestSpeed = 0.01f;
// A query box covering more cells than this is kept out of the grid in ForEachNearPair and
// compared directly, so one huge collider cannot flood the map.
constexpr long long kMaxCellsPerCollider = 64;
constexpr int kSolverIterations = 4;
constexpr float kPenetrationSlop = 1e-4f;  // overlaps below this are left as touching
constexpr float kStandingNormal = 0.7f;    // a contact normal this upright carries the body

// Gives the same key whichever way round the ids come: 7 and 3 both ways give 3 in the high half
// and 7 in the low half. The minimum is taken on signed values before the cast, so a negative id
// still yields one consistent key.
std::uint64_t PairKey(int a, int b) {
  auto lo = static_cast<std::uint32_t>(std::min(a, b)), hi = static_cast<std::uint32_t>(std::max(a, b));
  return (static_cast<std::uint64_t>(lo) << 32) | hi;
}

// Moves a shape without asking its collider again. This is enough for pure shifts only; after a
// rotation the shape must be rebuilt, as refreshShapes does in Integrate.
void Translate(WorldShape& s, const Vector3& d) {
  s.center += d;
  s.a += d;
  s.b += d;
  s.bounds.min += d;
  s.bounds.max += d;
}

using physics::CellKey;
using physics::CellRange;
using physics::kCellLimit;

CellRange RangeOf(const Aabb& b, float inverseSize) {
  return physics::RangeOf(b, inverseSize, PhysicsWorld::kContactOffset);
}

// Takes weak references to all components before calling the first one, because a handler may
// destroy components or change the list. A standard exception is logged and the remaining
// components still get the notice; other thrown types pass through.
void Notify(GameObject& target, const std::function<void(Component&)>& call, const char* notice) {
  std::vector<Ref<Component>> components;
  for (Component* c : target.GetComponents<Component>()) components.emplace_back(c);
  for (auto& ref : components) {
    Component* c = ref.Get();
    if (!c) continue;
    try {
      call(*c);
    } catch (const std::exception& e) {
      Log::Error("Exception in {} of {} on \"{}\": {}", notice, typeid(*c).name(), target.Name(), e.what());
    }
  }
}

}  // namespace

// The per-step view of one tracked collider.
struct PhysicsWorld::Entry {
  Collider* collider = nullptr;
  WorldShape shape;
  const void* bodyKey = nullptr;  // what it moves with: its rigid body, or itself when it acts as one
  int body = -1;                  // index in bodies_
  bool dynamic = false;           // attached to a non-kinematic rigid body
  bool trigger = false;
  int id = 0;
};

PhysicsWorld::PhysicsWorld(Token) : broad_(std::make_unique<physics::BroadPhase>()) {}

// Colliders may outlive this object, so their raw tracker_ pointers and the transform watchers are
// cleared here. Their weak physics_ pointers expire without help.
PhysicsWorld::~PhysicsWorld() {
  for (auto& ref : colliders_)
    if (Collider* c = ref.Get()) {
      c->GetTransform().RemoveWatcher(c);
      c->tracker_ = nullptr;
    }
}

PhysicsWorld& PhysicsWorld::Of(World& world) {
  if (PhysicsWorld* found = Find(world)) return *found;
  auto made = std::make_shared<PhysicsWorld>(Token{});
  // Expired records are pruned only here, when a new one is added, which keeps Find a plain scan.
  std::erase_if(Registry(), [](const Registered& r) { return r.owner.expired(); });
  Registry().push_back({&world, made, made.get()});
  // The lambda copies the shared pointer, and this copy keeps the physics alive once Of returns;
  // the registry holds just a weak one.
  world.AddHook(FramePhase::Physics, [made] { made->Step(Time::FixedDeltaTime()); });
  return *made;
}

// The expiry check matters as well as the address: a new World may be allocated where a destroyed
// one stood, and must not be given the old record's dangling pointer.
PhysicsWorld* PhysicsWorld::Find(World& world) {
  for (const Registered& r : Registry())
    if (r.world == &world && !r.owner.expired()) return r.physics;
  return nullptr;
}

// Counts live references rather than taking the size, since dead ones stay in the array until the
// next Step purges them.
std::size_t PhysicsWorld::ColliderCount() const {
  return static_cast<std::size_t>(std::count_if(colliders_.begin(), colliders_.end(), [](auto& r) { return bool(r); }));
}

std::size_t PhysicsWorld::RigidbodyCount() const {
  return static_cast<std::size_t>(std::count_if(bodies_.begin(), bodies_.end(), [](auto& r) { return bool(r); }));
}

// ---------------------------------------------------------------- tracking

void PhysicsWorld::Add(Collider& collider) {
  // Adding twice does nothing. The slot alone proves too little, as it may be left over from
  // another array, so the element found there must also be this collider.
  if (collider.slot_ >= 0 && collider.slot_ < static_cast<int>(colliders_.size()) &&
      colliders_[collider.slot_].Get() == &collider)
    return;
  collider.slot_ = static_cast<int>(colliders_.size());
  collider.physics_ = weak_from_this();
  collider.tracker_ = this;
  collider.proxy_ = broad_->Add(collider);
  collider.GetTransform().AddWatcher(&collider);
  colliders_.emplace_back(&collider);
}

// A negative proxy_ means the collider is not tracked, and then there is nothing to mark.
void PhysicsWorld::ShapeChanged(Collider& collider) {
  if (collider.proxy_ >= 0) broad_->MarkDirty(collider.proxy_);
}

void PhysicsWorld::Remove(Collider& collider) {
  int slot = collider.slot_;
  if (slot >= 0 && slot < static_cast<int>(colliders_.size()) && colliders_[slot].Get() == &collider) {
    // The last element fills the hole, so removal takes constant time but changes the order. The
    // moved collider must learn its new slot, or its own later removal would miss it.
    colliders_[slot] = colliders_.back();
    if (Collider* moved = colliders_[slot].Get()) moved->slot_ = slot;
    colliders_.pop_back();
  }
  // Checked apart from the slot, so the watcher and proxy are released once, and only by the world
  // that tracks the collider.
  if (collider.tracker_ == this) {
    collider.GetTransform().RemoveWatcher(&collider);
    broad_->Remove(collider.proxy_);
    collider.tracker_ = nullptr;
    collider.proxy_ = -1;
  }
  collider.slot_ = -1;
  // Forgetting the stored pairs means no exit notice follows for them, and a collider added again
  // while still overlapping gets a fresh enter.
  DropContactsOf(collider);
}

void PhysicsWorld::Add(Rigidbody& body) {
  if (body.slot_ >= 0 && body.slot_ < static_cast<int>(bodies_.size()) && bodies_[body.slot_].Get() == &body) return;
  body.slot_ = static_cast<int>(bodies_.size());
  body.physics_ = weak_from_this();
  bodies_.emplace_back(&body);
}

// Contacts are left alone here. The next step rebuilds the entries without this body, and trigger
// pairs that no longer qualify then produce their exit.
void PhysicsWorld::Remove(Rigidbody& body) {
  int slot = body.slot_;
  if (slot >= 0 && slot < static_cast<int>(bodies_.size()) && bodies_[slot].Get() == &body) {
    bodies_[slot] = bodies_.back();
    if (Rigidbody* moved = bodies_[slot].Get()) moved->slot_ = slot;
    bodies_.pop_back();
  }
  body.slot_ = -1;
  body.grounded_ = false;
}

void PhysicsWorld::DropContactsOf(const Collider& collider) {
  auto involves = [&](const Contact& c) {
    // The collider is cast to its Trackable base before the comparison, because a base subobject
    // may lie at a different address from the whole object.
    return c.a.Address() == static_cast<const void*>(static_cast<const Trackable*>(&collider)) ||
           c.b.Address() == static_cast<const void*>(static_cast<const Trackable*>(&collider));
  };
  for (auto* list : {&triggerContacts_, &collisionContacts_}) {
    auto& keys = list == &triggerContacts_ ? triggerKeys_ : collisionKeys_;
    std::erase_if(*list, [&](const Contact& c) {
      if (!involves(c)) return false;
      keys.erase(c.key);
      return true;
    });
  }
}

// ---------------------------------------------------------------- the step

void PhysicsWorld::Step(float dt) {
  // Components killed without being disabled (the end of a World) leave empty refs.
  bool purged = false;
  // Swaps the last element into each dead position and does not advance, so the element moved in
  // is examined too.
  auto purge = [&purged](auto& list) {
    for (std::size_t i = 0; i < list.size();) {
      if (list[i]) {
        ++i;
        continue;
      }
      purged = true;
      list[i] = list.back();
      list.pop_back();
      if (i < list.size())
        if (auto* moved = list[i].Get()) moved->slot_ = static_cast<int>(i);
    }
  };
  purge(colliders_);
  // Must stay between the two purges: at this point the flag speaks for colliders alone, and dead
  // bodies have no say in it.
  if (purged) broad_->PurgeDead();
  purge(bodies_);
  // Comes before the entries are built, since they copy the shapes cached in the proxies.
  broad_->Refresh();

  // Which object carries which body: few bodies, so a sorted list.
  std::vector<std::pair<const GameObject*, int>> bodyObjects;
  bodyObjects.reserve(bodies_.size());
  for (std::size_t i = 0; i < bodies_.size(); ++i) bodyObjects.emplace_back(&bodies_[i]->GetGameObject(), static_cast<int>(i));
  std::sort(bodyObjects.begin(), bodyObjects.end());
  auto bodyOn = [&](const GameObject* o) -> int {
    // Real indices start at 0, so searching with -1 lands on the first pair for this object, if it
    // has one.
    auto it = std::lower_bound(bodyObjects.begin(), bodyObjects.end(), std::make_pair(o, -1));
    return it != bodyObjects.end() && it->first == o ? it->second : -1;
  };

  std::vector<Entry> entries;
  entries.reserve(colliders_.size());
  std::vector<std::vector<int>> carried(bodies_.size());
  for (auto& ref : colliders_) {
    // Not checked for null, because the purge above has just removed the empty references.
    Collider* c = ref.Get();
    Entry e;
    e.collider = c;
    e.trigger = c->IsTrigger();
    e.id = c->GetInstanceID();
    // The nearest body above is the collider's own; every body above carries it.
    if (!bodyObjects.empty())
      for (const Transform* t = &c->GetTransform(); t; t = t->Parent())
        if (int b = bodyOn(&t->GetGameObject()); b >= 0) {
          if (e.body < 0) e.body = b;
          carried[static_cast<std::size_t>(b)].push_back(static_cast<int>(entries.size()));
        }
    if (e.body >= 0) {
      Rigidbody* rb = bodies_[e.body].Get();
      e.bodyKey = rb;
      e.dynamic = !rb->IsKinematic();
    } else if (c->ActsAsKinematicBody()) {
      e.bodyKey = c;
    }
    physics::BroadPhase::Proxy& proxy = broad_->At(c->proxy_);
    e.shape = proxy.shape;
    // Lets the broad-phase callbacks get from a proxy to this step's entry. A proxy may still hold
    // a number from an earlier step, which is why the callbacks compare the collider too.
    proxy.entry = static_cast<int>(entries.size());
    entries.push_back(std::move(e));
  }

  Integrate(dt, entries, carried);
  Resolve(entries, carried);

  std::vector<Contact> triggers, collisions;
  FindContacts(entries, triggers, collisions);

  std::vector<Notice> notices;
  std::unordered_set<std::uint64_t> triggerKeys, collisionKeys;
  for (auto& c : triggers) triggerKeys.insert(c.key);
  for (auto& c : collisions) collisionKeys.insert(c.key);
  // Only the difference between two steps is announced. With pairs P and Q before and Q and R now,
  // P exits, R enters and Q stays silent. An exit is dropped if either collider has died.
  for (auto& c : triggerContacts_)
    if (!triggerKeys.count(c.key) && c.a && c.b) notices.push_back({Notice::TriggerExit, c});
  for (auto& c : triggers)
    if (!triggerKeys_.count(c.key)) notices.push_back({Notice::TriggerEnter, c});
  for (auto& c : collisions)
    if (!collisionKeys_.count(c.key)) notices.push_back({Notice::CollisionEnter, c});
  // The new contacts are stored before any handler runs. Handlers can remove colliders, which
  // edits these lists through DropContactsOf; storing afterwards would bring the dropped pairs
  // back.
  triggerContacts_ = std::move(triggers);
  collisionContacts_ = std::move(collisions);
  triggerKeys_ = std::move(triggerKeys);
  collisionKeys_ = std::move(collisionKeys);

  Dispatch(notices);
}

// Moves the bodies one after another: velocity first, then the pose from the new velocity, then a
// check for something to stand on. The changed velocities and entry shapes are what Resolve works
// on next.
void PhysicsWorld::Integrate(float dt, std::vector<Entry>& entries, const std::vector<std::vector<int>>& carried) {
  if (bodies_.empty()) return;
  // Own colliders decide where a body's bottom is; carried ones, which include those of nested
  // bodies, just have to follow its movement.
  std::vector<std::vector<int>> own(bodies_.size());
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].body >= 0) own[entries[i].body].push_back(static_cast<int>(i));
  auto refreshShapes = [&](int body) {
    for (int i : carried[static_cast<std::size_t>(body)]) entries[i].shape = entries[i].collider->GetWorldShape();
  };

  for (std::size_t k = 0; k < bodies_.size(); ++k) {
    Rigidbody& rb = *bodies_[k];
    int body = static_cast<int>(k);
    Vector3 acceleration = rb.accumulatedAcceleration_;
    Vector3 angularAcceleration = rb.accumulatedAngular_;
    // Cleared before the early exits below, so what was accumulated applies to one step at most,
    // even if the body is kinematic or being placed.
    rb.accumulatedAcceleration_ = Vector3(0.0f);
    rb.accumulatedAngular_ = Vector3(0.0f);

    // A requested pose replaces the simulated motion for this step: no gravity, drag or support
    // test is applied, and the shapes are refreshed so later stages see the new place.
    if (rb.pendingPosition_ || rb.pendingRotation_) {
      if (rb.pendingPosition_) rb.SetPosition(*rb.pendingPosition_);
      if (rb.pendingRotation_) rb.SetRotation(*rb.pendingRotation_);
      rb.pendingPosition_.reset();
      rb.pendingRotation_.reset();
      rb.grounded_ = false;
      refreshShapes(body);
      continue;
    }
    if (rb.isKinematic_) {
      rb.grounded_ = false;
      continue;
    }

    // The lowest point of the body's solid colliders, and their footprint.
    auto lowest = [&](float& bottom, Aabb& footprint) {
      bool any = false;
      for (int i : own[body]) {
        if (entries[i].trigger) continue;
        const Aabb& b = entries[i].shape.bounds;
        if (!any) {
          footprint = b;
          any = true;
        } else {
          footprint.min = glm::min(footprint.min, b.min);
          footprint.max = glm::max(footprint.max, b.max);
        }
      }
      // A body without solid colliders is treated as a point at its position, so it can still
      // land.
      if (!any) {
        Vector3 p = rb.Position();
        footprint = {p, p};
      }
      bottom = footprint.min.y;
    };
    float bottomBefore = 0;
    Aabb footprint;
    lowest(bottomBefore, footprint);

    Vector3 v = rb.velocity_;
    if (rb.useGravity_) v += gravity_ * dt;
    v += acceleration * dt;
    // Dividing rather than subtracting keeps drag stable: the factor stays between 0 and 1 however
    // large drag or dt is, so velocity never reverses. Drag 2 with dt 0.02 gives 1 / 1.04, about
    // 0.96.
    v *= 1.0f / (1.0f + std::max(0.0f, rb.drag_) * dt);
    Vector3 w = rb.angularVelocity_ + angularAcceleration * dt;
    w *= 1.0f / (1.0f + std::max(0.0f, rb.angularDrag_) * dt);

    Vector3 position = rb.Position() + v * dt;
    rb.SetPosition(position);
    float spin = glm::length(w);
    // The length of w is the turning speed in radians and its direction the axis; the guard avoids
    // dividing by zero. A spin of 1 over 0.02 turns about 1.15 degrees.
    if (spin > 0) rb.SetRotation(math::AngleAxis(spin * dt * math::Rad2Deg, w / spin) * rb.Rotation());
    refreshShapes(body);

    float bottomAfter = 0;
    lowest(bottomAfter, footprint);
    std::optional<float> support;
    // The plane supports a body only if its bottom was not already below it, so a body that starts
    // underneath is not pulled up.
    if (groundHeight_ && *groundHeight_ <= bottomBefore + kSupportTolerance) support = *groundHeight_;
    // Only tops between the bottom after and before the move can stop it.
    Aabb reach{{footprint.min.x, std::min(bottomAfter, bottomBefore) - kSupportTolerance, footprint.min.z},
               {footprint.max.x, bottomBefore + kSupportTolerance, footprint.max.z}};
    broad_->ForEachInBox(reach, kSupportTolerance, [&](physics::BroadPhase::Proxy& p) {
      if (p.entry < 0 || p.entry >= static_cast<int>(entries.size())) return;
      const Entry& e = entries[static_cast<std::size_t>(p.entry)];
      // Skips stale proxies, triggers, and the body's own colliders, which would otherwise hold it
      // up.
      if (e.collider != p.collider.Get() || e.trigger || e.body == body) return;
      const Aabb& b = e.shape.bounds;
      // A top above the starting bottom belongs to something beside the body, not under it;
      // Resolve handles that case.
      if (b.max.y > bottomBefore + kSupportTolerance) return;
      if (b.min.x > footprint.max.x || b.max.x < footprint.min.x || b.min.z > footprint.max.z || b.max.z < footprint.min.z)
        return;
      // The highest top wins, because a falling body meets it first.
      if (!support || b.max.y > *support) support = b.max.y;
    });

    rb.grounded_ = false;
    // Works on bounding boxes, so the support counts as flat. A bottom going from 0.5 to -0.1 over
    // a support at 0 is lifted by 0.1; one ending at 0.2 stays in the air.
    if (support && bottomAfter <= *support + kSupportTolerance) {
      rb.grounded_ = true;
      if (bottomAfter < *support) {
        Vector3 lift{0.0f, *support - bottomAfter, 0.0f};
        rb.SetPosition(rb.Position() + lift);
        for (int i : carried[k]) Translate(entries[i].shape, lift);
      }
      // Cancels falling only, so an upward velocity survives and a jump can leave the ground.
      if (v.y < 0) v.y = 0;
      Vector3 side{v.x, 0.0f, v.z};
      float speed = glm::length(side);
      // Friction takes a fixed amount of horizontal speed per step and stops at zero instead of
      // reversing. With gravity 9.81 and dt 0.02 it is about 0.118, so speed 1 becomes 0.882.
      float slowed = std::max(0.0f, speed - kFriction * glm::length(gravity_) * dt);
      if (speed > 0) {
        v.x *= slowed / speed;
        v.z *= slowed / speed;
      }
      w *= std::max(0.0f, 1.0f - kGroundSpinDamping * dt);
      // Both speeds must be small before the body is stopped, so one still spinning in place is
      // not frozen.
      if (glm::length(v) < kRestSpeed && glm::length(w) < kRestSpeed) {
        v = Vector3(0.0f);
        w = Vector3(0.0f);
      }
    }
    rb.velocity_ = v;
    rb.angularVelocity_ = w;
  }
}

namespace {

// Calls visit(i, j) once for every pair of entries whose bounds overlap (within the
// contact offset) and of which j, at least, is in `query`: a grid over the query
// entries, in which every entry looks itself up.
template <class Visit>
void ForEachNearPair(const std::vector<const Aabb*>& bounds, const std::vector<int>& query,
                     const std::vector<char>& inQuery, Visit&& visit) {
  if (query.empty()) return;
  double extent = 0;
  for (int q : query) {
    Vector3 size = bounds[q]->max - bounds[q]->min;
    extent += std::max({size.x, size.y, size.z});
  }
  // Cells are twice the average longest side: boxes of size 1 and 3 give 2 * 4 / 2 = 4. The lower
  // clamp also prevents a zero size, and with it an infinite inverse, when the boxes are points.
  float cellSize = std::clamp(static_cast<float>(2 * extent / query.size()), 0.05f, 1e4f);
  float inverse = 1.0f / cellSize;

  // Each cell's query entries, in query order.
  physics::CellMap cells;
  // Counts the cell insertions, the measure used below to choose between walking cells and
  // scanning the query list.
  std::size_t placed = 0;
  std::vector<int> oversized;
  // Starts inverted, with low above high, so the first range merged replaces it.
  CellRange all{{kCellLimit, kCellLimit, kCellLimit}, {-kCellLimit, -kCellLimit, -kCellLimit}};
  Aabb reach = *bounds[query.front()];
  for (int q : query) {
    reach.min = glm::min(reach.min, bounds[q]->min);
    reach.max = glm::max(reach.max, bounds[q]->max);
    CellRange r = RangeOf(*bounds[q], inverse);
    for (int i = 0; i < 3; ++i) {
      all.lo[i] = std::min(all.lo[i], r.lo[i]);
      all.hi[i] = std::max(all.hi[i], r.hi[i]);
    }
    if (r.Count() > kMaxCellsPerCollider) {
      oversized.push_back(q);
      continue;
    }
    for (int x = r.lo[0]; x <= r.hi[0]; ++x)
      for (int y = r.lo[1]; y <= r.hi[1]; ++y)
        for (int z = r.lo[2]; z <= r.hi[2]; ++z) {
          cells[CellKey(x, y, z)].push_back(q);
          ++placed;
        }
  }

  // Remembers for each j the last i that met it. Each i has a single turn in the loop below, so
  // this removes repeats from shared cells without being reset.
  std::vector<int> seenBy(bounds.size(), -1);
  auto near = [&](int i, int j) {
    if (i == j || seenBy[j] == i) return;
    seenBy[j] = i;
    // A pair of two query entries is met from both sides: keep one.
    if (inQuery[i] && j < i) return;
    if (!bounds[i]->Overlaps(*bounds[j], PhysicsWorld::kContactOffset)) return;
    visit(i, j);
  };

  for (std::size_t n = 0; n < bounds.size(); ++n) {
    int i = static_cast<int>(n);
    if (!bounds[i]->Overlaps(reach, PhysicsWorld::kContactOffset)) continue;  // far from every query entry
    CellRange r = RangeOf(*bounds[i], inverse);
    // Clipping to the cells in use keeps a large floor from walking through empty space.
    for (int k = 0; k < 3; ++k) {
      r.lo[k] = std::max(r.lo[k], all.lo[k]);
      r.hi[k] = std::min(r.hi[k], all.hi[k]);
    }
    if (!r.Empty()) {
      // When the range has more cells than there were insertions, most look-ups would find
      // nothing, so testing the query entries directly is cheaper.
      if (r.Count() > static_cast<long long>(placed)) {
        for (int q : query) near(i, q);
      } else {
        for (int x = r.lo[0]; x <= r.hi[0]; ++x)
          for (int y = r.lo[1]; y <= r.hi[1]; ++y)
            for (int z = r.lo[2]; z <= r.hi[2]; ++z) {
              if (std::vector<int>* ids = cells.Find(CellKey(x, y, z)))
                for (int q : *ids) near(i, q);
            }
      }
    }
    for (int q : oversized) near(i, q);
  }
}

}  // namespace

// Collects the candidate pairs once, then corrects them one by one over several passes. Each
// correction moves the shared entry shapes at once, so the next pair already sees it. Pairs that
// come near only through these pushes wait for the next step.
void PhysicsWorld::Resolve(std::vector<Entry>& entries, const std::vector<std::vector<int>>& carried) {
  std::vector<int> query;
  std::vector<char> inQuery(entries.size(), 0);
  std::vector<const Aabb*> bounds;
  bounds.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    bounds.push_back(&entries[i].shape.bounds);
    if (entries[i].dynamic && !entries[i].trigger) {
      query.push_back(static_cast<int>(i));
      inQuery[i] = 1;
    }
  }
  if (query.empty()) return;
  std::vector<std::pair<int, int>> pairs;
  ForEachNearPair(bounds, query, inQuery, [&](int i, int j) {
    const Entry& a = entries[i];
    const Entry& b = entries[j];
    // A null bodyKey must not count as shared, hence the check before comparing.
    if (a.trigger || b.trigger || (a.bodyKey && a.bodyKey == b.bodyKey)) return;
    pairs.emplace_back(i, j);
  });
  if (pairs.empty()) return;

  auto shift = [&](int body, const Vector3& d) {
    Rigidbody& rb = *bodies_[body];
    rb.SetPosition(rb.Position() + d);
    for (int i : carried[static_cast<std::size_t>(body)]) Translate(entries[i].shape, d);
  };
  // Zero stands for infinite mass: static and kinematic sides are not moved and the other side
  // takes the whole push.
  auto inverseMass = [&](const Entry& e) { return e.dynamic ? 1.0f / bodies_[e.body]->mass_ : 0.0f; };

  for (int iteration = 0; iteration < kSolverIterations; ++iteration) {
    bool pushed = false;
    for (auto [i, j] : pairs) {
      Entry& a = entries[i];
      Entry& b = entries[j];
      float ia = inverseMass(a), ib = inverseMass(b);
      if (!(ia + ib > 0)) continue;
      physics::ShapeContact c = physics::Penetration(a.shape, b.shape);  // normal from b towards a
      // The negated comparison also rejects a NaN depth, which would otherwise spread into the
      // positions.
      if (!(c.depth > kPenetrationSlop) || !std::isfinite(c.depth)) continue;
      const Vector3 n = c.normal;
      // Splits the depth by inverse mass. Masses 1 and 3 at depth 0.4 give 0.4 / (1 + 1/3) = 0.3,
      // so a moves 0.3 and b moves 0.1 the other way.
      float share = c.depth / (ia + ib);
      if (ia > 0) shift(a.body, n * (share * ia));
      if (ib > 0) shift(b.body, -n * (share * ib));
      // What the two still move into each other along the normal goes.
      Vector3 va = ia > 0 ? bodies_[a.body]->velocity_ : Vector3(0.0f);
      Vector3 vb = ib > 0 ? bodies_[b.body]->velocity_ : Vector3(0.0f);
      float closing = math::Dot(va - vb, n);
      // The normal points from b to a, so a negative value means approaching; separating bodies
      // keep their speed. For closing -4 and masses 1 and 3 the impulse is 3: a changes by 3, b by
      // 1 in the opposite direction, leaving no approach.
      if (closing < 0) {
        float impulse = -closing / (ia + ib);
        if (ia > 0) bodies_[a.body]->velocity_ += n * (impulse * ia);
        if (ib > 0) bodies_[b.body]->velocity_ -= n * (impulse * ib);
      }
      // An upright of 0.7 admits slopes up to about 45 degrees. This only sets the flag; Integrate
      // clears it at the start of the next step's work on the body.
      if (ia > 0 && n.y >= kStandingNormal) bodies_[a.body]->grounded_ = true;
      if (ib > 0 && -n.y >= kStandingNormal) bodies_[b.body]->grounded_ = true;
      pushed = true;
    }
    if (!pushed) break;
  }
}

void PhysicsWorld::FindContacts(std::vector<Entry>& entries, std::vector<Contact>& triggers,
                                std::vector<Contact>& collisions) {
  // A pair raises a notice only with a body on one side (a rigid body, or a collider
  // that acts as one) and a trigger or a body moved by forces on one side. So the
  // smaller of those two groups looks its neighbours up in the broad phase. It holds
  // the shapes the transforms give; the step's own shapes may differ by rounding,
  // hence the wider look-up and the exact test on the step's bounds.
  auto wide = [](const Entry& e) { return e.trigger || e.dynamic; };
  std::size_t bodies = 0, wides = 0;
  for (const Entry& e : entries) {
    bodies += e.bodyKey != nullptr;
    wides += wide(e);
  }
  if (bodies == 0 || wides == 0) return;
  // Every qualifying pair has a member in each group, so looking up from either finds them all;
  // the smaller one needs fewer look-ups.
  const bool fromBodies = bodies <= wides;
  auto looksUp = [&](const Entry& e) { return fromBodies ? e.bodyKey != nullptr : wide(e); };
  for (std::size_t n = 0; n < entries.size(); ++n) {
    if (!looksUp(entries[n])) continue;
    broad_->ForEachInBox(entries[n].shape.bounds, 2 * kContactOffset, [&](physics::BroadPhase::Proxy& p) {
      const auto m = static_cast<std::size_t>(p.entry);
      if (p.entry < 0 || m >= entries.size() || m == n) return;
      Entry& A = entries[n];
      Entry& B = entries[m];
      if (B.collider != p.collider.Get()) return;
      // The two conditions may be met by different sides: a kinematic body and a static trigger
      // qualify, while a kinematic body and a static solid do not.
      if ((!A.bodyKey && !B.bodyKey) || (!wide(A) && !wide(B))) return;
      if (looksUp(B) && m < n) return;  // B meets the pair from its side
      if (A.bodyKey && A.bodyKey == B.bodyKey) return;
      if (!A.shape.bounds.Overlaps(B.shape.bounds, kContactOffset)) return;
      bool trigger = A.trigger || B.trigger;
      // Triggers must really overlap, while solids count as touching within the contact offset,
      // since Resolve leaves them apart or barely overlapping.
      if (!physics::Overlap(A.shape, B.shape, trigger ? 0.0f : kContactOffset)) return;
      // Stored lower instance id first, so a pair reads the same whichever side found it.
      Entry* a = &A;
      Entry* b = &B;
      if (b->id < a->id) std::swap(a, b);
      Contact c{PairKey(a->id, b->id), Ref<Collider>(a->collider), Ref<Collider>(b->collider)};
      if (!trigger) {
        Vector3 onB = physics::ClosestPoint(b->shape, a->shape.center);
        Vector3 onA = physics::ClosestPoint(a->shape, onB);
        c.point = (onA + onB) * 0.5f;
        Vector3 normal = physics::Penetration(a->shape, b->shape).normal;
        // A unit normal has squared length 1, so the test at 0.5 detects a missing one. The
        // direction between the centers is used then, and up if the centers coincide.
        if (!(math::SqrMagnitude(normal) > 0.5f)) normal = math::Normalize(a->shape.center - b->shape.center);
        c.normal = normal == math::Zero ? math::Up : normal;
      }
      (trigger ? triggers : collisions).push_back(std::move(c));
    });
  }
  // The notices' order: by the pair's instance ids.
  auto byKey = [](const Contact& x, const Contact& y) { return x.key < y.key; };
  // Sorting makes the notice order independent of how the broad phase visits its cells and of
  // which group did the look-up.
  std::sort(triggers.begin(), triggers.end(), byKey);
  std::sort(collisions.begin(), collisions.end(), byKey);
}

// Handlers run arbitrary game code, so nothing found before a handler is relied on after it: both
// colliders are checked again before each notice and again between its two sides.
void PhysicsWorld::Dispatch(const std::vector<Notice>& notices) {
  for (const Notice& notice : notices) {
    Collider* a = notice.contact.a.Get();
    Collider* b = notice.contact.b.Get();
    // Disabled or destroyed by an earlier notice of this step: it is no longer tracked.
    if (!a || !b || !a->IsActiveAndEnabled() || !b->IsActiveAndEnabled()) continue;
    Ref<Collider> refA(a), refB(b);
    auto side = [&](Collider& self, Collider& other, const Vector3& normal) {
      GameObject& object = self.GetGameObject();
      Rigidbody* body = self.AttachedRigidbody();
      // Stays null when the body sits on the collider's own object, so its components are not
      // notified twice.
      GameObject* bodyObject = body && &body->GetGameObject() != &object ? &body->GetGameObject() : nullptr;
      std::function<void(Component&)> call;
      const char* name = "";
      Collision collision;
      switch (notice.kind) {
        case Notice::TriggerExit:
          name = "OnTriggerExit";
          call = [&other](Component& c) { LifecycleAccess::OnTriggerExit(c, other); };
          break;
        case Notice::TriggerEnter:
          name = "OnTriggerEnter";
          call = [&other](Component& c) { LifecycleAccess::OnTriggerEnter(c, other); };
          break;
        case Notice::CollisionEnter:
          name = "OnCollisionEnter";
          collision.collider = Ref<Collider>(&other);
          collision.rigidbody = Ref<Rigidbody>(other.AttachedRigidbody());
          collision.layer = other.GetGameObject().Layer();
          collision.point = notice.contact.point;
          collision.normal = normal;
          call = [&collision](Component& c) { LifecycleAccess::OnCollisionEnter(c, collision); };
          break;
      }
      // Held weakly, because a handler on the collider's object may destroy the body's object
      // before its turn.
      Ref<GameObject> bodyRef(bodyObject);
      Notify(object, call, name);
      if (GameObject* o = bodyRef.Get()) Notify(*o, call, name);
    };
    side(*a, *b, notice.contact.normal);
    // The first side's handlers may have switched the pair off.
    Collider* a2 = refA.Get();
    Collider* b2 = refB.Get();
    if (!a2 || !b2 || !a2->IsActiveAndEnabled() || !b2->IsActiveAndEnabled()) continue;
    // The stored normal points from b to a, so it is negated here; each side thus receives a
    // normal pointing towards itself.
    side(*b2, *a2, -notice.contact.normal);
  }
}

// ---------------------------------------------------------------- queries

std::optional<RaycastHit> PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                LayerMask mask, bool queryTriggers) const {
  // Normalizing makes hit distances world lengths whatever the length of the given direction. A
  // zero direction, or a maximum that is zero, negative or NaN, gives no hit.
  Vector3 dir = math::Normalize(direction);
  if (dir == math::Zero || !(maxDistance > 0)) return std::nullopt;
  std::optional<RaycastHit> best;
  int bestSlot = 0;
  // Shrinks with each nearer hit, so the walk and the shape tests can ignore what lies beyond the
  // best one so far.
  auto limit = [&] { return best ? best->distance : maxDistance; };
  broad_->ForEachAlongRay(origin, dir, limit, [&](physics::BroadPhase::Proxy& p) {
    Collider* c = p.collider.Get();
    if (!c->IsActiveAndEnabled()) return;
    if (!mask.Contains(c->GetGameObject().Layer())) return;
    if (c->IsTrigger() && !queryTriggers) return;
    auto hit = physics::Raycast(p.shape, origin, dir, limit());
    if (!hit) return;
    // Equal distances are settled by the lower slot, so the result does not depend on the order in
    // which cells are walked.
    if (best && (hit->distance > best->distance || (hit->distance == best->distance && c->slot_ > bestSlot))) return;
    best = RaycastHit{Ref<Collider>(c), origin + dir * hit->distance, hit->normal, hit->distance};
    bestSlot = c->slot_;
  });
  return best;
}

physics::WorldShape PhysicsWorld::ShapeOf(const Collider& collider) {
  // A collider that is untracked, or tracked by another world, has no proxy here, so its shape is
  // computed directly.
  if (collider.tracker_ != this || collider.proxy_ < 0) return collider.GetWorldShape();
  return broad_->ShapeOf(collider.proxy_);
}

void PhysicsWorld::OverlapBounds(const Aabb& box, float margin, std::vector<ColliderShape>& out) const {
  // Results are appended, and only the part added here is sorted; what the caller already had in
  // the vector stays as it was.
  std::size_t first = out.size();
  broad_->ForEachInBox(box, margin, [&](physics::BroadPhase::Proxy& p) { out.push_back({p.collider.Get(), p.shape}); });
  auto bySlot = [](const ColliderShape& a, const ColliderShape& b) { return a.collider->slot_ < b.collider->slot_; };
  auto from = out.begin() + static_cast<long>(first);
  if (!std::is_sorted(from, out.end(), bySlot)) std::sort(from, out.end(), bySlot);
}

// Uses Find rather than Of, so a query does not create physics for a World that has none; it
// reports no hit instead.
std::optional<RaycastHit> Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                           LayerMask mask, bool queryTriggers) {
  World* world = World::TryCurrent();
  PhysicsWorld* physics = world ? PhysicsWorld::Find(*world) : nullptr;
  if (!physics) return std::nullopt;
  return physics->Raycast(origin, direction, maxDistance, mask, queryTriggers);
}

// Unlike Raycast, these two go through Of and create the physics on first use, so gravity can be
// set before there is a collider.
Vector3 Physics::Gravity() { return PhysicsWorld::Of(World::Current()).Gravity(); }
void Physics::SetGravity(const Vector3& gravity) { PhysicsWorld::Of(World::Current()).SetGravity(gravity); }

}  // namespace engine
