#pragma once
// Upgrade ladders: the level data, the configuration, the manager that records and
// buys levels, and the scene handlers that merge the levels reached into targets.
//
// Promises:
// - UpgradesManager::Initialize never stops start-up on its stored value: a value that
//   cannot be read, or that names a level id its ladder no longer has, is logged as an
//   error (quoting at most the start of what it read) and the ladder falls back to its
//   starting level; the value used then replaces the damaged one in the store.
// - TryUpgrade raises OnUpgraded before it writes the stored value.
// - CanUpgrade answers what TryUpgrade would do: false without a next level, true for a
//   level without a price (bought for free), else whether its price can be paid now.
// - A handler applies each level once, in ladder order, the first frame after it is
//   enabled (once its manager is injected) and then on every OnUpgraded of its key.
// - ScriptableObjectUpgradeHandler puts its targets' values back when disabled and
//   applies the levels again from the first when enabled anew.
#include <memory>
#include <string>
#include <vector>

#include "economy/interplay/IInterplayObject.h"
#include "economy/purchases/Purchases.h"
#include "engine/async/Task.h"
#include "engine/di/Installer.h"
#include "engine/scene/Component.h"
#include "engine/serialization/OrderedMap.h"
#include "frame/saves/SavesManager.h"
#include "fundamentals/attributes/Attributable.h"
#include "fundamentals/attributes/Equality.h"

namespace economy {

class UpgradeData : public fundamentals::AttributableScriptableData {
 public:
  // Any UpgradeData equals any other; the lookups compare levels by identity instead.
  bool Equals(const engine::Trackable* other) const { return dynamic_cast<const UpgradeData*>(other) != nullptr; }
  std::size_t GetHashCode() const { return fundamentals::ClassNameHash("UpgradeData"); }
};

using UpgradesRegister = engine::OrderedMap<std::string, std::string>;
using UpgradeLadder = std::vector<engine::Ref<fundamentals::IData>>;

class UpgradesConfig : public engine::ScriptableObject {
 public:
  const std::string& UpgradeDatabaseKey() const { return _upgradeDatabaseKey; }
  const UpgradesRegister& StartingUpgrades() const { return _startingUpgrades; }
  const engine::OrderedMap<std::string, UpgradeLadder>& UpgradeDatas() const { return _upgradeDatas; }

  // The first attributable level of the ladder with the id; else the first entry when
  // asked; empty without a ladder.
  engine::Ref<fundamentals::IData> GetUpgradeDatas(const std::string& key, const std::string& id,
                                                   bool returnFirstIfNull) const;
  // The entry at `index`; the first entry past the end; empty without a ladder.
  engine::Ref<fundamentals::IData> GetUpgradeDatas(const std::string& key, int index) const;
  // The level after `id`; the first for the empty id; empty after the last or an unknown id.
  engine::Ref<fundamentals::IData> GetNextUpgradeDatas(const std::string& key, const std::string& id) const;
  // Null without a ladder.
  const UpgradeLadder* Ladder(const std::string& key) const;

  void Serialize(engine::Archive& archive) override;

  std::string _upgradeDatabaseKey;
  UpgradesRegister _startingUpgrades;
  engine::OrderedMap<std::string, UpgradeLadder> _upgradeDatas;
};

// The StaticsTag IdAttribute value of a level; empty when it is not attributable.
std::string LevelId(fundamentals::IData* level);

class UpgradesManager : public engine::di::IInitializable {
 public:
  engine::Event<const std::string&> OnUpgraded;

  void Construct(engine::di::Named<"upgradesConfig", engine::Ref<UpgradesConfig>> upgradesConfig,
                 std::shared_ptr<frame::SavesManager> saveManager,
                 std::shared_ptr<PurchasesManager> purchasesManager);
  void Initialize() override;

  // The current level id of the key; empty when it has none.
  std::string CurrentId(const std::string& key) const;
  const UpgradesRegister& Upgrades() const { return _upgrades; }

  engine::Ref<fundamentals::IData> GetUpgradeData(const std::string& key) const;
  engine::Ref<fundamentals::IData> GetUpgradeData(const std::string& key, int index) const;
  engine::Ref<fundamentals::IData> GetNextUpgradeData(const std::string& key) const;
  // -1 when the current id is in no level of the ladder.
  int GetUpgradeDataIndex(const std::string& key) const;
  bool CanUpgrade(const std::string& key);
  bool CanUpgrade(const std::string& key, int index);
  bool TryUpgrade(const std::string& key);
  bool IsLastUpgradeReceived(const std::string& key) const;
  void ReceiveUpgradesToDatabase();

 private:
  bool CanPay(const engine::Ref<fundamentals::IData>& level);

  UpgradesRegister _upgrades;
  engine::TypeNames _upgradesJsonSerializerSettings = engine::TypeNames::All;
  engine::Ref<UpgradesConfig> _upgradesConfig;
  std::shared_ptr<frame::SavesManager> _savesManager;
  std::shared_ptr<PurchasesManager> _purchasesManager;
};

class SimpleUpgradesHandler : public engine::Component {
 public:
  void Construct(std::shared_ptr<UpgradesManager> upgradeManager) { _upgradeManager = std::move(upgradeManager); }

  void Upgrade();
  void HandleUpgrade(const std::string& key);
  virtual void ApplyUpgrades();

  int LastUpgradeIndex() const { return _lastUpgradeIndex; }

  void Serialize(engine::Archive& archive) override;

  std::string _upgradesKey;
  std::vector<engine::Ref<fundamentals::IAttributable>> _attributables;

 protected:
  void OnEnable() override;
  void OnDisable() override;

  std::shared_ptr<UpgradesManager> _upgradeManager;
  int _lastUpgradeIndex = 0;

 private:
  engine::Task<void> Listen(unsigned generation);
  // Tells a routine of an earlier enabling that it is stale.
  unsigned _enablings = 0;
  bool _listening = false;
};

class ScriptableObjectUpgradeHandler : public SimpleUpgradesHandler {
 public:
  using Snapshot = engine::OrderedMap<fundamentals::TagPtr, fundamentals::AttributeList, fundamentals::SameTagClass>;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void TakeSnapshot();

  std::vector<Snapshot> _startValues;
  bool _snapshotTaken = false;
};

// The station where the player opens the upgrades screen.
class UpgradesTable : public engine::Component, public IInterplayObject {};

class UpgradesManagerInstaller : public engine::di::IInstaller {
 public:
  void Install(engine::di::ContainerBuilder& builder) override;
  void Serialize(engine::Archive& archive) override;

  engine::Ref<UpgradesConfig> _upgradesConfig;
};

}  // namespace economy
