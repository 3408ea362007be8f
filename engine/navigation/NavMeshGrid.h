#pragma once
// The baked grid behind NavMesh (see NavMesh.h for the model). Not used directly by
// game code: NavMesh holds one per World.
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/navigation/NavMesh.h"

namespace engine::navigation {

// An oriented box in world space.
struct Box {
  Vector3 center{0.0f};
  Quaternion rotation = math::Identity;
  Vector3 halfExtents{0.5f};
};

class Grid {
 public:
  static std::unique_ptr<Grid> Bake(const std::vector<Box>& sources, const std::vector<Box>& obstacles,
                                    const NavMeshBuildSettings& settings);

  bool CalculatePath(const Vector3& from, const Vector3& to, NavMeshPath& path) const;
  bool Raycast(const Vector3& from, const Vector3& to, NavMeshHit& hit) const;
  bool SamplePosition(const Vector3& point, NavMeshHit& hit, float maxDistance) const;
  bool MapPosition(const Vector3& point, Vector3& onMesh) const;

  std::size_t WalkableCellCount() const { return walkable_; }
  float CellSize() const { return cellSize_; }
  const NavMeshBuildSettings& Settings() const { return settings_; }

 private:
  struct Trace {
    bool clear = true;
    float t = 1;        // share of the segment walked
    int lastCell = -1;  // the last walkable cell reached
    Vector3 normal{0.0f};
  };

  int Index(int x, int z) const { return z * width_ + x; }
  bool Walkable(int cell) const { return cell >= 0 && !std::isnan(heights_[static_cast<std::size_t>(cell)]); }
  float HeightOf(int cell) const { return heights_[static_cast<std::size_t>(cell)]; }
  // Both walkable, and a step of at most maxStepHeight between them.
  bool Linked(int a, int b) const;
  // The move from `cell` in direction k (kStepX/kStepZ) is open: linked, and for a
  // diagonal both cells beside it linked too. Baked once, read by searches and walks.
  bool Open(int cell, int k) const { return (links_[static_cast<std::size_t>(cell)] >> k) & 1u; }
  int CellAt(float x, float z) const;  // -1 outside the grid
  long long CellOf(float v, float origin) const;  // a column or row index, unclamped to the grid
  // How far `p` lies inside its cell (cx, cz), horizontally: every cell of ring r >= 1
  // around it is at least r - 1 cells and this gap away.
  double RimGap(const Vector3& p, long long cx, long long cz) const;
  Vector3 Center(int cell) const;
  // The point of the cell nearest to `p` (horizontally) at its height: `p` itself
  // inside the cell, else a hair inside its rim.
  Vector3 ClosestIn(int cell, const Vector3& p) const;
  // The nearest walkable point: within maxHorizontal and maxVertical (or, with
  // `sphere`, within maxHorizontal in 3D).
  bool Nearest(const Vector3& p, float maxHorizontal, float maxVertical, bool sphere, Vector3& out,
               int& cell) const;
  bool Map(const Vector3& p, Vector3& out, int& cell) const;
  // The cell of `island` whose nearest point is nearest to `p` horizontally (the lowest
  // index among equals); -1 when the island has none.
  int NearestInIsland(const Vector3& p, int island, Vector3& out) const;
  Trace Walk(const Vector3& a, int startCell, const Vector3& b) const;
  bool Visible(const Vector3& a, const Vector3& b) const;
  // A* between two cells of one island; the cells from `from` to `to`.
  std::vector<int> Search(int from, int to) const;

  NavMeshBuildSettings settings_;
  float cellSize_ = 0.25f;
  float originX_ = 0, originZ_ = 0;
  int width_ = 0, depth_ = 0;
  std::vector<float> heights_;  // NaN where not walkable
  std::vector<int> island_;     // -1 where not walkable
  std::vector<std::uint8_t> links_;  // bit k: Open(cell, k)
  int offset_[8]{};                  // index step of direction k
  std::size_t walkable_ = 0;

  // Search scratch, reused between queries; one record per cell, so a step touches
  // one cache line.
  struct Node {
    float cost = 0;
    int parent = -1;
    std::uint32_t visit = 0;  // 2*stamp: open, 2*stamp+1: closed
  };
  mutable std::vector<Node> nodes_;
  mutable std::uint32_t stamp_ = 0;
  mutable std::vector<std::pair<float, int>> open_;
};

}  // namespace engine::navigation
