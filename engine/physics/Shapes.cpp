/*
 * Answers overlap, contact, nearest-point and ray queries on boxes, spheres and capsules already
 * placed in the world. The WorldShape factories fill the fields of one kind and its bounds, and
 * the queries then branch on kind. Box work is mostly done in the box's own frame, centred on the
 * origin and aligned with the axes; rotations must be unit quaternions, because the conjugate
 * serves as the inverse. Spheres and capsules are reduced to a point or segment plus a radius, so
 * they share the segment routines.
 */
#include "engine/physics/Shapes.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine::physics {
namespace {

// Compared with squared lengths, where it makes a segment shorter than 0.001 a point, and with
// single direction components, where it means parallel to a pair of faces.
constexpr float kParallelEpsilon = 1e-6f;

glm::mat3 Axes(const Quaternion& q) { return glm::mat3_cast(q); }  // columns: local x, y, z

Vector3 ToLocal(const WorldShape& box, const Vector3& p) { return glm::conjugate(box.rotation) * (p - box.center); }

// Only the part of each coordinate beyond its half extent counts, so a point inside gives 0; (3,
// 0, 0) against half extents of 1 gives 2 squared, or 4.
float SqrDistanceToBoxLocal(const Vector3& local, const Vector3& e) {
  Vector3 d = glm::max(glm::abs(local) - e, Vector3(0.0f));
  return glm::dot(d, d);
}

Vector3 ClosestOnSegment(const Vector3& a, const Vector3& b, const Vector3& p) {
  Vector3 ab = b - a;
  float len2 = glm::dot(ab, ab);
  if (len2 <= 0) return a;
  float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
  return a + ab * t;
}

// Closest points of two segments (p1-q1, p2-q2).
void ClosestSegmentSegment(const Vector3& p1, const Vector3& q1, const Vector3& p2, const Vector3& q2, Vector3& c1,
                           Vector3& c2) {
  // Solves for the infinite lines first and then clamps: s is limited to [0, 1], t follows from
  // it, and if t has to be limited too, s is solved again for that end.
  Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
  float s = 0, t = 0;
  if (a <= kParallelEpsilon && e <= kParallelEpsilon) {
    s = t = 0;
  } else if (a <= kParallelEpsilon) {
    t = std::clamp(f / e, 0.0f, 1.0f);
  } else {
    float c = glm::dot(d1, r);
    if (e <= kParallelEpsilon) {
      s = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
      float b = glm::dot(d1, d2);
      float denom = a * e - b * b;
      // denom is 0 for parallel segments, where every s on the lines is equally near; s starts at
      // 0 and the clamps on t settle the rest.
      s = denom > 0 ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0;
        s = std::clamp(-c / a, 0.0f, 1.0f);
      } else if (t > 1) {
        t = 1;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
      }
    }
  }
  c1 = p1 + d1 * s;
  c2 = p2 + d2 * t;
}

// Whether the segment, in box-local coordinates, passes through the box.
bool SegmentCrossesBoxLocal(const Vector3& p, const Vector3& q, const Vector3& e) {
  Vector3 d = q - p;
  // tmin and tmax bracket the part of the segment inside all slabs seen so far; the box is missed
  // once the bracket is empty.
  float tmin = 0, tmax = 1;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < kParallelEpsilon) {
      if (p[i] < -e[i] || p[i] > e[i]) return false;
      continue;
    }
    float t1 = (-e[i] - p[i]) / d[i], t2 = (e[i] - p[i]) / d[i];
    if (t1 > t2) std::swap(t1, t2);
    tmin = std::max(tmin, t1);
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return false;
  }
  return true;
}

// Squared distance between a segment and a box, both box-local. The distance along
// the segment is convex, so a golden-section search finds its minimum.
float SqrDistanceSegmentBoxLocal(const Vector3& p, const Vector3& q, const Vector3& e, float stopBelow) {
  if (SegmentCrossesBoxLocal(p, q, e)) return 0;
  auto f = [&](float t) { return SqrDistanceToBoxLocal(p + (q - p) * t, e); };
  constexpr float kInvPhi = 0.6180339887f;
  float lo = 0, hi = 1;
  float x1 = hi - kInvPhi * (hi - lo), x2 = lo + kInvPhi * (hi - lo);
  float f1 = f(x1), f2 = f(x2);
  float best = std::min({f(0.0f), f(1.0f), f1, f2});
  // Each round keeps about 0.618 of the interval and reuses one of the two samples, so it costs
  // one new evaluation. The loop ends once best is at or under stopBelow, so such a result is good
  // only for comparing with that limit, not as the true minimum.
  for (int i = 0; i < 48 && best > stopBelow; ++i) {
    if (f1 < f2) {
      hi = x2;
      x2 = x1;
      f2 = f1;
      x1 = hi - kInvPhi * (hi - lo);
      f1 = f(x1);
      best = std::min(best, f1);
    } else {
      lo = x1;
      x1 = x2;
      f1 = f2;
      x2 = lo + kInvPhi * (hi - lo);
      f2 = f(x2);
      best = std::min(best, f2);
    }
  }
  return best;
}

