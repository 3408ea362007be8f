#pragma once
// The physics world's lasting index of its colliders (used by the physics world;
// game code goes through Physics queries and character controllers).
//
// Promises:
// - Each tracked collider has a proxy holding its world shape as of the last
//   Refresh: a proxy is marked dirty when its transform's world placement or the
//   collider's shape fields change, and every query refreshes the dirty ones first,
//   so queries see every shape as it is now while an unmoved collider's shape is
//   never computed again.
// - Proxies sit in a uniform grid of kCellSize cells (its rows lifted by kGridLift) by
//   their bounds (widened by the contact offset); a proxy spanning more than kMaxCells cells is kept in a list
//   that every query checks. A query visits each proxy whose bounds may meet the
//   region at most once, and never one that cannot.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Trackable.h"
#include "engine/physics/Shapes.h"

namespace engine {
class Collider;
}

namespace engine::physics {

struct CellRange {
  int lo[3];
  int hi[3];
  long long Count() const {
    long long n = 1;
    for (int i = 0; i < 3; ++i) n *= static_cast<long long>(hi[i]) - lo[i] + 1;
    return n;
  }
  bool Empty() const { return lo[0] > hi[0] || lo[1] > hi[1] || lo[2] > hi[2]; }
  bool operator==(const CellRange& o) const;
};

inline constexpr int kCellLimit = 1 << 20;
// The cell of coordinate `v` in cells of 1 / inverseSize, clamped to +-kCellLimit.
// Inline and without a floor call: every query and every moved proxy takes six.
inline int CellOf(float v, float inverseSize) {
  double c = static_cast<double>(v) * inverseSize;
  if (!(c >= -kCellLimit)) return -kCellLimit;  // also NaN
  if (c >= kCellLimit - 1) return kCellLimit - 1;
  int i = static_cast<int>(c);
  return c < i ? i - 1 : i;
}
// The cells of the box widened by `margin`.
inline CellRange RangeOf(const Aabb& b, float inverseSize, float margin) {
  CellRange r;
  for (int i = 0; i < 3; ++i) {
    r.lo[i] = CellOf(b.min[i] - margin, inverseSize);
    r.hi[i] = CellOf(b.max[i] + margin, inverseSize);
  }
  return r;
}
inline std::uint64_t CellKey(int x, int y, int z) {
  auto u = [](int v) { return static_cast<std::uint64_t>(v + kCellLimit); };
  return (u(x) << 42) | (u(y) << 21) | u(z);
}

// The grid's cells by key: an open-addressing table over a list of id lists. Cells
// are never dropped (an emptied one stays), so a lookup is a multiply and a probe or
// two, with no node to chase.
class CellMap {
 public:
  std::vector<int>* Find(std::uint64_t key) {
    if (slots_.empty()) return nullptr;
    for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
      int slot = slots_[i];
      if (slot < 0) return nullptr;
      if (keys_[i] == key) return &lists_[static_cast<std::size_t>(slot)];
    }
  }
  // The cell's list, made empty when new; valid until the next new cell.
  std::vector<int>& operator[](std::uint64_t key);
  std::size_t size() const { return lists_.size(); }
  std::vector<std::vector<int>>& Lists() { return lists_; }

 private:
  std::size_t Home(std::uint64_t key) const {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_) & mask_;
  }
  void Place(std::uint64_t key, int slot);
  void Grow();

  std::vector<std::uint64_t> keys_;
  std::vector<int> slots_;  // index in lists_, or -1 for a free place
  std::vector<std::vector<int>> lists_;
  std::vector<std::uint64_t> listKeys_;  // lists_'s keys, for regrowing
  std::size_t mask_ = 0;
  int shift_ = 63;
};

class BroadPhase {
 public:
  static constexpr float kCellSize = 4.0f;
  static constexpr long long kMaxCells = 64;

  struct Proxy {
    std::uint32_t mark = 0;  // the last query that met it
    int entry = -1;          // free for the physics step's use
    Ref<Collider> collider;
    WorldShape shape;
    CellRange cells{};
    bool placed = false;     // in the grid or the oversized list
    bool oversized = false;
    bool dirty = false;
  };

  int Add(Collider& collider);  // dirty until the next refresh
  void Remove(int id);
  void MarkDirty(int id);
  // Brings every dirty proxy up to date.
  void Refresh();
  // Drops the proxies of colliders destroyed without being removed.
  void PurgeDead();

  Proxy& At(int id) { return proxies_[static_cast<std::size_t>(id)]; }
  // The proxy's shape, refreshed first when it is dirty.
  const WorldShape& ShapeOf(int id);

  // Calls fn(proxy) for every live proxy whose bounds overlap `box` widened by
  // `margin`. fn must not add or remove colliders.
  template <class F>
  void ForEachInBox(const Aabb& box, float margin, F&& fn) {
    Refresh();
    std::uint32_t mark = ++mark_;
    auto visit = [&](int id) {
      Proxy& p = proxies_[static_cast<std::size_t>(id)];
      if (p.mark == mark) return;
      p.mark = mark;
      if (p.shape.bounds.Overlaps(box, margin) && p.collider) fn(p);
    };
    for (int id : oversized_) visit(id);
    CellRange r = CellsOf(box, margin + kQueryMargin);
    if (!Clip(r)) return;
    if (r.Count() > static_cast<long long>(cells_.size())) {
      for (auto& ids : cells_.Lists())
        for (int id : ids) visit(id);
      return;
    }
    for (int x = r.lo[0]; x <= r.hi[0]; ++x)
      for (int y = r.lo[1]; y <= r.hi[1]; ++y)
        for (int z = r.lo[2]; z <= r.hi[2]; ++z) {
          if (std::vector<int>* ids = cells_.Find(CellKey(x, y, z)))
            for (int id : *ids) visit(id);
        }
  }

