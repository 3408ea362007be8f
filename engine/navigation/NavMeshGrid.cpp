#include "engine/navigation/NavMeshGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/core/Log.h"

namespace engine::navigation {

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kSqrt2 = 1.41421356f;
// About 40 MB of grid and search state at most.
constexpr double kMaxCells = static_cast<double>(1 << 21);
// Slightly favouring cells nearer the goal among equal costs keeps A* from flooding
// open ground; the corners are pulled afterwards anyway.
constexpr float kTieBreak = 1.0001f;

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
    if (!std::isfinite(f.maxX - f.minX) || !std::isfinite(f.maxZ - f.minZ)) continue;
    ground.push_back(&b);
    minX = std::min(minX, f.minX);
    maxX = std::max(maxX, f.maxX);
    minZ = std::min(minZ, f.minZ);
    maxZ = std::max(maxZ, f.maxZ);
  }
  if (ground.empty() || !std::isfinite(maxX - minX) || !std::isfinite(maxZ - minZ)) return grid;

  // One blocked cell of padding on each side, so the rim erodes like any edge.
  float cs = s.cellSize;
  double width = 0, depth = 0;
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

  auto cellRange = [&](const Footprint& f, int& x0, int& x1, int& z0, int& z1) {
    auto cell = [&](float v, float origin, int size) {
      return static_cast<int>(std::clamp(std::floor((static_cast<double>(v) - origin) / cs), 0.0, size - 1.0));
    };
    x0 = cell(f.minX, grid->originX_, w);
    x1 = cell(f.maxX, grid->originX_, w);
    z0 = cell(f.minZ, grid->originZ_, d);
    z1 = cell(f.maxZ, grid->originZ_, d);
  };

  const float minNormalY = std::cos(s.maxSlope * math::Deg2Rad) - 1e-5f;
  for (const Box* b : ground) {
    int x0, x1, z0, z1;
    cellRange(FootprintOf(*b, 0), x0, x1, z0, z1);
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) {
        Column c = ClipColumn(*b, grid->originX_ + (x + 0.5f) * cs, grid->originZ_ + (z + 0.5f) * cs, 0);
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
    if (f.maxX < grid->originX_ || f.maxZ < grid->originZ_ || f.minX > grid->originX_ + w * cs ||
        f.minZ > grid->originZ_ + d * cs)
      continue;
    cellRange(f, x0, x1, z0, z1);
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) {
        float& h = heights[static_cast<std::size_t>(grid->Index(x, z))];
        if (std::isnan(h)) continue;
        Column c = ClipColumn(b, grid->originX_ + (x + 0.5f) * cs, grid->originZ_ + (z + 0.5f) * cs, grow);
        if (c.hit && std::max(c.enter, h + 1e-3f) <= std::min(c.exit, h + s.agentHeight)) h = kNaN;
      }
  }

  if (s.agentRadius > 0) {
    // Two-pass chamfer distance (in cells, between centres) to the nearest blocked cell.
    std::vector<float> dist(count, kInf);
    for (std::size_t i = 0; i < count; ++i)
      if (std::isnan(heights[i])) dist[i] = 0;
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

  // Islands, by the 4-way links (diagonal moves need both of their sides anyway).
  grid->island_.assign(count, -1);
  std::vector<int> pending;
  int islands = 0;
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
        if (grid->island_[static_cast<std::size_t>(n)] >= 0 || !grid->Linked(c, n)) continue;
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

int Grid::CellAt(float x, float z) const {
  double fx = std::floor((static_cast<double>(x) - originX_) / cellSize_);
  double fz = std::floor((static_cast<double>(z) - originZ_) / cellSize_);
  if (!(fx >= 0 && fx < width_ && fz >= 0 && fz < depth_)) return -1;
  return Index(static_cast<int>(fx), static_cast<int>(fz));
}

Vector3 Grid::Center(int cell) const {
  return {originX_ + (cell % width_ + 0.5f) * cellSize_, HeightOf(cell), originZ_ + (cell / width_ + 0.5f) * cellSize_};
}

Vector3 Grid::ClosestIn(int cell, const Vector3& p) const {
  float x0 = originX_ + static_cast<float>(cell % width_) * cellSize_;
  float z0 = originZ_ + static_cast<float>(cell / width_) * cellSize_;
  if (CellAt(p.x, p.z) == cell) return {p.x, HeightOf(cell), p.z};
  // A hair inside, so the point is found in this cell again.
  float inset = cellSize_ * 1e-3f;
  return {std::clamp(p.x, x0 + inset, x0 + cellSize_ - inset), HeightOf(cell),
          std::clamp(p.z, z0 + inset, z0 + cellSize_ - inset)};
}

bool Grid::Nearest(const Vector3& p, float maxHorizontal, float maxVertical, bool sphere, Vector3& out,
                   int& cell) const {
  if (walkable_ == 0 || !Finite(p) || !(maxHorizontal >= 0)) return false;
  auto cellOf = [&](float v, float origin) {
    return static_cast<long long>(std::clamp(std::floor((static_cast<double>(v) - origin) / cellSize_), -1e12, 1e12));
  };
  const long long cx = cellOf(p.x, originX_), cz = cellOf(p.z, originZ_);
  const long long w = width_, d = depth_;
  // Rings of cells around p's cell: from the first that meets the grid to the last
  // that can hold a point within range.
  const long long first = std::max({0LL, -cx, cx - (w - 1), -cz, cz - (d - 1)});
  const long long cover = std::max({std::llabs(cx), std::llabs(cx - (w - 1)), std::llabs(cz), std::llabs(cz - (d - 1))});
  const double reach = std::ceil(static_cast<double>(maxHorizontal) / cellSize_) + 1;
  const long long last = reach < static_cast<double>(cover) ? static_cast<long long>(reach) : cover;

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
  for (long long r = first; r <= last; ++r) {
    // Every cell of ring r lies at least r - 1 cells away horizontally.
    if (cell >= 0 && static_cast<double>(r - 1) * cellSize_ > best) break;
    if (r == 0) {
      consider(cx, cz);
      continue;
    }
    long long x0 = std::max(cx - r, 0LL), x1 = std::min(cx + r, w - 1);
    if (cz - r >= 0)
      for (long long x = x0; x <= x1; ++x) consider(x, cz - r);
    if (cz + r < d)
      for (long long x = x0; x <= x1; ++x) consider(x, cz + r);
    long long z0 = std::max(cz - r + 1, 0LL), z1 = std::min(cz + r - 1, d - 1);
    if (cx - r >= 0)
      for (long long z = z0; z <= z1; ++z) consider(cx - r, z);
    if (cx + r < w)
      for (long long z = z0; z <= z1; ++z) consider(cx + r, z);
  }
  return cell >= 0;
}

bool Grid::Map(const Vector3& p, Vector3& out, int& cell) const {
  return Nearest(p, settings_.agentRadius + 2 * cellSize_, settings_.agentHeight, false, out, cell);
}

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
  auto at = [&](int x, int z) { return (x < 0 || z < 0 || x >= width_ || z >= depth_) ? -1 : Index(x, z); };
  auto blocked = [&](float t, const Vector3& normal) {
    trace.clear = false;
    trace.t = std::max(t, 0.0f);
    trace.normal = math::Normalize(normal);
    return trace;
  };
  int current = startCell;
  for (int guard = 0; guard < width_ + depth_ + 4; ++guard) {
    float t = std::min(tMaxX, tMaxZ);
    if (!(t <= 1)) return trace;  // b lies in the current cell
    if (std::fabs(tMaxX - tMaxZ) <= 1e-6f) {
      // Through a corner: both cells beside it must be open too.
      int side1 = at(ix + sx, iz), side2 = at(ix, iz + sz), next = at(ix + sx, iz + sz);
      if (!Linked(current, side1) || !Linked(current, side2) || !Linked(side1, next) || !Linked(side2, next))
        return blocked(t, Vector3(static_cast<float>(-sx), 0, static_cast<float>(-sz)));
      ix += sx;
      iz += sz;
      tMaxX += tDeltaX;
      tMaxZ += tDeltaZ;
    } else if (tMaxX < tMaxZ) {
      if (!Linked(current, at(ix + sx, iz))) return blocked(t, Vector3(static_cast<float>(-sx), 0, 0));
      ix += sx;
      tMaxX += tDeltaX;
    } else {
      if (!Linked(current, at(ix, iz + sz))) return blocked(t, Vector3(0, 0, static_cast<float>(-sz)));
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
  if (cost_.size() != count) {
    cost_.assign(count, 0);
    parent_.assign(count, -1);
    visit_.assign(count, 0);
    stamp_ = 0;
  }
  if (++stamp_ >= 0x7fffffffu) {
    std::fill(visit_.begin(), visit_.end(), 0u);
    stamp_ = 1;
  }
  const std::uint32_t open = 2 * stamp_, closed = open + 1;
  const int tx = to % width_, tz = to / width_;
  auto estimate = [&](int c) {
    int dx = std::abs(c % width_ - tx), dz = std::abs(c / width_ - tz);
    return cellSize_ * (static_cast<float>(std::max(dx, dz)) + (kSqrt2 - 1) * static_cast<float>(std::min(dx, dz)));
  };
  auto later = [](const std::pair<float, int>& x, const std::pair<float, int>& y) { return x.first > y.first; };
  open_.clear();
  cost_[static_cast<std::size_t>(from)] = 0;
  parent_[static_cast<std::size_t>(from)] = -1;
  visit_[static_cast<std::size_t>(from)] = open;
  open_.emplace_back(estimate(from), from);
  bool found = false;
  while (!open_.empty()) {
    std::pop_heap(open_.begin(), open_.end(), later);
    int c = open_.back().second;
    open_.pop_back();
    auto ci = static_cast<std::size_t>(c);
    if (visit_[ci] == closed) continue;
    visit_[ci] = closed;
    if (c == to) {
      found = true;
      break;
    }
    int cx = c % width_, cz = c / width_;
    for (int k = 0; k < 8; ++k) {
      int nx = cx + kStepX[k], nz = cz + kStepZ[k];
      if (nx < 0 || nz < 0 || nx >= width_ || nz >= depth_) continue;
      int n = Index(nx, nz);
      bool diagonal = k >= 4;
      if (diagonal) {
        int side1 = Index(nx, cz), side2 = Index(cx, nz);
        if (!Linked(c, side1) || !Linked(c, side2) || !Linked(side1, n) || !Linked(side2, n)) continue;
      } else if (!Linked(c, n)) {
        continue;
      }
      auto ni = static_cast<std::size_t>(n);
      if (visit_[ni] == closed) continue;
      float g = cost_[ci] + (diagonal ? cellSize_ * kSqrt2 : cellSize_);
      if (visit_[ni] != open || g < cost_[ni]) {
        cost_[ni] = g;
        parent_[ni] = c;
        visit_[ni] = open;
        open_.emplace_back(g + estimate(n) * kTieBreak, n);
        std::push_heap(open_.begin(), open_.end(), later);
      }
    }
  }
  std::vector<int> cells;
  if (!found) return cells;
  for (int c = to; c != -1; c = parent_[static_cast<std::size_t>(c)]) cells.push_back(c);
  std::reverse(cells.begin(), cells.end());
  return cells;
}

bool Grid::CalculatePath(const Vector3& from, const Vector3& to, NavMeshPath& path) const {
  path.ClearCorners();
  Vector3 start, end;
  int startCell, endCell = -1;
  if (!Finite(to) || !Map(from, start, startCell)) return false;
  const int island = island_[static_cast<std::size_t>(startCell)];
  bool complete = Map(to, end, endCell) && island_[static_cast<std::size_t>(endCell)] == island;
  if (!complete) {
    float best = kInf;
    for (int c = 0; c < static_cast<int>(island_.size()); ++c) {
      if (island_[static_cast<std::size_t>(c)] != island) continue;
      Vector3 q = ClosestIn(c, to);
      float distance = std::hypot(q.x - to.x, q.z - to.z);
      if (distance < best) {
        best = distance;
        endCell = c;
        end = q;
      }
    }
  }
  std::vector<int> cells = Search(startCell, endCell);
  if (cells.empty()) return false;

  std::vector<Vector3> points;
  points.reserve(cells.size() + 1);
  points.push_back(start);
  for (std::size_t i = 1; i + 1 < cells.size(); ++i) points.push_back(Center(cells[i]));
  points.push_back(end);
  // String pulling: from each corner, go on as far as the straight line stays open.
  path.corners.push_back(start);
  for (std::size_t anchor = 0, last = points.size() - 1; anchor < last;) {
    std::size_t reach = anchor + 1;
    for (std::size_t next = anchor + 2; next <= last && Visible(points[anchor], points[next]); ++next) reach = next;
    path.corners.push_back(points[reach]);
    anchor = reach;
  }
  path.status = complete ? NavMeshPathStatus::PathComplete : NavMeshPathStatus::PathPartial;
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
