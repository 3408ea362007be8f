/*
 * Looks up levels in the configured ladders, records the current level id for each key, and merges
 * the attributes of reached levels into scene targets. The manager loads its register at
 * Initialize, and all lookups of the current level go from the recorded id to a ladder entry. A
 * successful TryUpgrade pays, records the new id and raises OnUpgraded, which leads listening
 * handlers to ApplyUpgrades. Handlers keep their own position in the ladder, so they can catch up
 * on several levels at once.
 */
#include "economy/upgrades/Upgrades.h"

#include <exception>
#include <optional>

#include "engine/async/Wait.h"
#include "engine/core/Log.h"
#include "fundamentals/attributes/StringAttribute.h"
#include "fundamentals/attributes/Tags.h"

namespace economy {

using fundamentals::IAttributable;
using fundamentals::IData;
using fundamentals::StaticsTag;

std::string LevelId(IData* level) {
  auto* attributable = dynamic_cast<IAttributable*>(level);
  if (!attributable) return {};
  auto id = attributable->GetAttribute<StaticsTag, fundamentals::IdAttribute>();
  return id ? id->Value() : std::string();
}

const UpgradeLadder* UpgradesConfig::Ladder(const std::string& key) const {
  auto it = _upgradeDatas.find(key);
  return it == _upgradeDatas.end() ? nullptr : &it->second;
}

// The attributable test comes before the id comparison because LevelId also returns an empty
// string for a level that is not attributable. Without it, a search for the empty id would match
// such an entry.
engine::Ref<IData> UpgradesConfig::GetUpgradeDatas(const std::string& key, const std::string& id,
                                                   bool returnFirstIfNull) const {
  const UpgradeLadder* ladder = Ladder(key);
  if (!ladder) return {};
  for (const auto& level : *ladder)
    if (dynamic_cast<IAttributable*>(level.Get()) && LevelId(level.Get()) == id) return level;
  if (returnFirstIfNull && !ladder->empty()) return ladder->front();
  return {};
}

engine::Ref<IData> UpgradesConfig::GetUpgradeDatas(const std::string& key, int index) const {
  const UpgradeLadder* ladder = Ladder(key);
  if (!ladder || ladder->empty()) return {};
  // In a ladder of three, index 2 gives the third level, while 3 and -1 both give the first.
  // Callers that walk by index must therefore recognise the first level when it comes back.
  if (index >= 0 && static_cast<std::size_t>(index) < ladder->size()) return (*ladder)[index];
  return ladder->front();
}

engine::Ref<IData> UpgradesConfig::GetNextUpgradeDatas(const std::string& key, const std::string& id) const {
  const UpgradeLadder* ladder = Ladder(key);
  if (!ladder) return {};
  for (std::size_t i = 0; i < ladder->size(); ++i) {
    IData* level = (*ladder)[i].Get();
    if (!dynamic_cast<IAttributable*>(level)) continue;
    // For levels A, B, C, the id B gives C. The id C matches but has no successor, so the loop
    // runs out and the result is empty.
    if (LevelId(level) == id && i + 1 < ladder->size()) return (*ladder)[i + 1];
    if (id.empty()) return ladder->front();
  }
  return {};
}

void UpgradesConfig::Serialize(engine::Archive& archive) {
  engine::ScriptableObject::Serialize(archive);
  archive.Field("_upgradeDatabaseKey", _upgradeDatabaseKey);
  archive.Field("_startingUpgrades", _startingUpgrades);
  archive.Field("_upgradeDatas", _upgradeDatas);
}

void UpgradesManager::Construct(engine::di::Named<"upgradesConfig", engine::Ref<UpgradesConfig>> upgradesConfig,
                                std::shared_ptr<frame::SavesManager> saveManager,
                                std::shared_ptr<PurchasesManager> purchasesManager) {
  _upgradesConfig = upgradesConfig.Value();
  _savesManager = std::move(saveManager);
  _purchasesManager = std::move(purchasesManager);
}

void UpgradesManager::Initialize() {
  if (!_upgradesConfig || !_savesManager) return;
  const UpgradesConfig& config = *_upgradesConfig;
  // The raw text is loaded and parsed below, so that a parse failure can be caught here and the
  // key still gets its starting levels.
  const std::string text = _savesManager->LoadKeyData<frame::UpgradesSavesAlias>(config.UpgradeDatabaseKey());
  if (text.empty()) {
    for (const auto& [key, id] : config.StartingUpgrades()) _upgrades[key] = id;
    ReceiveUpgradesToDatabase();
    return;
  }
  bool damaged = false;
  std::optional<UpgradesRegister> stored;
  try {
    stored = engine::FromJson<std::optional<UpgradesRegister>>(text, _upgradesJsonSerializerSettings,
                                                               frame::SaveFileName<frame::UpgradesSavesAlias>());
  } catch (const std::exception& e) {
    damaged = true;
    engine::Log::Error("Upgrades value \"{}\" cannot be read, starting levels are used: {}",
                       engine::Excerpt(config.UpgradeDatabaseKey()), engine::Excerpt(e.what(), 200));
  }
  if (stored)
    for (const auto& [key, id] : *stored) {
      // A ladder whose stored level is gone would have no next level for good.
      if (config.Ladder(key) && !id.empty() && !config.GetUpgradeDatas(key, id, false)) {
        damaged = true;
        engine::Log::Error("Upgrade \"{}\" has no level \"{}\", its starting level is used", engine::Excerpt(key),
                           engine::Excerpt(id));
        continue;
      }
      // Entries whose key has no ladder, or whose id is empty, are also kept as stored.
      _upgrades.emplace(key, id);
    }
  // Fills only the keys still missing, which includes those skipped above. Stored a=2 with
  // starting a=1, b=1 ends as a=2, b=1.
  for (const auto& [key, id] : config.StartingUpgrades()) _upgrades.emplace(key, id);
  if (damaged) ReceiveUpgradesToDatabase();
}

std::string UpgradesManager::CurrentId(const std::string& key) const {
  auto it = _upgrades.find(key);
  return it == _upgrades.end() ? std::string() : it->second;
}

// Falls back to the first level when the current id is not found, whereas GetUpgradeDataIndex
// answers -1 in that case.
engine::Ref<IData> UpgradesManager::GetUpgradeData(const std::string& key) const {
  return _upgradesConfig ? _upgradesConfig->GetUpgradeDatas(key, CurrentId(key), true) : engine::Ref<IData>();
}

engine::Ref<IData> UpgradesManager::GetUpgradeData(const std::string& key, int index) const {
  return _upgradesConfig ? _upgradesConfig->GetUpgradeDatas(key, index) : engine::Ref<IData>();
}

engine::Ref<IData> UpgradesManager::GetNextUpgradeData(const std::string& key) const {
  return _upgradesConfig ? _upgradesConfig->GetNextUpgradeDatas(key, CurrentId(key)) : engine::Ref<IData>();
}

int UpgradesManager::GetUpgradeDataIndex(const std::string& key) const {
  if (!_upgradesConfig) return -1;
  engine::Ref<IData> level = _upgradesConfig->GetUpgradeDatas(key, CurrentId(key), false);
  const UpgradeLadder* ladder = _upgradesConfig->Ladder(key);
  if (!level || !ladder) return -1;
  for (std::size_t i = 0; i < ladder->size(); ++i)
    if ((*ladder)[i].Get() == level.Get()) return static_cast<int>(i);
  return -1;
}

static std::shared_ptr<PriceAttribute> PriceOf(IData* level) {
  auto* attributable = dynamic_cast<IAttributable*>(level);
  return attributable ? attributable->GetAttribute<StaticsTag, PriceAttribute>() : nullptr;
}

bool UpgradesManager::CanPay(const engine::Ref<IData>& level) {
  if (!level || !dynamic_cast<IAttributable*>(level.Get())) return false;
  auto price = PriceOf(level.Get());
  if (!price) return true;  // taken for free, as TryUpgrade does
  return _purchasesManager && _purchasesManager->CanPurchase(price->Price().get());
}

bool UpgradesManager::CanUpgrade(const std::string& key) { return CanPay(GetNextUpgradeData(key)); }

// The index may name any level, not just the next one. An index outside the ladder asks about the
// first level, because GetUpgradeData falls back to it.
bool UpgradesManager::CanUpgrade(const std::string& key, int index) { return CanPay(GetUpgradeData(key, index)); }

bool UpgradesManager::TryUpgrade(const std::string& key) {
  engine::Ref<IData> next = GetNextUpgradeData(key);
  if (!next || !dynamic_cast<IAttributable*>(next.Get())) return false;
  if (auto price = PriceOf(next.Get())) {
    // A refused payment leaves before the register is touched, so the level stays as it was and no
    // event is raised.
    if (!_purchasesManager || !_purchasesManager->TryPurchase(price->Price().get()).Result()) return false;
  }
  // The id must be recorded before the event: handlers answer it by reading the current index, and
  // with the old id they would find nothing new to apply.
  _upgrades[key] = LevelId(next.Get());
  OnUpgraded.Raise(key);
  ReceiveUpgradesToDatabase();
  return true;
}

// Also true when there is no config, no ladder or an unknown current id, because each of these
// yields no next level.
bool UpgradesManager::IsLastUpgradeReceived(const std::string& key) const {
  engine::Ref<IData> next = GetNextUpgradeData(key);
  return !next || LevelId(next.Get()) == CurrentId(key);
}

// Writes the whole register to the store; nothing is read back.
void UpgradesManager::ReceiveUpgradesToDatabase() {
  if (!_upgradesConfig || !_savesManager) return;
  _savesManager->SaveKeyValue<frame::UpgradesSavesAlias>(_upgradesConfig->UpgradeDatabaseKey(), _upgrades,
                                                          _upgradesJsonSerializerSettings);
}

void UpgradesManagerInstaller::Install(engine::di::ContainerBuilder& builder) {
  builder.RegisterEntryPoint<UpgradesManager>(engine::di::Lifetime::Singleton)
      .WithParameter("upgradesConfig", _upgradesConfig);
}

void UpgradesManagerInstaller::Serialize(engine::Archive& archive) {
  engine::di::IInstaller::Serialize(archive);
  archive.Field("_upgradesConfig", _upgradesConfig);
}

// Handlers.

void SimpleUpgradesHandler::Serialize(engine::Archive& archive) {
  engine::Component::Serialize(archive);
  archive.Field("_upgradesKey", _upgradesKey);
  archive.Field("_attributables", _attributables);
}

// Each enabling and disabling takes a new number. Enable, disable, enable gives 1, 2, 3, so a
// routine started with 1 sees 3 and ends without subscribing.
void SimpleUpgradesHandler::OnEnable() { StartRoutine(Listen(++_enablings)); }

engine::Task<void> SimpleUpgradesHandler::Listen(unsigned generation) {
  // A stale number also ends the wait, otherwise a routine whose manager is never injected would
  // wait on after its component was disabled.
  auto ready = [this, generation] { return _upgradeManager != nullptr || generation != _enablings; };
  co_await engine::Until(ready);
  if (generation != _enablings || !IsActiveAndEnabled()) co_return;
  _upgradeManager->OnUpgraded.Subscribe<&SimpleUpgradesHandler::HandleUpgrade>(this);
  _listening = true;
  // Catches up on levels reached before the subscription, for which no event will arrive.
  ApplyUpgrades();
}

void SimpleUpgradesHandler::OnDisable() {
  ++_enablings;
  // The routine may have been cut short before it subscribed, so only a real subscription is
  // removed.
  if (_listening && _upgradeManager)
    _upgradeManager->OnUpgraded.Unsubscribe<&SimpleUpgradesHandler::HandleUpgrade>(this);
  _listening = false;
}

void SimpleUpgradesHandler::Upgrade() {
  // If the event has already applied the level, this second call finds no index left and does
  // nothing. It matters when the handler is not subscribed yet.
  if (_upgradeManager && _upgradeManager->TryUpgrade(_upgradesKey)) ApplyUpgrades();
}

void SimpleUpgradesHandler::HandleUpgrade(const std::string& key) {
  if (key == _upgradesKey) ApplyUpgrades();
}

void SimpleUpgradesHandler::ApplyUpgrades() {
  if (!_upgradeManager) return;
  auto* first = dynamic_cast<UpgradeData*>(_upgradeManager->GetUpgradeData(_upgradesKey, 0).Get());
  if (!first) return;
  const int current = _upgradeManager->GetUpgradeDataIndex(_upgradesKey);
  // _lastUpgradeIndex is the next index to apply, not the last one applied. From 0 with current 2,
  // levels 0, 1 and 2 are merged and it becomes 3. A current index of -1 also stops here.
  if (_lastUpgradeIndex > current) return;
  for (int i = _lastUpgradeIndex; i <= current; ++i) {
    auto* level = dynamic_cast<UpgradeData*>(_upgradeManager->GetUpgradeData(_upgradesKey, i).Get());
    if (!level) return;
    // Meeting the first level again at a later index is how the lookup's fallback shows itself,
    // and merging it twice would break the once-only rule.
    if (i >= 1 && level == first) return;
    // Moved on before merging, so a nested call during an update would start at the following
    // level.
    _lastUpgradeIndex = i + 1;
    for (auto& [tag, attributes] : level->Attributes())
      for (const auto& attribute : fundamentals::AttributeList(attributes))
        for (const auto& target : _attributables) {
          if (!target || !attribute) continue;
          // Only attributes the target already holds are updated; none are added.
          if (auto held = target->GetAttribute<fundamentals::ITag, fundamentals::IAttribute>(tag, attribute))
            held->UpdateInstance(attribute.get());
        }
  }
}

void ScriptableObjectUpgradeHandler::Awake() { TakeSnapshot(); }

void ScriptableObjectUpgradeHandler::OnEnable() {
  // Objects made in code get their targets after Awake.
  if (!_snapshotTaken) TakeSnapshot();
  // The snapshot has to exist before this call, which starts the routine that changes the targets.
  SimpleUpgradesHandler::OnEnable();
}

void ScriptableObjectUpgradeHandler::TakeSnapshot() {
  // Snapshots match targets by position, so an empty target keeps an empty snapshot in its place.
  _startValues.assign(_attributables.size(), Snapshot{});
  // Without targets this stays false, and the next OnEnable tries again.
  _snapshotTaken = !_attributables.empty();
  for (std::size_t i = 0; i < _attributables.size(); ++i) {
    if (!_attributables[i]) continue;
    for (auto& [tag, attributes] : _attributables[i]->Attributes()) {
      fundamentals::AttributeList copies;
      for (const auto& attribute : attributes)
        if (attribute) copies.push_back(attribute->CopyInstance());
      _startValues[i].emplace(tag, std::move(copies));
    }
  }
}

void ScriptableObjectUpgradeHandler::OnDisable() {
  // Unsubscribes first, so that no upgrade event can merge a level while the start values are
  // being restored.
  SimpleUpgradesHandler::OnDisable();
  // Both sizes are checked because the target list is public and may have changed length since the
  // snapshot.
  for (std::size_t i = 0; i < _startValues.size() && i < _attributables.size(); ++i) {
    if (!_attributables[i]) continue;
    for (auto& [tag, copies] : _startValues[i])
      for (const auto& copy : copies)
        if (auto held = _attributables[i]->GetAttribute<fundamentals::ITag, fundamentals::IAttribute>(tag, copy))
          held->SetInstance(copy.get());
  }
  // The values are back at their start: the next enabling applies every level again.
  _lastUpgradeIndex = 0;
}

}  // namespace economy
