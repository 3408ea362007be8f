/*
 * Tracks colliders as proxies addressed by id and files those ids under the grid cells they cover.
 * A change only marks a proxy dirty; a later refresh recomputes its shape, and Place moves it
 * between cells if its range changed. CellMap is the hash table underneath, from cell key to id
 * list.
 */
#include "engine/physics/BroadPhase.h"

#include <cmath>

#include "engine/physics/Collider.h"

namespace engine::physics {

bool CellRange::operator==(const CellRange& o) const {
  for (int i = 0; i < 3; ++i)
    if (lo[i] != o.lo[i] || hi[i] != o.hi[i]) return false;
  return true;
}

std::vector<int>& CellMap::operator[](std::uint64_t key) {
  if (std::vector<int>* found = Find(key)) return *found;
  // Growing before the table is over half full leaves free slots, which are what end a probe in
  // Find and Place. With 64 slots, the 33rd list triggers it (33 * 2 > 64).
  if ((lists_.size() + 1) * 2 > slots_.size()) Grow();
  Place(key, static_cast<int>(lists_.size()));
  listKeys_.push_back(key);
  return lists_.emplace_back();
}

void CellMap::Place(std::uint64_t key, int slot) {
  std::size_t i = Home(key);
  while (slots_[i] >= 0) i = (i + 1) & mask_;
  keys_[i] = key;
  slots_[i] = slot;
}

void CellMap::Grow() {
  // The size stays a power of two so that mask_ can wrap indices. For 64 slots, bits is 6 and
  // shift_ is 58. Both must be set before the lists are placed again, because Home reads them.
  std::size_t size = std::max<std::size_t>(64, slots_.size() * 2);
  int bits = 0;
  while ((std::size_t{1} << bits) < size) ++bits;
  keys_.assign(size, 0);
  slots_.assign(size, -1);
  mask_ = size - 1;
  shift_ = 64 - bits;
  for (std::size_t n = 0; n < listKeys_.size(); ++n) Place(listKeys_[n], static_cast<int>(n));
}

int BroadPhase::Add(Collider& collider) {
  int id;
  if (!free_.empty()) {
    id = free_.back();
    free_.pop_back();
  } else {
    id = static_cast<int>(proxies_.size());
    proxies_.emplace_back();
  }
  Proxy& p = proxies_[static_cast<std::size_t>(id)];
  // A reused id starts with clean state. It may still sit in dirty_ from its former owner;
  // RefreshOne skips the second entry because the first clears the flag.
  p = Proxy{};
  p.collider = Ref<Collider>(&collider);
  MarkDirty(id);
  return id;
}

void BroadPhase::Remove(int id) {
  if (id < 0 || id >= static_cast<int>(proxies_.size())) return;
  Unplace(id);
  Proxy& p = proxies_[static_cast<std::size_t>(id)];
  p.collider.Reset();
  p.dirty = false;
  free_.push_back(id);
}

void BroadPhase::MarkDirty(int id) {
  Proxy& p = proxies_[static_cast<std::size_t>(id)];
  if (p.dirty) return;
  p.dirty = true;
  dirty_.push_back(id);
}

void BroadPhase::Refresh() {
  for (std::size_t k = 0; k < dirty_.size(); ++k) RefreshOne(dirty_[k]);
  dirty_.clear();
}

void BroadPhase::RefreshOne(int id) {
  Proxy& p = proxies_[static_cast<std::size_t>(id)];
  if (!p.dirty) return;
  p.dirty = false;
  Collider* c = p.collider.Get();
  if (!c) return;
  p.shape = c->GetWorldShape();
  Place(id);
}

const WorldShape& BroadPhase::ShapeOf(int id) {
  // Left in the dirty list: Refresh skips it as clean.
  RefreshOne(id);
  return proxies_[static_cast<std::size_t>(id)].shape;
}

void BroadPhase::PurgeDead() {
  for (std::size_t i = 0; i < proxies_.size(); ++i) {
    Proxy& p = proxies_[i];
    // An address without a live object means the collider was destroyed while still tracked.
    // Remove resets the reference, so freed ids are not matched again.
    if (p.collider.Address() && !p.collider) Remove(static_cast<int>(i));
  }
}

bool BroadPhase::Clip(CellRange& r) const {
  for (int k = 0; k < 3; ++k) {
    // occupied_ only ever grows, so it may cover emptied cells but never misses a filled one.
    r.lo[k] = std::max(r.lo[k], occupied_.lo[k]);
    r.hi[k] = std::min(r.hi[k], occupied_.hi[k]);
  }
  return !r.Empty();
}

void BroadPhase::Place(int id) {
  Proxy& p = proxies_[static_cast<std::size_t>(id)];
  CellRange r = CellsOf(p.shape.bounds, kProxyMargin);
  // A 4 x 4 x 4 range is 64 cells and stays in the grid; 5 x 4 x 4 is 80 and goes to the oversized
  // list.
  bool oversized = r.Count() > kMaxCells;
  if (p.placed && !p.oversized && !oversized && r == p.cells) return;
  if (p.placed && p.oversized && oversized) return;
  // Must come before p.cells is overwritten: Unplace walks the old range to find the lists holding
  // this id.
  Unplace(id);
  p.placed = true;
  p.oversized = oversized;
  if (oversized) {
    oversized_.push_back(id);
    return;
  }
  p.cells = r;
  for (int k = 0; k < 3; ++k) {
    occupied_.lo[k] = std::min(occupied_.lo[k], r.lo[k]);
    occupied_.hi[k] = std::max(occupied_.hi[k], r.hi[k]);
  }
  for (int x = r.lo[0]; x <= r.hi[0]; ++x)
    for (int y = r.lo[1]; y <= r.hi[1]; ++y)
      for (int z = r.lo[2]; z <= r.hi[2]; ++z) cells_[CellKey(x, y, z)].push_back(id);
}

void BroadPhase::Unplace(int id) {
  Proxy& p = proxies_[static_cast<std::size_t>(id)];
  if (!p.placed) return;
  p.placed = false;
  auto drop = [id](std::vector<int>& ids) {
    for (std::size_t i = 0; i < ids.size(); ++i)
      if (ids[i] == id) {
        // Filling the gap with the last id avoids shifting the rest, so list order is not kept.
        ids[i] = ids.back();
        ids.pop_back();
        return;
      }
  };
  if (p.oversized) {
    drop(oversized_);
    return;
  }
  const CellRange& r = p.cells;
  for (int x = r.lo[0]; x <= r.hi[0]; ++x)
    for (int y = r.lo[1]; y <= r.hi[1]; ++y)
      for (int z = r.lo[2]; z <= r.hi[2]; ++z) {
        if (std::vector<int>* ids = cells_.Find(CellKey(x, y, z))) drop(*ids);
      }
}

}  // namespace engine::physics
