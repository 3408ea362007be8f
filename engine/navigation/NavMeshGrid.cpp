/*
 * Bakes boxes into a flat array of square cells with one height each, and answers path, ray and
 * nearest-point queries on it. Bake fills the heights, carves obstacles, shrinks the rim, links
 * neighbours and numbers the connected islands, each stage reading what the one before it left.
 * Queries first map a point to a walkable cell, then walk a straight line across the links. A path
 * whose straight line is blocked is searched with A* over the cells and then pulled straight. The
 * search reuses scratch arrays of the grid even though it is const, so two searches of one grid
 * must not run at once.
 */
#include "engine/navigation/NavMeshGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/core/Log.h"

namespace engine::navigation {

namespace {

// As a height, NaN marks a cell that cannot be walked.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kSqrt2 = 1.41421356f;
// About 40 MB of grid and search state at most.
constexpr double kMaxCells = static_cast<double>(1 << 21);
// Slightly favouring cells nearer the goal among equal costs keeps A* from flooding
// open ground; the corners are pulled afterwards anyway.
constexpr float kTieBreak = 1.0001f;

// Direction k is bit k of a cell's links: 0 to 3 are +x, -x, +z, -z, and 4 to 7 the diagonals.
// Bake's bit masks and the direction numbers in Walk are written out for this order, so it cannot
// change alone.
constexpr int kStepX[8] = {1, -1, 0, 0, 1, 1, -1, -1};
constexpr int kStepZ[8] = {0, 0, 1, -1, 1, -1, 1, -1};

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool Finite(const Box& b) {
  return Finite(b.center) && Finite(b.halfExtents) && std::isfinite(b.rotation.x) && std::isfinite(b.rotation.y) &&
         std::isfinite(b.rotation.z) && std::isfinite(b.rotation.w);
}

struct Footprint {
  float minX, maxX, minZ, maxZ;
};

// Half the width of a turned box along a world axis is the sum of its half extents, each weighted
// by how far its own axis leans that way. A box with half extents of 1 turned 45 degrees about the
// vertical reaches 0.707 + 0.707 = 1.414 in x and in z.
Footprint FootprintOf(const Box& b, float grow) {
  float ex = 0, ez = 0;
  for (int i = 0; i < 3; ++i) {
    Vector3 local{0.0f};
    local[i] = 1;
    Vector3 axis = b.rotation * local;
    float half = std::fabs(b.halfExtents[i]) + grow;
    ex += std::fabs(axis.x) * half;
    ez += std::fabs(axis.z) * half;
  }
  return {b.center.x - ex, b.center.x + ex, b.center.z - ez, b.center.z + ez};
}

// Where the vertical line through (x, z) enters and leaves the box (as heights), and
// the vertical component of the normal of the face it leaves by (the top face).
struct Column {
  bool hit = false;
  float enter = 0, exit = 0, exitNormalY = 0;
};

// Turns the vertical line into the box's own space and clips it against the three pairs of faces.
// The line starts at height 0 and its direction has length 1, so the clip parameters are world
// heights. An upright box centred at height 1 with half height 0.5 gives an entry at 0.5 and an
// exit at 1.5.
Column ClipColumn(const Box& box, float x, float z, float grow) {
  Quaternion inverse = math::Inverse(box.rotation);
  Vector3 origin = inverse * (Vector3(x, 0, z) - box.center);
  Vector3 direction = inverse * math::Up;
  Column column;
  float enter = -kInf, exit = kInf;
  int exitAxis = -1;
  float exitSign = 0;
  for (int i = 0; i < 3; ++i) {
    float half = std::fabs(box.halfExtents[i]) + grow;
    // A line parallel to this pair of faces either misses the box or is not limited by them;
    // dividing by the tiny component would give a meaningless result.
    if (std::fabs(direction[i]) < 1e-7f) {
      if (std::fabs(origin[i]) > half) return column;
      continue;
    }
    float t1 = (-half - origin[i]) / direction[i], t2 = (half - origin[i]) / direction[i];
    if (t1 > t2) std::swap(t1, t2);
    enter = std::max(enter, t1);
    if (t2 < exit) {
      exit = t2;
      exitAxis = i;
      exitSign = direction[i] > 0 ? 1.0f : -1.0f;
    }
  }
  if (exitAxis < 0 || enter > exit) return column;
  Vector3 normal{0.0f};
  normal[exitAxis] = exitSign;
  column.hit = true;
  column.enter = enter;
  column.exit = exit;
  column.exitNormalY = (box.rotation * normal).y;
  return column;
}

float Usable(float value, float fallback, float lowest) {
  return std::isfinite(value) && value >= lowest ? value : fallback;
}

// The cells around (cx, cz) ring by ring (ring r: Chebyshev distance r), clipped to a
// w x d grid: from the first ring that meets the grid to `reach` rings out or the last
// that meets it. visit(x, z) for each cell; stop(r) before ring r ends the walk.
template <class Visit, class Stop>
void ForRings(long long cx, long long cz, long long w, long long d, double reach, Visit&& visit, Stop&& stop) {
  // The ring number at which the grid begins when the centre lies outside it, so a far point does
  // not step through empty rings. With cx at -3 and cz inside, the walk starts at ring 3.
  const long long first = std::max({0LL, -cx, cx - (w - 1), -cz, cz - (d - 1)});
  const long long cover = std::max({std::llabs(cx), std::llabs(cx - (w - 1)), std::llabs(cz), std::llabs(cz - (d - 1))});
  // Compared before the cast, as an infinite reach cannot be converted to an integer; it falls
  // back to the ring of the farthest cell.
  const long long last = reach < static_cast<double>(cover) ? static_cast<long long>(reach) : cover;
  for (long long r = first; r <= last; ++r) {
    if (stop(r)) break;
    if (r == 0) {
      visit(cx, cz);
      continue;
    }
    long long x0 = std::max(cx - r, 0LL), x1 = std::min(cx + r, w - 1);
    if (cz - r >= 0)
      for (long long x = x0; x <= x1; ++x) visit(x, cz - r);
    if (cz + r < d)
      for (long long x = x0; x <= x1; ++x) visit(x, cz + r);
    // The two rows above already took the corners, so the columns leave them out and no cell is
    // visited twice.
    long long z0 = std::max(cz - r + 1, 0LL), z1 = std::min(cz + r - 1, d - 1);
    if (cx - r >= 0)
      for (long long z = z0; z <= z1; ++z) visit(cx - r, z);
    if (cx + r < w)
      for (long long z = z0; z <= z1; ++z) visit(cx + r, z);
  }
}

}  // namespace

std::unique_ptr<Grid> Grid::Bake(const std::vector<Box>& sources, const std::vector<Box>& obstacles,
                                 const NavMeshBuildSettings& requested) {
  auto grid = std::make_unique<Grid>();
  NavMeshBuildSettings s = requested;
  if (!(std::isfinite(s.cellSize) && s.cellSize >= 1e-3f)) {
    Log::Warning("NavMesh: cell size {} cannot be used; 0.25 is used instead", s.cellSize);
    s.cellSize = 0.25f;
  }
  s.agentRadius = Usable(s.agentRadius, 0, 0);
  s.agentHeight = Usable(s.agentHeight, 0, 0);
  s.maxStepHeight = Usable(s.maxStepHeight, 0, 0);
  s.maxSlope = std::min(Usable(s.maxSlope, 0, 0), 90.0f);
  grid->settings_ = s;
  grid->cellSize_ = s.cellSize;

  std::vector<const Box*> ground;
  float minX = kInf, maxX = -kInf, minZ = kInf, maxZ = -kInf;
  for (const Box& b : sources) {
    if (!Finite(b)) continue;
    Footprint f = FootprintOf(b, 0);
    // Finite boxes can still overflow to an infinite footprint; such a source is left out so that
    // it does not spoil the bounds of the rest.
    if (!std::isfinite(f.maxX - f.minX) || !std::isfinite(f.maxZ - f.minZ)) continue;
    ground.push_back(&b);
    minX = std::min(minX, f.minX);
    maxX = std::max(maxX, f.maxX);
    minZ = std::min(minZ, f.minZ);
    maxZ = std::max(maxZ, f.maxZ);
  }
  // The grid returned here has no cells and a walkable count of zero, which is what makes Nearest,
  // and with it every position query, refuse.
  if (ground.empty() || !std::isfinite(maxX - minX) || !std::isfinite(maxZ - minZ)) return grid;

  // One blocked cell of padding on each side, so the rim erodes like any edge.
  float cs = s.cellSize;
  double width = 0, depth = 0;
  // Coarsens the cells until the grid fits the limit; doubles keep the product from overflowing. A
  // surface of 1000 by 1000 at 0.25 would need 4002 * 4002 cells, about 16 million. Five
  // enlargements bring the size to about 0.763 and the grid to 1313 * 1313, about 1.7 million.
  for (;;) {
    width = std::ceil((static_cast<double>(maxX) - minX) / cs) + 2;
    depth = std::ceil((static_cast<double>(maxZ) - minZ) / cs) + 2;
    if (width * depth <= kMaxCells) break;
    cs *= 1.25f;
  }
  if (cs != s.cellSize)
    Log::Warning("NavMesh: the surface is too large for cells of {}; cells of {} are used", s.cellSize, cs);
  grid->cellSize_ = cs;
  grid->width_ = static_cast<int>(width);
  grid->depth_ = static_cast<int>(depth);
  grid->originX_ = minX - cs;
  grid->originZ_ = minZ - cs;
  const int w = grid->width_, d = grid->depth_;
  const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(d);
  auto& heights = grid->heights_;
  heights.assign(count, kNaN);

  // Clamps before converting to int, so the range stays inside the grid and the conversion is
  // defined for distant bounds too.
  auto cellRange = [&](const Footprint& f, int& x0, int& x1, int& z0, int& z1) {
    auto cell = [&](float v, float origin, int size) {
      return static_cast<int>(std::clamp(std::floor((static_cast<double>(v) - origin) / cs), 0.0, size - 1.0));
    };
    x0 = cell(f.minX, grid->originX_, w);
    x1 = cell(f.maxX, grid->originX_, w);
    z0 = cell(f.minZ, grid->originZ_, d);
    z1 = cell(f.maxZ, grid->originZ_, d);
  };

  // The upward part of a face's normal is the cosine of its slope, so 45 degrees asks for about
  // 0.7071. The small allowance lets a face at exactly the limit pass despite rounding.
  const float minNormalY = std::cos(s.maxSlope * math::Deg2Rad) - 1e-5f;
  for (const Box* b : ground) {
    int x0, x1, z0, z1;
    cellRange(FootprintOf(*b, 0), x0, x1, z0, z1);
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) {
        Column c = ClipColumn(*b, grid->originX_ + (x + 0.5f) * cs, grid->originZ_ + (z + 0.5f) * cs, 0);
        // Skipped before heights are compared, so a top that is too steep does not hide a lower
        // walkable source in the same cell.
        if (!c.hit || c.exitNormalY < minNormalY) continue;
        float& h = heights[static_cast<std::size_t>(grid->Index(x, z))];
        if (std::isnan(h) || c.exit > h) h = c.exit;
      }
  }

