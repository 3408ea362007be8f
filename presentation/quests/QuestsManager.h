#pragma once
// The quests: one per configured definition, restored from the quest save entry,
// saved when one is activated or completed and when the application quits.
//
// Promises:
// - Start-up keeps the stored quests whose id is still configured and creates the
//   others; with nothing stored (or an entry that cannot be read, which the store
//   logs) it first writes the empty map.
// - Activation raises OnQuestActivated, then saves. Completion grants the
//   definition's reward, saves, then raises OnQuestCompleted.
#include <memory>
#include <string>

#include "economy/rewards/Rewards.h"
#include "engine/core/Event.h"
#include "engine/di/Container.h"
#include "engine/di/Installer.h"
#include "engine/serialization/OrderedMap.h"
#include "frame/composition/GameManager.h"
#include "frame/saves/SavesManager.h"
#include "presentation/quests/Quest.h"
#include "presentation/quests/QuestData.h"

namespace presentation {

using QuestsMap = engine::OrderedMap<std::string, std::shared_ptr<Quest>>;

class QuestsManager : public engine::di::IInitializable, public engine::di::IDisposable {
 public:
  engine::Event<const std::string&> OnQuestActivated;
  engine::Event<const std::string&> OnQuestCompleted;

  void Construct(engine::di::IObjectResolver& resolver,
                 engine::di::Named<"questsConfig", engine::Ref<QuestsConfig>> questsConfig,
                 std::shared_ptr<frame::SavesManager> databaseManager,
                 std::shared_ptr<economy::RewardsManager> rewardsManager,
                 std::shared_ptr<frame::GameManager> gameManager);
  void Initialize() override;
  void Dispose() override;
  virtual void OnApplicationQuitHandler();

  // Null for an empty or unknown id.
  std::shared_ptr<Quest> GetQuest(const std::string& id) const;
  engine::Ref<fundamentals::IData> GetQuestData(const std::string& id) const;
  const QuestsMap& Quests() const { return _quests; }

  void ProvideQuestsToDatabase();

 private:
  void HandleQuestActivated(Quest& quest);
  void HandleQuestCompleted(Quest& quest);

  engine::Ref<engine::di::IObjectResolver> _objectResolver;
  engine::Ref<QuestsConfig> _questsConfig;
  std::shared_ptr<frame::SavesManager> _savesManager;
  std::shared_ptr<economy::RewardsManager> _rewardsManager;
  std::shared_ptr<frame::GameManager> _gameManager;
  engine::OrderedMap<std::string, engine::Ref<fundamentals::IData>> _questsDatas;
  QuestsMap _quests;
  engine::TypeNames _questsJsonSerializerSettings = engine::TypeNames::All;
};

class QuestsManagerInstaller : public engine::di::IInstaller {
 public:
  void Install(engine::di::ContainerBuilder& builder) override;
  void Serialize(engine::Archive& archive) override;

  engine::Ref<QuestsConfig> _questsConfig;
};

}  // namespace presentation