// The point of segment p1-q1 nearest to segment p2-q2.
Vector3 ClosestToSegment(const Vector3& p1, const Vector3& q1, const Vector3& p2, const Vector3& q2) {
  // The same solve as ClosestSegmentSegment, keeping only the point on the first segment; t serves
  // just to learn whether s must be solved again.
  constexpr float kParallel = 1e-6f;
  Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
  float s = 0;
  if (a <= kParallel) return p1;
  float c = glm::dot(d1, r);
  if (e <= kParallel) {
    s = std::clamp(-c / a, 0.0f, 1.0f);
  } else {
    float b = glm::dot(d1, d2);
    float denom = a * e - b * b;
    s = denom > 0 ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
    float t = (b * s + f) / e;
    if (t < 0)
      s = std::clamp(-c / a, 0.0f, 1.0f);
    else if (t > 1)
      s = std::clamp((b - c) / a, 0.0f, 1.0f);
  }
  return p1 + d1 * s;
}

// The parameter in [0, 1] of the point of segment p + t d (box-local) nearest to the
// box of half extents e. The squared distance is a sum over the axes of the part
// outside each slab, squared: convex, and one quadratic between the points where the
// segment crosses a slab face, so each piece's minimum is exact. Where the minimum is
// taken along a stretch (the segment runs through the box, or alongside a face), the
// middle of that stretch.
float NearestOnSegmentToBoxLocal(const Vector3& p, const Vector3& d, const Vector3& e) {
  // Both ends plus at most two face crossings on each of three axes: 2 + 2 * 3 = 8.
  float cuts[8];
  int n = 0;
  cuts[n++] = 0;
  cuts[n++] = 1;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < kParallelEpsilon) continue;
    for (float face : {-e[i], e[i]}) {
      float t = (face - p[i]) / d[i];
      if (t > 0 && t < 1) cuts[n++] = t;
    }
  }
  // At most eight values; std::sort here trips a false array-bounds warning of g++.
  for (int i = 1; i < n; ++i)
    for (int j = i; j > 0 && cuts[j] < cuts[j - 1]; --j) std::swap(cuts[j], cuts[j - 1]);
  auto f = [&](float t) { return SqrDistanceToBoxLocal(p + d * t, e); };
  float bestT = 0, bestF = f(0.0f);
  float flatLo = 1, flatHi = 0, flatF = 0;
  for (int k = 0; k + 1 < n; ++k) {
    float lo = cuts[k], hi = cuts[k + 1];
    if (!(hi > lo)) continue;
    float mid = (lo + hi) * 0.5f;
    float A = 0, B = 0;
    // Within a piece each coordinate stays on one side of its faces, so the midpoint tells which
    // axes contribute; their squares sum to A t^2 + B t plus a constant, least at -B / (2A).
    for (int i = 0; i < 3; ++i) {
      float v = p[i] + d[i] * mid;
      if (v > e[i] || v < -e[i]) {
        float c = p[i] - (v > e[i] ? e[i] : -e[i]);
        A += d[i] * d[i];
        B += 2 * d[i] * c;
      }
    }
    bool flat = A <= kParallelEpsilon * kParallelEpsilon;
    float t = flat ? mid : std::clamp(-B / (2 * A), lo, hi);
    float value = f(t);
    if (flat) {
      // A lower stretch replaces the one held, while one as low that touches it extends it, so
      // pieces split at a face crossing are joined again.
      if (flatLo > flatHi || value < flatF) {
        flatLo = lo;
        flatHi = hi;
        flatF = value;
      } else if (value <= flatF && lo <= flatHi) {
        flatHi = hi;
      }
    }
    if (value < bestF) {
      bestF = value;
      bestT = t;
    }
  }
  if (f(1.0f) < bestF) {
    bestF = f(1.0f);
    bestT = 1;
  }
  // The small tolerance lets a stretch win over a point that is lower only by rounding. For p =
  // (-3, 0, 0), d = (6, 0, 0) and half extents of 1, the cuts are 0, 1/3, 2/3 and 1, the middle
  // piece is flat at 0, and the result is 0.5.
  if (flatLo <= flatHi && flatF <= bestF * (1 + 1e-5f) + 1e-12f) return (flatLo + flatHi) * 0.5f;
  return bestT;
}