  // Grown by just under half a cell, so every cell the box overlaps is carved and a
  // thin wall between cell centres still blocks.
  const float grow = cs * 0.5f * (1 - 1e-3f);
  for (const Box& b : obstacles) {
    if (!Finite(b)) continue;
    int x0, x1, z0, z1;
    Footprint f = FootprintOf(b, grow);
    // The range is clamped to the grid, so an obstacle wholly outside would otherwise be tested
    // against the rim cells for nothing.
    if (f.maxX < grid->originX_ || f.maxZ < grid->originZ_ || f.minX > grid->originX_ + w * cs ||
        f.minZ > grid->originZ_ + d * cs)
      continue;
    cellRange(f, x0, x1, z0, z1);
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) {
        float& h = heights[static_cast<std::size_t>(grid->Index(x, z))];
        if (std::isnan(h)) continue;
        Column c = ClipColumn(b, grid->originX_ + (x + 0.5f) * cs, grid->originZ_ + (z + 0.5f) * cs, grow);
        // Carves when the box's span of heights overlaps the agent's, from just above the ground
        // up to its height. With the ground at 0 and a height of 2, a grown box from 2.5 to 3
        // leaves the cell walkable: the later start, 2.5, lies above the earlier end, 2.
        if (c.hit && std::max(c.enter, h + 1e-3f) <= std::min(c.exit, h + s.agentHeight)) h = kNaN;
      }
  }

  // With cells of 0.25 and a radius of 0.5 a cell must be at least 3 cells from a blocked one, as
  // (3 - 1) * 0.25 = 0.5. Beside a straight wall the first two rows go and the third stays.
  if (s.agentRadius > 0) {
    // Two-pass chamfer distance (in cells, between centres) to the nearest blocked cell.
    std::vector<float> dist(count, kInf);
    for (std::size_t i = 0; i < count; ++i)
      if (std::isnan(heights[i])) dist[i] = 0;
    // The first pass brings distances from the lower rows and columns, the second from the higher
    // ones; either alone would miss the blocked cells on the other side.
    auto relax = [&](int x, int z, int nx, int nz, float step) {
      if (nx < 0 || nz < 0 || nx >= w || nz >= d) return;
      float& here = dist[static_cast<std::size_t>(grid->Index(x, z))];
      here = std::min(here, dist[static_cast<std::size_t>(grid->Index(nx, nz))] + step);
    };
    for (int z = 0; z < d; ++z)
      for (int x = 0; x < w; ++x) {
        relax(x, z, x - 1, z, 1);
        relax(x, z, x - 1, z - 1, kSqrt2);
        relax(x, z, x, z - 1, 1);
        relax(x, z, x + 1, z - 1, kSqrt2);
      }
    for (int z = d - 1; z >= 0; --z)
      for (int x = w - 1; x >= 0; --x) {
        relax(x, z, x + 1, z, 1);
        relax(x, z, x + 1, z + 1, kSqrt2);
        relax(x, z, x, z + 1, 1);
        relax(x, z, x - 1, z + 1, kSqrt2);
      }
    // The gap between the squares of a cell and a blocked one is (distance - 1) cells.
    for (std::size_t i = 0; i < count; ++i)
      if ((dist[i] - 1) * cs < s.agentRadius - 1e-4f * cs) heights[i] = kNaN;
  }

  for (int k = 0; k < 8; ++k) grid->offset_[k] = kStepX[k] + kStepZ[k] * w;
  grid->links_.assign(count, 0);
  auto& links = grid->links_;
  // Links are symmetric: each +x and +z link sets the reverse bit of its neighbour.
  for (int z = 0; z < d; ++z)
    for (int x = 0; x < w; ++x) {
      int c = grid->Index(x, z);
      if (!grid->Walkable(c)) continue;
      auto ci = static_cast<std::size_t>(c);
      // The bound on x matters because c + 1 at the end of a row is the first cell of the next
      // row.
      if (x + 1 < w && grid->Linked(c, c + 1)) {
        links[ci] |= 1u;
        links[ci + 1] |= 2u;
      }
      if (z + 1 < d && grid->Linked(c, c + w)) {
        links[ci] |= 4u;
        links[ci + static_cast<std::size_t>(w)] |= 8u;
      }
    }
  // Round a corner over both of its sides, never straight across it.
  for (int c = 0; c < static_cast<int>(count); ++c) {
    const unsigned mask = links[static_cast<std::size_t>(c)];
    unsigned diagonals = 0;
    for (int k = 4; k < 8; ++k) {
      const unsigned xBit = kStepX[k] > 0 ? 1u : 2u, zBit = kStepZ[k] > 0 ? 4u : 8u;
      // The direction (+x, +z) needs this cell linked to both sides, and each side linked on to
      // the far cell. The own links are tested first, as they prove that the neighbours' indices
      // lie in the grid. Only straight bits are read, and those no longer change, so the order of
      // the cells does not matter.
      if ((mask & xBit) && (mask & zBit) && (links[static_cast<std::size_t>(c + kStepX[k])] & zBit) &&
          (links[static_cast<std::size_t>(c + kStepZ[k] * w)] & xBit))
        diagonals |= 1u << k;
    }
    links[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(mask | diagonals);
  }

  // Islands, by the 4-way links (diagonal moves need both of their sides anyway).
  grid->island_.assign(count, -1);
  std::vector<int> pending;
  int islands = 0;
  // Each unnumbered walkable cell starts a flood over the straight links. Cells get their number
  // when pushed, not when popped, so none enters the stack twice and the walkable count is exact.
  for (int start = 0; start < static_cast<int>(count); ++start) {
    if (!grid->Walkable(start) || grid->island_[static_cast<std::size_t>(start)] >= 0) continue;
    grid->island_[static_cast<std::size_t>(start)] = islands;
    pending.push_back(start);
    while (!pending.empty()) {
      int c = pending.back();
      pending.pop_back();
      ++grid->walkable_;
      int cx = c % w, cz = c / w;
      for (int k = 0; k < 4; ++k) {
        int nx = cx + kStepX[k], nz = cz + kStepZ[k];
        if (nx < 0 || nz < 0 || nx >= w || nz >= d) continue;
        int n = grid->Index(nx, nz);
        if (grid->island_[static_cast<std::size_t>(n)] >= 0 || !grid->Open(c, k)) continue;
        grid->island_[static_cast<std::size_t>(n)] = islands;
        pending.push_back(n);
      }
    }
    ++islands;
  }
  return grid;
}

