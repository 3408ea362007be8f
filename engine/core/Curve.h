#pragma once
// Keyframed curves: a value over time, for easing, ramps and fades.
//
// Promises:
// - Between two keys the value is the cubic Hermite spline through them, with the
//   first key's out tangent and the second key's in tangent (slopes in value per unit
//   of time). Before the first key and after the last the value is held (clamped).
// - No keys: 0. Keys are kept sorted by time (equal times keep their order).
// - In data files a curve is its list of keys, each [time, value, inTangent, outTangent].
#include <string>
#include <vector>

#include "engine/serialization/Archive.h"

namespace engine {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
  bool operator==(const Keyframe&) const = default;
};

class Curve {
 public:
  Curve() = default;
  explicit Curve(std::vector<Keyframe> keys);

  // A straight line from (t0, v0) to (t1, v1).
  static Curve Linear(float t0, float v0, float t1, float v1);
  // From (t0, v0) to (t1, v1) with flat ends (a smooth step).
  static Curve EaseInOut(float t0, float v0, float t1, float v1);

  float Evaluate(float time) const;

  const std::vector<Keyframe>& Keys() const { return keys_; }
  void SetKeys(std::vector<Keyframe> keys);
  bool Empty() const { return keys_.empty(); }
  bool operator==(const Curve&) const = default;

 private:
  std::vector<Keyframe> keys_;
};

template <>
struct TypeName<Keyframe> {
  static std::string Get() { return "Keyframe"; }
};
template <>
struct TypeName<Curve> {
  static std::string Get() { return "Curve"; }
};

template <>
struct JsonValue<Keyframe> {
  static void Write(Json& out, const Keyframe& k, Archive& at) {
    float f[4] = {k.time, k.value, k.inTangent, k.outTangent};
    out = detail::WriteFloats(f, 4, at);
  }
  static void Read(const Json& in, Keyframe& k, Archive& at) {
    float f[4];
    detail::ReadFloats(in, f, 4, at);
    k = Keyframe{f[0], f[1], f[2], f[3]};
  }
};

template <>
struct JsonValue<Curve> {
  static void Write(Json& out, const Curve& c, Archive& at) { JsonValue<std::vector<Keyframe>>::Write(out, c.Keys(), at); }
  static void Read(const Json& in, Curve& c, Archive& at) {
    std::vector<Keyframe> keys;
    JsonValue<std::vector<Keyframe>>::Read(in, keys, at);
    c.SetKeys(std::move(keys));
  }
};

}  // namespace engine