// The point of segment a-b nearest to the shape.
Vector3 ClosestOnSegmentTo(const WorldShape& s, const Vector3& a, const Vector3& b) {
  switch (s.kind) {
    case ShapeKind::Sphere:
      return ClosestOnSegment(a, b, s.center);
    case ShapeKind::Capsule:
      return ClosestToSegment(a, b, s.a, s.b);
    case ShapeKind::Box: {
      // Rotation and shift keep distances, so the parameter found in the box's frame holds on the
      // world segment as well; d is a direction and takes only the rotation.
      Vector3 p = ToLocal(s, a);
      Vector3 d = glm::conjugate(s.rotation) * (b - a);
      return a + (b - a) * NearestOnSegmentToBoxLocal(p, d, s.halfExtents);
    }
  }
  return a;
}

// The way out of the shape for a point inside it: the normal and the distance.
void ExitOf(const WorldShape& s, const Vector3& p, Vector3& normal, float& depth) {
  switch (s.kind) {
    case ShapeKind::Box: {
      Vector3 local = glm::conjugate(s.rotation) * (p - s.center);
      int axis = 0;
      float least = 1e30f;
      for (int i = 0; i < 3; ++i) {
        // The distance to the nearer face on this axis; the least one is the shortest way out, and
        // on equal room the earlier axis stays.
        float room = s.halfExtents[i] - std::fabs(local[i]);
        if (room < least) {
          least = room;
          axis = i;
        }
      }
      Vector3 n{0.0f};
      n[axis] = local[axis] < 0 ? -1.0f : 1.0f;
      normal = s.rotation * n;
      depth = std::max(least, 0.0f);
      return;
    }
    case ShapeKind::Sphere:
    case ShapeKind::Capsule: {
      Vector3 core = s.kind == ShapeKind::Sphere ? s.center : ClosestOnSegment(s.a, s.b, p);
      Vector3 d = p - core;
      float len = glm::length(d);
      // On the core itself there is no direction to normalise, so math::Up stands in.
      normal = len > 1e-6f ? d / len : math::Up;
      depth = std::max(s.radius - len, 0.0f);
      return;
    }
  }
}

// The contact of the capsule (segment a-b, radius) with the shape.
ShapeContact ContactWith(const WorldShape& s, const Vector3& a, const Vector3& b, float radius) {
  Vector3 onSegment = ClosestOnSegmentTo(s, a, b);
  Vector3 onShape = physics::ClosestPoint(s, onSegment);
  Vector3 d = onSegment - onShape;
  float dist = glm::length(d);
  ShapeContact c;
  // With radius 0.5, a core 0.3 from the surface gives depth 0.2, and one 0.8 away gives -0.3, a
  // gap. A core that reaches the shape leaves no direction in d, so ExitOf supplies one and its
  // distance to the surface is added to the radius.
  if (dist > 1e-6f) {
    c.normal = d / dist;
    c.depth = radius - dist;
    c.point = onShape;
  } else {
    float inside = 0;
    ExitOf(s, onSegment, c.normal, inside);
    c.depth = radius + inside;
    c.point = onSegment + c.normal * inside;
  }
  return c;
}