bool Grid::Linked(int a, int b) const {
  return Walkable(a) && Walkable(b) && std::fabs(HeightOf(a) - HeightOf(b)) <= settings_.maxStepHeight;
}

long long Grid::CellOf(float v, float origin) const {
  // The clamp keeps the conversion defined for points very far off, while leaving such a cell far
  // outside the grid.
  return static_cast<long long>(std::clamp(std::floor((static_cast<double>(v) - origin) / cellSize_), -1e12, 1e12));
}

double Grid::RimGap(const Vector3& p, long long cx, long long cz) const {
  double fx = (static_cast<double>(p.x) - originX_) / cellSize_ - static_cast<double>(cx);
  double fz = (static_cast<double>(p.z) - originZ_) / cellSize_ - static_cast<double>(cz);
  double gap = std::min({fx, 1 - fx, fz, 1 - fz}) - 1e-4;  // a hair of slack for rounding
  return std::max(gap, 0.0) * cellSize_;
}

int Grid::CellAt(float x, float z) const {
  double fx = std::floor((static_cast<double>(x) - originX_) / cellSize_);
  double fz = std::floor((static_cast<double>(z) - originZ_) / cellSize_);
  // Also true for NaN, so the conversions below see only values within the grid.
  if (!(fx >= 0 && fx < width_ && fz >= 0 && fz < depth_)) return -1;
  return Index(static_cast<int>(fx), static_cast<int>(fz));
}

