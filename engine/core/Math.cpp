/*
 * Vector, angle and quaternion helpers that keep no state. Angles are in degrees at the interface
 * and in radians only around the trigonometric calls. The rotation functions build on each other:
 * Euler multiplies three AngleAxis results, EulerAngles undoes that product, and RotateTowards
 * turns a limit in degrees into a fraction for SlerpUnclamped.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <limits>

namespace engine {

bool Bounds::Contains(const Vector3& p) const {
  Vector3 lo = Min(), hi = Max();
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

Vector3 Bounds::ClosestPoint(const Vector3& p) const { return glm::clamp(p, Min(), Max()); }

namespace math {

Vector2 Normalize(const Vector2& v) {
  float m = std::sqrt(v.x * v.x + v.y * v.y);
  return m > Epsilon ? v / m : Vector2(0.0f);
}

Vector3 Cross(const Vector3& a, const Vector3& b) { return glm::cross(a, b); }
bool Approximately(const Vector3& a, const Vector3& b) { return SqrMagnitude(a - b) < ApproxSqrEpsilon; }

bool Approximately(float a, float b) {
  // The tolerance grows with the larger magnitude, about 0.001 at 1000, but never drops below 8
  // epsilons (about 9.5e-7), so values near zero can still match.
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), std::numeric_limits<float>::epsilon() * 8);
}

float Angle(const Vector3& from, const Vector3& to) {
  float denom = std::sqrt(SqrMagnitude(from) * SqrMagnitude(to));
  if (denom < 1e-15f) return 0;
  // Rounding can push the quotient slightly past 1 or -1, where acos would return NaN.
  float d = Clamp(Dot(from, to) / denom, -1.0f, 1.0f);
  return std::acos(d) * Rad2Deg;
}

float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
  float unsignedAngle = Angle(from, to);
  Vector3 c = Cross(from, to);
  // Sign gives 1 for 0, so opposite vectors, whose cross product is zero, yield +180 whatever the
  // axis.
  float s = Sign(axis.x * c.x + axis.y * c.y + axis.z * c.z);
  return unsignedAngle * s;
}

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
  Vector3 d = target - current;
  float sq = SqrMagnitude(d);
  // Squaring loses the sign of maxDelta, hence the separate test: a negative step never counts as
  // arriving and moves away from the target. The zero test also keeps the division below from
  // dividing by zero.
  if (sq == 0 || (maxDelta >= 0 && sq <= maxDelta * maxDelta)) return target;
  float dist = std::sqrt(sq);
  return current + d / dist * maxDelta;
}

Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
  t = Clamp01(t);
  return a + (b - a) * t;
}

float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
// Equal ends would divide by zero, so they give 0. Between 10 and 20, 15 gives 0.5.
float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }

float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

float Sign(float v) { return v >= 0 ? 1.0f : -1.0f; }

int RoundToInt(float v) { return static_cast<int>(std::nearbyint(static_cast<double>(v))); }

double RoundHalfEven(double v, int decimals) {
  double scale = std::pow(10.0, decimals);
  double scaled = v * scale;
  double r = std::nearbyint(scaled);  // default rounding mode: halves to even
  return r / scale;
}

Quaternion AngleAxis(float degrees, const Vector3& axis) {
  Vector3 n = Normalize(axis);
  if (n == Zero) return Identity;
  // A quaternion stores the half angle: 90 degrees about up uses 45, giving y = w = 0.7071.
  float half = degrees * Deg2Rad * 0.5f;
  float s = std::sin(half);
  return Quat(n.x * s, n.y * s, n.z * s, std::cos(half));
}

Quaternion Euler(float x, float y, float z) {
  return AngleAxis(y, Up) * AngleAxis(x, Right) * AngleAxis(z, Forward);
}
Quaternion Euler(const Vector3& d) { return Euler(d.x, d.y, d.z); }

Vector3 EulerAngles(const Quaternion& q) {
  // Inverse of Y * X * Z: read the angles off the rotation matrix.
  glm::mat3 m = glm::mat3_cast(Normalize(q));
  // m[col][row]
  float sx = -m[2][1];
  // Rounding may leave the sine just outside the range asin accepts.
  sx = Clamp(sx, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::fabs(sx) < 0.9999999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // With x at plus or minus 90 degrees, y and z turn about the same line and only their
    // combination can be recovered. All of it goes to y, and z is 0.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  // fmod keeps the sign, so -30 becomes 330. A tiny negative such as -1e-6 rounds to exactly 360
  // when 360 is added; the last test turns that into 0.
  auto wrap = [](float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;
    return r;
  };
  return {wrap(x * Rad2Deg), wrap(y * Rad2Deg), wrap(z * Rad2Deg)};
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
  Vector3 f = Normalize(forward);
  if (f == Zero) return Identity;
  // In these axes up cross forward is right. The result is zero when the two are parallel or up is
  // zero.
  Vector3 r = Normalize(Cross(up, f));
  if (r == Zero) {
    // Forward parallel to up: pick any right that is perpendicular.
    r = Normalize(Cross(std::fabs(f.y) < 0.999f ? Up : Right, f));
  }
  Vector3 u = Cross(f, r);
  glm::mat3 m(r, u, f);  // columns: x, y, z axes
  return Normalize(glm::quat_cast(m));
}

float Dot(const Quaternion& a, const Quaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

float Angle(const Quaternion& a, const Quaternion& b) {
  // q and -q are the same rotation, so the sign of the dot product is dropped. The acos is half
  // the turn, hence the doubling.
  float d = std::min(std::fabs(Dot(a, b)), 1.0f);
  return d > 0.999999f ? 0.0f : std::acos(d) * 2.0f * Rad2Deg;
}

Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
  Quaternion to = b;
  float cosom = Dot(a, b);
  // Negating b keeps its rotation but makes the blend follow the shorter arc.
  if (cosom < 0) {
    cosom = -cosom;
    to = -b;
  }
  float s0, s1;
  // For nearly equal rotations sinom approaches zero, so plain linear weights replace the
  // division.
  if (1.0f - cosom > 1e-6f) {
    float omega = std::acos(cosom);
    float sinom = std::sin(omega);
    s0 = std::sin((1.0f - t) * omega) / sinom;
    s1 = std::sin(t * omega) / sinom;
  } else {
    s0 = 1.0f - t;
    s1 = t;
  }
  return Normalize(Quaternion(s0 * a.w + s1 * to.w, s0 * a.x + s1 * to.x, s0 * a.y + s1 * to.y, s0 * a.z + s1 * to.z));
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) { return SlerpUnclamped(a, b, Clamp01(t)); }

Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) {
  t = Clamp01(t);
  Quaternion to = Dot(a, b) < 0 ? -b : b;
  Quaternion r(a.w + (to.w - a.w) * t, a.x + (to.x - a.x) * t, a.y + (to.y - a.y) * t, a.z + (to.z - a.z) * t);
  return Normalize(r);
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
  float angle = Angle(from, to);
  // This also covers rotations too close to tell apart, and it keeps the division below from
  // dividing by zero. With 90 degrees between them and a limit of 30, t is 1/3; a negative limit
  // gives a negative t and turns away from the target.
  if (angle == 0.0f) return to;
  return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
}

Quaternion Inverse(const Quaternion& q) { return glm::inverse(q); }

Quaternion Normalize(const Quaternion& q) {
  float m = std::sqrt(Dot(q, q));
  if (m < std::numeric_limits<float>::epsilon()) return Identity;
  return Quaternion(q.w / m, q.x / m, q.y / m, q.z / m);
}

}  // namespace math
}  // namespace engine