// The least push of box S out of box T over the 15 separating axes: the normal from
// T towards S and the overlap along it (negative when apart). Face axes win ties
// against edge axes, so boxes resting face to face push straight apart.
ShapeContact BoxBoxContact(const WorldShape& S, const WorldShape& T) {
  glm::mat3 a = Axes(S.rotation), b = Axes(T.rotation);
  Vector3 d = S.center - T.center;
  ShapeContact best;
  float bestScore = 1e30f;
  bool any = false;
  auto consider = [&](Vector3 axis, float bias) {
    float len = glm::length(axis);
    // Parallel edges give a cross product near zero, which has no usable direction; the face axes
    // cover that case.
    if (len < 1e-4f) return;
    axis /= len;
    float ra = 0, rb = 0;
    for (int k = 0; k < 3; ++k) {
      ra += S.halfExtents[k] * std::fabs(glm::dot(a[k], axis));
      rb += T.halfExtents[k] * std::fabs(glm::dot(b[k], axis));
    }
    float along = glm::dot(d, axis);
    float overlap = ra + rb - std::fabs(along);
    float score = overlap * bias;
    if (any && score >= bestScore) return;
    any = true;
    bestScore = score;
    best.depth = overlap;
    best.normal = along < 0 ? -axis : axis;
  };
  for (int i = 0; i < 3; ++i) consider(a[i], 1.0f);
  for (int i = 0; i < 3; ++i) consider(b[i], 1.0f);
  // The 1.05 lets an edge axis win a real overlap only when it is clearly smaller: against a face
  // overlap of 0.10, an edge overlap of 0.097 scores 0.10185 and loses, while 0.09 scores 0.0945
  // and wins.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) consider(glm::cross(a[i], b[j]), 1.05f);
  best.point = ClosestPoint(T, S.center);
  return best;
}

// A separating-axis test: the boxes are apart as soon as, on one axis, the distance between
// centres exceeds both projected half sizes plus the margin. The work is done in A's frame, with
// R[i][j] the cosine between a[i] and b[j].
bool BoxBox(const WorldShape& A, const WorldShape& B, float margin) {
  glm::mat3 a = Axes(A.rotation), b = Axes(B.rotation);
  const Vector3& ea = A.halfExtents;
  const Vector3& eb = B.halfExtents;
  float R[3][3], AbsR[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      R[i][j] = glm::dot(a[i], b[j]);
      // The epsilon enlarges the projections slightly, so that near-parallel edges, whose cross
      // product almost vanishes, do not report a separation that is only rounding.
      AbsR[i][j] = std::fabs(R[i][j]) + kParallelEpsilon;
    }
  Vector3 d = B.center - A.center;
  float t[3] = {glm::dot(d, a[0]), glm::dot(d, a[1]), glm::dot(d, a[2])};
  for (int i = 0; i < 3; ++i) {
    float rb = eb[0] * AbsR[i][0] + eb[1] * AbsR[i][1] + eb[2] * AbsR[i][2];
    if (std::fabs(t[i]) > ea[i] + rb + margin) return false;
  }
  for (int j = 0; j < 3; ++j) {
    float ra = ea[0] * AbsR[0][j] + ea[1] * AbsR[1][j] + ea[2] * AbsR[2][j];
    float tj = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
    if (std::fabs(tj) > ra + eb[j] + margin) return false;
  }
  // The nine edge-edge axes a[i] x b[j].
  for (int i = 0; i < 3; ++i) {
    int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      float ra = ea[i1] * AbsR[i2][j] + ea[i2] * AbsR[i1][j];
      float rb = eb[j1] * AbsR[i][j2] + eb[j2] * AbsR[i][j1];
      float tt = t[i2] * R[i1][j] - t[i1] * R[i2][j];
      if (std::fabs(tt) > ra + rb + margin) return false;
    }
  }
  return true;
}

bool SphereBox(const WorldShape& sphere, const WorldShape& box, float margin) {
  float r = sphere.radius + margin;
  return SqrDistanceToBoxLocal(ToLocal(box, sphere.center), box.halfExtents) <= r * r;
}

bool CapsuleBox(const WorldShape& capsule, const WorldShape& box, float margin) {
  float r = capsule.radius + margin;
  float d2 = SqrDistanceSegmentBoxLocal(ToLocal(box, capsule.a), ToLocal(box, capsule.b), box.halfExtents, r * r);
  return d2 <= r * r;
}

// Solves t^2 + 2bt + cc = 0, which relies on d having unit length. From (0, 0, -5) along +z at a
// unit sphere on the origin, b is -5, cc is 24 and disc is 1, so t is 4.
std::optional<float> RaySphere(const Vector3& o, const Vector3& d, const Vector3& c, float r) {
  Vector3 m = o - c;
  float b = glm::dot(m, d);
  float cc = glm::dot(m, m) - r * r;
  if (cc > 0 && b > 0) return std::nullopt;
  float disc = b * b - cc;
  if (disc < 0) return std::nullopt;
  float t = -b - std::sqrt(disc);
  if (t < 0) return std::nullopt;  // starts inside
  return t;
}

}  // namespace