Vector3 Grid::Center(int cell) const {
  return {originX_ + (cell % width_ + 0.5f) * cellSize_, HeightOf(cell), originZ_ + (cell / width_ + 0.5f) * cellSize_};
}

// A cell counts as level at its own height, so only x and z are clamped.
Vector3 Grid::ClosestIn(int cell, const Vector3& p) const {
  float x0 = originX_ + static_cast<float>(cell % width_) * cellSize_;
  float z0 = originZ_ + static_cast<float>(cell / width_) * cellSize_;
  if (CellAt(p.x, p.z) == cell) return {p.x, HeightOf(cell), p.z};
  // A hair inside, so the point is found in this cell again.
  float inset = cellSize_ * 1e-3f;
  return {std::clamp(p.x, x0 + inset, x0 + cellSize_ - inset), HeightOf(cell),
          std::clamp(p.z, z0 + inset, z0 + cellSize_ - inset)};
}

// With `sphere` the first limit bounds the 3D distance and the vertical one is ignored; otherwise
// the two limits are applied separately. Either way the nearest in 3D wins, and on a tie the one
// visited first.
bool Grid::Nearest(const Vector3& p, float maxHorizontal, float maxVertical, bool sphere, Vector3& out,
                   int& cell) const {
  if (walkable_ == 0 || !Finite(p) || !(maxHorizontal >= 0)) return false;
  float best = kInf;
  cell = -1;
  auto consider = [&](long long x, long long z) {
    int c = Index(static_cast<int>(x), static_cast<int>(z));
    if (!Walkable(c)) return;
    Vector3 q = ClosestIn(c, p);
    float horizontal = std::hypot(q.x - p.x, q.z - p.z), vertical = std::fabs(q.y - p.y);
    float distance = std::hypot(horizontal, vertical);
    if (sphere ? distance > maxHorizontal : (horizontal > maxHorizontal || vertical > maxVertical)) return;
    if (distance < best) {
      best = distance;
      cell = c;
      out = q;
    }
  };
  const long long cx = CellOf(p.x, originX_), cz = CellOf(p.z, originZ_);
  const double gap = RimGap(p, cx, cz);
  // The bound is horizontal, but a 3D distance is never shorter than its horizontal part, so no
  // later ring can beat the best cell once this holds.
  auto done = [&](long long r) { return cell >= 0 && r > 0 && static_cast<double>(r - 1) * cellSize_ + gap > best; };
  ForRings(cx, cz, width_, depth_, std::ceil(static_cast<double>(maxHorizontal) / cellSize_) + 1, consider, done);
  return cell >= 0;
}

