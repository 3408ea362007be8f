#pragma once
// Vector and rotation maths in the original engine's conventions, over glm.
//
// Conventions: left-handed, y up, z forward, x right. Euler angles are in degrees and
// applied Z, then X, then Y (q = Y * X * Z). Rotating up by +90 degrees about the
// right axis gives forward. Normalising a vector of length at most 1e-5 gives zero;
// vectors are approximately equal below a squared distance of 9.9999994e-11.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <cstdint>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;  // glm order of construction: (w, x, y, z)

struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  bool operator==(const Color&) const = default;
};

struct Bounds {
  Vector3 center{0.0f};
  Vector3 size{0.0f};
  Vector3 Extents() const { return size * 0.5f; }
  Vector3 Min() const { return center - Extents(); }
  Vector3 Max() const { return center + Extents(); }
  bool Contains(const Vector3& p) const;
  Vector3 ClosestPoint(const Vector3& p) const;
};

namespace math {

inline constexpr float Epsilon = 1e-5f;
inline constexpr float ApproxSqrEpsilon = 9.9999994e-11f;
inline constexpr float Rad2Deg = 57.29578f;
inline constexpr float Deg2Rad = 0.017453292f;
inline constexpr float Pi = 3.14159265358979f;

inline const Vector3 Zero{0, 0, 0};
inline const Vector3 One{1, 1, 1};
inline const Vector3 Up{0, 1, 0};
inline const Vector3 Down{0, -1, 0};
inline const Vector3 Forward{0, 0, 1};
inline const Vector3 Back{0, 0, -1};
inline const Vector3 Right{1, 0, 0};
inline const Vector3 Left{-1, 0, 0};
inline const Quaternion Identity{1, 0, 0, 0};

// A quaternion from components in x, y, z, w order.
inline Quaternion Quat(float x, float y, float z, float w) { return Quaternion(w, x, y, z); }

// The small ones are inline: moves and contact tests call them in their inner loops.
inline float SqrMagnitude(const Vector3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
inline float Magnitude(const Vector3& v) { return std::sqrt(SqrMagnitude(v)); }
inline Vector3 Normalize(const Vector3& v) {
  float m = Magnitude(v);
  return m > Epsilon ? v / m : Zero;
}
Vector2 Normalize(const Vector2& v);
inline float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3 Cross(const Vector3& a, const Vector3& b);
inline float Distance(const Vector3& a, const Vector3& b) { return Magnitude(a - b); }
bool Approximately(const Vector3& a, const Vector3& b);  // the engine's == on vectors
bool Approximately(float a, float b);
float Angle(const Vector3& from, const Vector3& to);  // unsigned, degrees
float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta);
Vector3 Lerp(const Vector3& a, const Vector3& b, float t);  // t clamped to [0, 1]
inline Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
  float sq = SqrMagnitude(v);
  if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
  return v;
}

inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
float Lerp(float a, float b, float t);  // t clamped
float InverseLerp(float a, float b, float v);
float MoveTowards(float current, float target, float maxDelta);
float Sign(float v);  // 1 for v >= 0, else -1
// Rounds to the nearest integer, halves to even (as the engine and the game do).
int RoundToInt(float v);
double RoundHalfEven(double v, int decimals = 0);

Quaternion Euler(float x, float y, float z);
Quaternion Euler(const Vector3& degrees);
Vector3 EulerAngles(const Quaternion& q);  // degrees, each in [0, 360)
Quaternion AngleAxis(float degrees, const Vector3& axis);
// Identity for a zero forward; up defaults to world up.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Up);
float Dot(const Quaternion& a, const Quaternion& b);
float Angle(const Quaternion& a, const Quaternion& b);  // degrees; 0 when |dot| > 0.999999
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);  // t clamped, shorter arc
Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);  // normalized, t clamped, shorter arc
Quaternion Inverse(const Quaternion& q);
Quaternion Normalize(const Quaternion& q);
inline Vector3 Rotate(const Quaternion& q, const Vector3& v) { return q * v; }

}  // namespace math
}  // namespace engine