  // Calls fn(proxy) for every live proxy whose cells the ray from `origin` along the
  // unit `direction` passes within `limit()` (re-read after every call, so a caller
  // that keeps the nearest hit stops the walk early), nearer cells first; the
  // oversized proxies come first.
  template <class F, class L>
  void ForEachAlongRay(const Vector3& origin, const Vector3& direction, L&& limit, F&& fn) {
    Refresh();
    std::uint32_t mark = ++mark_;
    auto visit = [&](int id) {
      Proxy& p = proxies_[static_cast<std::size_t>(id)];
      if (p.mark == mark) return;
      p.mark = mark;
      if (p.collider) fn(p);
    };
    for (int id : oversized_) visit(id);
    WalkRay(origin + Vector3(0.0f, kGridLift, 0.0f), direction, limit, [&](std::uint64_t key) {
      if (std::vector<int>* ids = cells_.Find(key))
        for (int id : *ids) visit(id);
    });
  }

 private:
  // Queries widen their cells a little more than proxies do, so float rounding at a
  // cell edge never loses a touching pair.
  static constexpr float kQueryMargin = 1e-3f;
  // The grid's rows are lifted so that ground level lies inside one (y from -1 to 3):
  // what stands on the ground, and the queries around it, take one row, not two.
  static constexpr float kGridLift = 1.0f;
  static CellRange CellsOf(Aabb box, float margin) {
    box.min.y += kGridLift;
    box.max.y += kGridLift;
    return RangeOf(box, 1.0f / kCellSize, margin);
  }
  static constexpr float kProxyMargin = 0.01f;  // the contact offset

  bool Clip(CellRange& r) const;
  void RefreshOne(int id);
  void Place(int id);
  void Unplace(int id);
  template <class L, class V>
  void WalkRay(const Vector3& origin, const Vector3& direction, L& limit, V&& visitCell);

  std::vector<Proxy> proxies_;
  std::vector<int> free_;
  std::vector<int> dirty_;
  std::vector<int> oversized_;
  CellMap cells_;
  CellRange occupied_{{kCellLimit, kCellLimit, kCellLimit}, {-kCellLimit, -kCellLimit, -kCellLimit}};
  std::uint32_t mark_ = 0;
};

// The cells the ray meets within the occupied cells, nearest first, while their entry
// distance is within limit(). `origin` is in the grid's lifted frame.
template <class L, class V>
void BroadPhase::WalkRay(const Vector3& origin, const Vector3& direction, L& limit, V&& visitCell) {
  if (occupied_.Empty()) return;
  // The ray clipped to the occupied cells.
  float t0 = 0, t1 = limit();
  for (int i = 0; i < 3; ++i) {
    float lo = static_cast<float>(occupied_.lo[i]) * kCellSize;
    float hi = static_cast<float>(occupied_.hi[i] + 1) * kCellSize;
    if (direction[i] == 0) {
      if (origin[i] < lo || origin[i] > hi) return;
      continue;
    }
    float a = (lo - origin[i]) / direction[i], b = (hi - origin[i]) / direction[i];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (!(t0 <= t1)) return;
  }
  const float inverse = 1.0f / kCellSize;
  Vector3 start = origin + direction * t0;
  int cell[3], step[3];
  float next[3], delta[3];
  for (int i = 0; i < 3; ++i) {
    cell[i] = std::clamp(CellOf(start[i], inverse), occupied_.lo[i], occupied_.hi[i]);
    if (direction[i] > 0) {
      step[i] = 1;
      delta[i] = kCellSize / direction[i];
      next[i] = (static_cast<float>(cell[i] + 1) * kCellSize - origin[i]) / direction[i];
    } else if (direction[i] < 0) {
      step[i] = -1;
      delta[i] = -kCellSize / direction[i];
      next[i] = (static_cast<float>(cell[i]) * kCellSize - origin[i]) / direction[i];
    } else {
      step[i] = 0;
      delta[i] = 0;
      next[i] = 1e30f;
    }
  }
  for (;;) {
    visitCell(CellKey(cell[0], cell[1], cell[2]));
    int axis = next[0] < next[1] ? (next[0] < next[2] ? 0 : 2) : (next[1] < next[2] ? 1 : 2);
    // Cells a little beyond the limit still count: proxies reach past their cells by
    // the contact offset.
    if (next[axis] > std::min(limit(), t1) + kQueryMargin) return;
    cell[axis] += step[axis];
    if (cell[axis] < occupied_.lo[axis] || cell[axis] > occupied_.hi[axis]) return;
    next[axis] += delta[axis];
  }
}

}  // namespace engine::physics