// Has no distance limit, so it finds a cell for any island number that Bake gave out. Equal
// distances go to the lower cell index, which makes the result independent of the order of the
// visits.
int Grid::NearestInIsland(const Vector3& p, int island, Vector3& out) const {
  float best = kInf;
  int cell = -1;
  auto consider = [&](long long x, long long z) {
    int c = Index(static_cast<int>(x), static_cast<int>(z));
    if (island_[static_cast<std::size_t>(c)] != island) return;
    Vector3 q = ClosestIn(c, p);
    float distance = std::hypot(q.x - p.x, q.z - p.z);
    if (distance < best || (distance == best && c < cell)) {
      best = distance;
      cell = c;
      out = q;
    }
  };
  const long long cx = CellOf(p.x, originX_), cz = CellOf(p.z, originZ_);
  const double gap = RimGap(p, cx, cz);
  auto done = [&](long long r) { return cell >= 0 && r > 0 && static_cast<double>(r - 1) * cellSize_ + gap > best; };
  ForRings(cx, cz, width_, depth_, kInf, consider, done);
  return cell;
}

bool Grid::Map(const Vector3& p, Vector3& out, int& cell) const {
  return Nearest(p, settings_.agentRadius + 2 * cellSize_, settings_.agentHeight, false, out, cell);
}

