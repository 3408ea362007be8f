#pragma once
// The navigation mesh of a World: where agents may walk, and the path, ray and
// nearest-point queries over it.
//
// The model (2.5D grid):
// - Build() collects the NavMeshSurface and NavMeshObstacle components that are
//   active and enabled in the live scenes of the current World, as they stand now.
//   Nothing rebuilds on its own: a moved, added or removed source or obstacle counts
//   from the next Build().
// - The ground is a grid of square cells (BuildSettings().cellSize) over the union of
//   the sources' footprints. A cell is walkable at the highest top of the sources
//   whose box covers its centre, where that top face is no steeper than maxSlope;
//   boxes may be rotated and tilted (the top is the box's exit point along the
//   vertical through the cell centre). One walkable layer per cell.
// - An obstacle carves every cell whose column from the walkable height up to
//   agentHeight meets its box (cells that the box only touches at their rim are
//   spared). The walkable area then shrinks by agentRadius from every carved or
//   uncovered cell (to the cell: the distance is measured between cell centres), so
//   an agent's centre keeps that clearance from obstacles and from the ground's rim.
// - Neighbouring cells are linked when both are walkable and their heights differ by
//   at most maxStepHeight; moves are 8-way, never cutting a blocked corner.
// - Paths: a start that sees its end in a straight, open line gets just the two;
//   otherwise A* over the cells, then string pulling (a corner is kept only where the
//   straight line would leave the walkable cells), so corners are the start, the
//   turns and the end. A straight segment between corners crosses walkable, linked
//   cells only.
// - Points are mapped onto the mesh within the query extents: horizontally
//   agentRadius + 2 cells, vertically agentHeight. A path needs a mapped start. Its
//   status is complete when it reaches the mapped target; otherwise (target in
//   another island, or too far off the mesh) it is partial and ends at the reachable
//   point nearest to the target (horizontally).
// - Version() changes at every Build() and Clear() of any World; agents re-place
//   themselves and re-plan when it changes.
// Queries of a World without a built mesh (or without a current World) fail.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct NavMeshBuildSettings {
  float cellSize = 0.25f;
  float agentRadius = 0.5f;
  float agentHeight = 2.0f;
  float maxStepHeight = 0.5f;
  float maxSlope = 45.0f;  // degrees
};

enum class NavMeshPathStatus { PathComplete, PathPartial, PathInvalid };

class NavMeshPath {
 public:
  std::vector<Vector3> corners;
  NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;

  void ClearCorners() {
    corners.clear();
    status = NavMeshPathStatus::PathInvalid;
  }
  // The length along the corners.
  float Length() const;
};

struct NavMeshHit {
  Vector3 position{0.0f};
  Vector3 normal{0.0f};  // the crossed edge's outward normal (ray casts), else zero
  float distance = 0;
  bool hit = false;
};

// Queries and building of the current World's mesh.
class NavMesh {
 public:
  // Rebuilds from the active sources and obstacles (see the model above).
  static void Build();
  // Drops the mesh: every query fails until the next Build().
  static void Clear();
  static bool IsBuilt();
  static std::uint64_t Version();

  static const NavMeshBuildSettings& BuildSettings();
  // Takes effect at the next Build().
  static void SetBuildSettings(const NavMeshBuildSettings& settings);

  // True with a complete or partial path; false (path cleared, status invalid) when
  // the start is not on the mesh.
  static bool CalculatePath(const Vector3& from, const Vector3& to, NavMeshPath& path);
  // Walks the straight line from `from` (mapped onto the mesh) towards `to` across
  // the surface. True when it stops before `to` (hit: the last walkable point, the
  // crossed edge's normal and the distance); false when it gets through (hit: `to`
  // at the surface's height). An unmapped start counts as blocked at `from`.
  static bool Raycast(const Vector3& from, const Vector3& to, NavMeshHit& hit);
  // The nearest surface point within `maxDistance` (3D) of `point`.
  static bool SamplePosition(const Vector3& point, NavMeshHit& hit, float maxDistance);
  // The nearest surface point within the query extents of `point`.
  static bool MapPosition(const Vector3& point, Vector3& onMesh);

  // Diagnostics: walkable cells and the cell size of the built mesh (0 when none).
  static std::size_t WalkableCellCount();
  static float CellSize();
};

}  // namespace engine
