#pragma once
// Layer masks: one bit per object layer (0-31).
//
// In data files a mask is its integer value (bit n set = layer n included).
#include <cstdint>
#include <initializer_list>
#include <string>

#include "engine/serialization/Archive.h"

namespace engine {

struct LayerMask {
  std::int32_t value = 0;

  static constexpr std::int32_t kEverything = -1;
  // Every layer but 2 (the layer that ray casts ignore by default).
  static constexpr std::int32_t kDefaultRaycastLayers = ~(1 << 2);

  static LayerMask Everything() { return {kEverything}; }
  static LayerMask Nothing() { return {0}; }
  static LayerMask DefaultRaycastLayers() { return {kDefaultRaycastLayers}; }
  static LayerMask Of(std::initializer_list<int> layers) {
    LayerMask m;
    for (int layer : layers)
      if (layer >= 0 && layer < 32) m.value |= static_cast<std::int32_t>(1u << layer);
    return m;
  }

  // Whether `layer` is in the mask; layers outside 0-31 never are.
  bool Contains(int layer) const {
    return layer >= 0 && layer < 32 && (static_cast<std::uint32_t>(value) & (1u << layer)) != 0;
  }
  bool operator==(const LayerMask&) const = default;
};

template <>
struct TypeName<LayerMask> {
  static std::string Get() { return "LayerMask"; }
};

template <>
struct JsonValue<LayerMask> {
  static void Write(Json& out, const LayerMask& m, Archive& at) { JsonValue<std::int32_t>::Write(out, m.value, at); }
  static void Read(const Json& in, LayerMask& m, Archive& at) {
    // Masks are bit sets: a value written unsigned (e.g. 4294967295) is the same mask.
    if (in.is_number_unsigned() && in.get<std::uint64_t>() <= 0xFFFFFFFFull) {
      m.value = static_cast<std::int32_t>(static_cast<std::uint32_t>(in.get<std::uint64_t>()));
      return;
    }
    JsonValue<std::int32_t>::Read(in, m.value, at);
  }
};

}  // namespace engine