// Steps from cell border to cell border along the line, with t running from 0 at a to 1 at b. The
// tMax values hold the next crossing in each axis and the tDelta values the spacing between
// crossings. With cells of 0.25, dx of 1 and 0.15 to the first border, x is crossed at t = 0.15,
// 0.40, 0.65 and 0.90. Point a must lie in startCell.
Grid::Trace Grid::Walk(const Vector3& a, int startCell, const Vector3& b) const {
  Trace trace;
  trace.lastCell = startCell;
  const float dx = b.x - a.x, dz = b.z - a.z;
  int ix = startCell % width_, iz = startCell / width_;
  const int sx = dx > 0 ? 1 : (dx < 0 ? -1 : 0), sz = dz > 0 ? 1 : (dz < 0 ? -1 : 0);
  float tMaxX = kInf, tMaxZ = kInf, tDeltaX = kInf, tDeltaZ = kInf;
  if (sx != 0) {
    tMaxX = (originX_ + static_cast<float>(ix + (sx > 0 ? 1 : 0)) * cellSize_ - a.x) / dx;
    tDeltaX = cellSize_ / std::fabs(dx);
  }
  if (sz != 0) {
    tMaxZ = (originZ_ + static_cast<float>(iz + (sz > 0 ? 1 : 0)) * cellSize_ - a.z) / dz;
    tDeltaZ = cellSize_ / std::fabs(dz);
  }
  auto blocked = [&](float t, const Vector3& normal) {
    trace.clear = false;
    // Rounding can put the first border slightly behind a, which must not move the stop backwards.
    trace.t = std::max(t, 0.0f);
    trace.normal = math::Normalize(normal);
    return trace;
  };
  int current = startCell;
  // A straight line crosses no more borders than the grid has columns and rows, so the count only
  // bounds the loop.
  for (int guard = 0; guard < width_ + depth_ + 4; ++guard) {
    float t = std::min(tMaxX, tMaxZ);
    if (!(t <= 1)) return trace;  // b lies in the current cell
    if (std::fabs(tMaxX - tMaxZ) <= 1e-6f) {
      // Through a corner: both cells beside it must be open too.
      if (!Open(current, sx > 0 ? (sz > 0 ? 4 : 5) : (sz > 0 ? 6 : 7)))
        return blocked(t, Vector3(static_cast<float>(-sx), 0, static_cast<float>(-sz)));
      ix += sx;
      iz += sz;
      tMaxX += tDeltaX;
      tMaxZ += tDeltaZ;
    } else if (tMaxX < tMaxZ) {
      if (!Open(current, sx > 0 ? 0 : 1)) return blocked(t, Vector3(static_cast<float>(-sx), 0, 0));
      ix += sx;
      tMaxX += tDeltaX;
    } else {
      if (!Open(current, sz > 0 ? 2 : 3)) return blocked(t, Vector3(0, 0, static_cast<float>(-sz)));
      iz += sz;
      tMaxZ += tDeltaZ;
    }
    current = Index(ix, iz);
    trace.lastCell = current;
  }
  return trace;
}