WorldShape WorldShape::Box(const Vector3& center, const Quaternion& rotation, const Vector3& halfExtents) {
  WorldShape s;
  s.kind = ShapeKind::Box;
  s.center = center;
  s.rotation = rotation;
  s.halfExtents = glm::abs(halfExtents);
  glm::mat3 m = Axes(rotation);
  Vector3 ext{0.0f};
  // Each world half size sums the absolute parts of the box axes: a cube of half extent 1 turned
  // 45 degrees about y gets about (1.414, 1, 1.414).
  for (int j = 0; j < 3; ++j) ext += glm::abs(m[j]) * s.halfExtents[j];
  s.bounds = {center - ext, center + ext};
  return s;
}

// a and b keep their zero defaults, so code that treats a sphere as a segment must take center for
// both ends.
WorldShape WorldShape::Sphere(const Vector3& center, float radius) {
  WorldShape s;
  s.kind = ShapeKind::Sphere;
  s.center = center;
  s.radius = std::fabs(radius);
  s.bounds = {center - Vector3(s.radius), center + Vector3(s.radius)};
  return s;
}

WorldShape WorldShape::Capsule(const Vector3& a, const Vector3& b, float radius) {
  WorldShape s;
  s.kind = ShapeKind::Capsule;
  s.a = a;
  s.b = b;
  s.center = (a + b) * 0.5f;
  s.radius = std::fabs(radius);
  s.bounds = {glm::min(a, b) - Vector3(s.radius), glm::max(a, b) + Vector3(s.radius)};
  return s;
}

ShapeContact SegmentContact(const WorldShape& s, const Vector3& a, const Vector3& b, float radius) {
  return ContactWith(s, a, b, radius);
}

ShapeContact Penetration(const WorldShape& s, const WorldShape& t) {
  auto core = [](const WorldShape& x, Vector3& a, Vector3& b) {
    a = x.kind == ShapeKind::Sphere ? x.center : x.a;
    b = x.kind == ShapeKind::Sphere ? x.center : x.b;
  };
  Vector3 a, b;
  if (s.kind != ShapeKind::Box) {
    core(s, a, b);
    return ContactWith(t, a, b, s.radius);
  }
  // ContactWith runs here with the roles swapped, so its normal points out of s and has to be
  // negated; point stays on the surface of s instead of t.
  if (t.kind != ShapeKind::Box) {
    core(t, a, b);
    ShapeContact c = ContactWith(s, a, b, t.radius);
    c.normal = -c.normal;
    return c;
  }
  return BoxBoxContact(s, t);
}

bool Overlap(const WorldShape& s, const WorldShape& t, float margin) {
  // A cheap reject; the margin has to widen the bounds here too, or shapes within the margin would
  // be dropped before the exact test.
  if (!s.bounds.Overlaps(t.bounds, margin)) return false;
  using K = ShapeKind;
  if (s.kind == K::Box && t.kind == K::Box) return BoxBox(s, t, margin);
  if (s.kind == K::Sphere && t.kind == K::Box) return SphereBox(s, t, margin);
  if (s.kind == K::Box && t.kind == K::Sphere) return SphereBox(t, s, margin);
  if (s.kind == K::Capsule && t.kind == K::Box) return CapsuleBox(s, t, margin);
  if (s.kind == K::Box && t.kind == K::Capsule) return CapsuleBox(t, s, margin);
  // Spheres and capsules are both points or segments with a radius.
  Vector3 sa = s.kind == K::Sphere ? s.center : s.a, sb = s.kind == K::Sphere ? s.center : s.b;
  Vector3 ta = t.kind == K::Sphere ? t.center : t.a, tb = t.kind == K::Sphere ? t.center : t.b;
  Vector3 c1, c2;
  ClosestSegmentSegment(sa, sb, ta, tb, c1, c2);
  float r = s.radius + t.radius + margin;
  Vector3 d = c1 - c2;
  return glm::dot(d, d) <= r * r;
}

Vector3 ClosestPoint(const WorldShape& s, const Vector3& p) {
  switch (s.kind) {
    case ShapeKind::Box: {
      Vector3 local = glm::clamp(ToLocal(s, p), -s.halfExtents, s.halfExtents);
      return s.center + s.rotation * local;
    }
    case ShapeKind::Sphere:
    case ShapeKind::Capsule: {
      Vector3 core = s.kind == ShapeKind::Sphere ? s.center : ClosestOnSegment(s.a, s.b, p);
      Vector3 d = p - core;
      float len = glm::length(d);
      if (len <= s.radius) return p;
      return core + d * (s.radius / len);
    }
  }
  return p;
}

