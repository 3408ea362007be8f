/*
 * Keeps one navigation grid and one set of build settings per live World, and answers the static
 * mesh queries from the grid of the current World. Build gathers the boxes of active surfaces and
 * obstacles and bakes them into a new grid, which then replaces the old one. Queries look up the
 * current World's state and hand the work to its grid, or give a failing answer when there is
 * none. A counter shared by all Worlds tells agents that some mesh has changed.
 */
#include "engine/navigation/NavMesh.h"

#include <memory>
#include <utility>
#include <vector>

#include "engine/navigation/NavMeshGrid.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/runtime/World.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {

struct NavMeshState {
  NavMeshBuildSettings settings;
  std::unique_ptr<navigation::Grid> grid;
};

// One per live World; a hook of that World holds the strong reference, so the mesh
// goes with it.
std::vector<std::pair<World*, std::weak_ptr<NavMeshState>>>& Registry() {
  static std::vector<std::pair<World*, std::weak_ptr<NavMeshState>>> registry;
  return registry;
}

// Shared by all Worlds, so a build in one World also makes the agents of another refresh. That
// costs them a re-plan but never leaves a stale mesh unnoticed.
std::uint64_t g_version = 0;

// Sweeps out the entries of dead Worlds while it searches. An expired entry is dropped before its
// address is compared, so a new World at a reused address cannot pick up the old one's state.
NavMeshState* Find(World& world) {
  auto& registry = Registry();
  NavMeshState* found = nullptr;
  for (auto it = registry.begin(); it != registry.end();) {
    auto state = it->second.lock();
    if (!state) {
      it = registry.erase(it);
      continue;
    }
    if (it->first == &world) found = state.get();
    ++it;
  }
  return found;
}

// The hook does nothing when run; its captured pointer is what keeps the state alive, since the
// registry holds only a weak one.
NavMeshState& Of(World& world) {
  if (NavMeshState* found = Find(world)) return *found;
  auto made = std::make_shared<NavMeshState>();
  Registry().emplace_back(&world, made);
  world.AddHook(FramePhase::Input, [made] { (void)made; });
  return *made;
}

const navigation::Grid* CurrentGrid() {
  World* world = World::TryCurrent();
  NavMeshState* state = world ? Find(*world) : nullptr;
  return state ? state->grid.get() : nullptr;
}

template <class T>
void Collect(World& world, std::vector<navigation::Box>& out) {
  for (Scene* scene : world.Scenes())
    for (GameObject* root : scene->RootObjects())
      for (T* source : root->GetComponentsInChildren<T>())
        if (source->IsActiveAndEnabled()) out.push_back(source->WorldBox());
}

}  // namespace

float NavMeshPath::Length() const {
  float length = 0;
  for (std::size_t i = 1; i < corners.size(); ++i) length += math::Distance(corners[i - 1], corners[i]);
  return length;
}

void NavMesh::Build() {
  World* world = World::TryCurrent();
  if (!world) return;
  std::vector<navigation::Box> sources, obstacles;
  Collect<NavMeshSurface>(*world, sources);
  Collect<NavMeshObstacle>(*world, obstacles);
  NavMeshState& state = Of(*world);
  // A bake without usable sources still returns a grid, with no walkable cells, so IsBuilt is true
  // afterwards while position queries fail.
  state.grid = navigation::Grid::Bake(sources, obstacles, state.settings);
  ++g_version;
}

void NavMesh::Clear() {
  World* world = World::TryCurrent();
  NavMeshState* state = world ? Find(*world) : nullptr;
  // Without a grid there is nothing to drop, so the version stays and agents are not disturbed.
  // The settings survive a Clear.
  if (!state || !state->grid) return;
  state->grid.reset();
  ++g_version;
}

bool NavMesh::IsBuilt() { return CurrentGrid() != nullptr; }

std::uint64_t NavMesh::Version() { return g_version; }

const NavMeshBuildSettings& NavMesh::BuildSettings() {
  static const NavMeshBuildSettings defaults;
  World* world = World::TryCurrent();
  return world ? Of(*world).settings : defaults;
}

void NavMesh::SetBuildSettings(const NavMeshBuildSettings& settings) {
  if (World* world = World::TryCurrent()) Of(*world).settings = settings;
}

bool NavMesh::CalculatePath(const Vector3& from, const Vector3& to, NavMeshPath& path) {
  if (const navigation::Grid* grid = CurrentGrid()) return grid->CalculatePath(from, to, path);
  path.ClearCorners();
  return false;
}

bool NavMesh::Raycast(const Vector3& from, const Vector3& to, NavMeshHit& hit) {
  if (const navigation::Grid* grid = CurrentGrid()) return grid->Raycast(from, to, hit);
  hit = NavMeshHit{};
  hit.position = from;
  hit.hit = true;
  return true;
}

bool NavMesh::SamplePosition(const Vector3& point, NavMeshHit& hit, float maxDistance) {
  if (const navigation::Grid* grid = CurrentGrid()) return grid->SamplePosition(point, hit, maxDistance);
  hit = NavMeshHit{};
  return false;
}

bool NavMesh::MapPosition(const Vector3& point, Vector3& onMesh) {
  const navigation::Grid* grid = CurrentGrid();
  return grid && grid->MapPosition(point, onMesh);
}

std::size_t NavMesh::WalkableCellCount() {
  const navigation::Grid* grid = CurrentGrid();
  return grid ? grid->WalkableCellCount() : 0;
}

float NavMesh::CellSize() {
  const navigation::Grid* grid = CurrentGrid();
  return grid ? grid->CellSize() : 0;
}

}  // namespace engine