bool Grid::Visible(const Vector3& a, const Vector3& b) const {
  int start = CellAt(a.x, a.z);
  return Walkable(start) && Walk(a, start, b).clear;
}

std::vector<int> Grid::Search(int from, int to) const {
  const std::size_t count = heights_.size();
  if (nodes_.size() != count) {
    nodes_.assign(count, Node{});
    stamp_ = 0;
  }
  // Each search marks nodes with its own pair of numbers, the third one with 6 and 7, so marks of
  // earlier searches read as unvisited and the array need not be cleared. Before the doubled stamp
  // would overflow 32 bits, the marks are wiped and counting restarts at 1.
  if (++stamp_ >= 0x7fffffffu) {
    for (Node& node : nodes_) node.visit = 0;
    stamp_ = 1;
  }
  const std::uint32_t open = 2 * stamp_, closed = open + 1;
  const int tx = to % width_, tz = to / width_;
  // The cost on open ground: diagonals for the shorter side, straight steps for the rest. For 5 by
  // 2 cells that is 5 + 0.414 * 2 = 5.83, the same as two diagonals and three straight steps.
  auto estimate = [&](int x, int z) {
    int dx = std::abs(x - tx), dz = std::abs(z - tz);
    return cellSize_ * (static_cast<float>(std::max(dx, dz)) + (kSqrt2 - 1) * static_cast<float>(std::min(dx, dz)));
  };
  const float straight = cellSize_, diagonal = cellSize_ * kSqrt2;
  auto later = [](const std::pair<float, int>& x, const std::pair<float, int>& y) { return x.first > y.first; };
  open_.clear();
  nodes_[static_cast<std::size_t>(from)] = {0, -1, open};
  open_.emplace_back(estimate(from % width_, from / width_), from);
  bool found = false;
  while (!open_.empty()) {
    std::pop_heap(open_.begin(), open_.end(), later);
    int c = open_.back().second;
    open_.pop_back();
    auto ci = static_cast<std::size_t>(c);
    Node& node = nodes_[ci];
    // A node whose cost improves is pushed again rather than moved in the heap; the outdated entry
    // surfaces later and is dropped here.
    if (node.visit == closed) continue;
    node.visit = closed;
    if (c == to) {
      found = true;
      break;
    }
    const int cx = c % width_, cz = c / width_;
    const float base = node.cost;
    const unsigned mask = links_[ci];
    for (int k = 0; k < 8; ++k) {
      if (!((mask >> k) & 1u)) continue;
      int n = c + offset_[k];
      Node& next = nodes_[static_cast<std::size_t>(n)];
      if (next.visit == closed) continue;
      float g = base + (k >= 4 ? diagonal : straight);
      if (next.visit != open || g < next.cost) {
        next = {g, c, open};
        open_.emplace_back(g + estimate(cx + kStepX[k], cz + kStepZ[k]) * kTieBreak, n);
        std::push_heap(open_.begin(), open_.end(), later);
      }
    }
  }
  std::vector<int> cells;
  if (!found) return cells;
  for (int c = to; c != -1; c = nodes_[static_cast<std::size_t>(c)].parent) cells.push_back(c);
  std::reverse(cells.begin(), cells.end());
  return cells;
}