bool Contains(const WorldShape& s, const Vector3& p) {
  switch (s.kind) {
    case ShapeKind::Box: {
      Vector3 local = glm::abs(ToLocal(s, p));
      return local.x <= s.halfExtents.x && local.y <= s.halfExtents.y && local.z <= s.halfExtents.z;
    }
    case ShapeKind::Sphere: {
      Vector3 d = p - s.center;
      return glm::dot(d, d) <= s.radius * s.radius;
    }
    case ShapeKind::Capsule: {
      Vector3 d = p - ClosestOnSegment(s.a, s.b, p);
      return glm::dot(d, d) <= s.radius * s.radius;
    }
  }
  return false;
}

std::optional<RayHit> Raycast(const WorldShape& s, const Vector3& origin, const Vector3& direction, float maxDistance) {
  // Contains counts the surface as inside, so a ray that starts exactly on it also hits nothing.
  if (Contains(s, origin)) return std::nullopt;
  switch (s.kind) {
    case ShapeKind::Sphere: {
      auto t = RaySphere(origin, direction, s.center, s.radius);
      if (!t || *t > maxDistance) return std::nullopt;
      return RayHit{*t, math::Normalize(origin + direction * *t - s.center)};
    }
    case ShapeKind::Box: {
      Vector3 o = ToLocal(s, origin);
      Vector3 d = glm::conjugate(s.rotation) * direction;
      float tmin = 0, tmax = maxDistance;
      int axis = -1;
      float sign = 0;
      for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < kParallelEpsilon) {
          if (o[i] < -s.halfExtents[i] || o[i] > s.halfExtents[i]) return std::nullopt;
          continue;
        }
        float t1 = (-s.halfExtents[i] - o[i]) / d[i], t2 = (s.halfExtents[i] - o[i]) / d[i];
        // Going along the positive axis the ray enters by the negative face, and after a swap by
        // the positive one. From (-5, 0, 0) along +x at half extents of 1, t1 is 4, t2 is 6 and
        // the normal is (-1, 0, 0).
        float enterSign = -1;
        if (t1 > t2) {
          std::swap(t1, t2);
          enterSign = 1;
        }
        if (t1 > tmin) {
          tmin = t1;
          axis = i;
          sign = enterSign;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return std::nullopt;
      }
      if (axis < 0) return std::nullopt;
      Vector3 n{0.0f};
      n[axis] = sign;
      return RayHit{tmin, s.rotation * n};
    }
    case ShapeKind::Capsule: {
      std::optional<RayHit> best;
      // The capsule is the union of two end spheres and a cylinder; the ray starts outside all
      // three, so its first hit is the nearest entry among them.
      auto consider = [&](float t, const Vector3& normal) {
        if (t >= 0 && t <= maxDistance && (!best || t < best->distance)) best = RayHit{t, normal};
      };
      for (const Vector3& c : {s.a, s.b})
        if (auto t = RaySphere(origin, direction, c, s.radius)) consider(*t, math::Normalize(origin + direction * *t - c));
      Vector3 axisVec = s.b - s.a;
      float len = glm::length(axisVec);
      if (len > kParallelEpsilon) {
        Vector3 n = axisVec / len;
        Vector3 m = origin - s.a;
        Vector3 md = m - n * glm::dot(m, n);
        Vector3 dd = direction - n * glm::dot(direction, n);
        float A = glm::dot(dd, dd);
        // A ray along the axis can enter only through an end sphere.
        if (A > kParallelEpsilon) {
          float B = 2 * glm::dot(md, dd);
          float C = glm::dot(md, md) - s.radius * s.radius;
          float disc = B * B - 4 * A * C;
          if (disc >= 0) {
            float t = (-B - std::sqrt(disc)) / (2 * A);
            Vector3 p = origin + direction * t;
            float along = glm::dot(p - s.a, n);
            // Entries past either end are dropped: the cylinder's flat ends lie inside the end
            // spheres, whose own hits are already counted.
            if (along >= 0 && along <= len) consider(t, math::Normalize(p - (s.a + n * along)));
          }
        }
      }
      return best;
    }
  }
  return std::nullopt;
}

}  // namespace engine::physics
