/*
 * Keeps two maps of the same shape, key type then string id: one holds current values, the other
 * handler lists. Publishing writes the value and then walks the handlers; subscribing touches only
 * the handler map, so a key can have handlers before it has a value. Reads and removals look up
 * with find, so an unknown key gains no entry.
 */
#include "fundamentals/services/DataManager.h"

#include <algorithm>
#include <utility>

namespace fundamentals {
namespace {

// Dead ones go first: a new receiver at a dead one's address would match it.
void DropDead(std::vector<DataManager::Handler>& list) {
  std::erase_if(list, [](const DataManager::Handler& h) { return !h.IsAlive(); });
}

}  // namespace

void DataManager::SetData(std::type_index key, const std::string& id, Value value) {
  // Stored before the handlers run, so one that reads this key back already finds the new value.
  _datas[key][id] = value;

  auto byKey = _actions.find(key);
  if (byKey == _actions.end()) return;
  auto list = byKey->second.find(id);
  if (list == byKey->second.end()) return;
  DropDead(list->second);
  // A copy, because a handler that subscribes to this key could reallocate the vector under the
  // loop.
  const std::vector<Handler> snapshot = list->second;
  for (const Handler& handler : snapshot)
    if (handler) handler(value);
}

DataManager::Value DataManager::GetData(std::type_index key, const std::string& id) const {
  auto byKey = _datas.find(key);
  if (byKey == _datas.end()) return {};
  auto found = byKey->second.find(id);
  return found == byKey->second.end() ? Value{} : found->second;
}

void DataManager::Subscribe(std::type_index key, const std::string& id, Handler handler) {
  std::vector<Handler>& list = _actions[key][id];
  if (handler) list.push_back(std::move(handler));
}

void DataManager::Unsubscribe(std::type_index key, const std::string& id, const Handler& handler) {
  auto byKey = _actions.find(key);
  if (byKey == _actions.end()) return;
  auto list = byKey->second.find(id);
  if (list == byKey->second.end()) return;
  DropDead(list->second);
  auto it = std::find(list->second.begin(), list->second.end(), handler);
  if (it != list->second.end()) list->second.erase(it);
}

std::size_t DataManager::SubscriptionCount(std::type_index key, const std::string& id) const {
  auto byKey = _actions.find(key);
  if (byKey == _actions.end()) return 0;
  auto list = byKey->second.find(id);
  return list == byKey->second.end() ? 0 : list->second.size();
}

}  // namespace fundamentals