bool Grid::CalculatePath(const Vector3& from, const Vector3& to, NavMeshPath& path) const {
  path.ClearCorners();
  Vector3 start, end;
  int startCell, endCell = -1;
  if (!Finite(to) || !Map(from, start, startCell)) return false;
  const int island = island_[static_cast<std::size_t>(startCell)];
  // Comparing islands first avoids a search that would flood the whole island before failing. When
  // the target is out of reach, `end` is replaced by the nearest point of the start's island, so
  // the search below has a reachable goal.
  bool complete = Map(to, end, endCell) && island_[static_cast<std::size_t>(endCell)] == island;
  if (!complete) endCell = NearestInIsland(to, island, end);
  const auto status = complete ? NavMeshPathStatus::PathComplete : NavMeshPathStatus::PathPartial;
  if (Walk(start, startCell, end).clear) {
    path.corners = {start, end};
    path.status = status;
    return true;
  }
  std::vector<int> cells = Search(startCell, endCell);
  if (cells.empty()) return false;

  std::vector<Vector3> points;
  points.reserve(cells.size() + 1);
  points.push_back(start);
  // The first and last cells are represented by the exact start and end, so only the cells between
  // them contribute their centres.
  for (std::size_t i = 1; i + 1 < cells.size(); ++i) points.push_back(Center(cells[i]));
  points.push_back(end);
  // String pulling: from each corner on to the farthest point of a sight line that
  // stays open. The stride doubles while the sight holds and then halves, so an open
  // run costs a few walks rather than one per cell; every point up to the first one
  // out of sight is passed over, as a walk over each in turn would.
  path.corners.push_back(start);
  for (std::size_t anchor = 0, last = points.size() - 1; anchor < last;) {
    // The next point is taken without a test, so each round advances at least one point. A
    // `hidden` beyond `last` means that nothing out of sight was found.
    std::size_t seen = anchor + 1, hidden = last + 1;
    for (std::size_t stride = 1; seen < last;) {
      std::size_t next = std::min(seen + stride, last);
      if (!Visible(points[anchor], points[next])) {
        hidden = next;
        break;
      }
      seen = next;
      stride *= 2;
    }
    // Narrows the gap between the last point seen and the first found hidden. From anchor 0 the
    // strides test points 2, 4 and 8; if 8 is hidden, 6 is tried next, then 5 or 7.
    while (hidden - seen > 1 && hidden <= last) {
      std::size_t middle = seen + (hidden - seen) / 2;
      (Visible(points[anchor], points[middle]) ? seen : hidden) = middle;
    }
    path.corners.push_back(points[seen]);
    anchor = seen;
  }
  path.status = status;
  return true;
}

bool Grid::Raycast(const Vector3& from, const Vector3& to, NavMeshHit& hit) const {
  hit = NavMeshHit{};
  Vector3 start;
  int startCell;
  if (!Finite(to) || !Map(from, start, startCell)) {
    hit.position = from;
    hit.hit = true;
    return true;
  }
  Trace trace = Walk(start, startCell, to);
  float height = HeightOf(trace.lastCell);
  if (trace.clear) {
    hit.position = Vector3(to.x, height, to.z);
    hit.distance = math::Distance(start, hit.position);
    return false;
  }
  hit.position = start + (to - start) * trace.t;
  // The straight line in 3D can run above or below the ground, so the height comes from the last
  // cell reached.
  hit.position.y = height;
  hit.normal = trace.normal;
  hit.distance = math::Distance(start, hit.position);
  hit.hit = true;
  return true;
}

bool Grid::SamplePosition(const Vector3& point, NavMeshHit& hit, float maxDistance) const {
  hit = NavMeshHit{};
  Vector3 found;
  int cell;
  if (!Nearest(point, maxDistance, kInf, true, found, cell)) {
    // An infinite distance on failure keeps a caller that compares distances from taking this for
    // a near hit.
    hit.distance = kInf;
    return false;
  }
  hit.position = found;
  hit.normal = math::Up;
  hit.distance = math::Distance(point, found);
  hit.hit = true;
  return true;
}

bool Grid::MapPosition(const Vector3& point, Vector3& onMesh) const {
  int cell;
  return Map(point, onMesh, cell);
}

}  // namespace engine::navigation
