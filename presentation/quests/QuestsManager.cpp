/*
 * Turns the configured quest definitions into live quests and keeps their progress in one save
 * entry. Construct indexes the definitions by id; Initialize relies on that index to match stored
 * quests with their definitions, so it has to run second. After that the quests drive the work
 * through their events, and the handlers here save the map, grant rewards and pass the ids on to
 * outside listeners.
 */
#include "presentation/quests/QuestsManager.h"

#include <optional>

#include "fundamentals/attributes/StringAttribute.h"
#include "fundamentals/attributes/Tags.h"
#include "frame/saves/IAlias.h"

namespace presentation {

using fundamentals::IAttributable;
using fundamentals::StaticsTag;

void QuestsManager::Construct(engine::di::IObjectResolver& resolver,
                              engine::di::Named<"questsConfig", engine::Ref<QuestsConfig>> questsConfig,
                              std::shared_ptr<frame::SavesManager> databaseManager,
                              std::shared_ptr<economy::RewardsManager> rewardsManager,
                              std::shared_ptr<frame::GameManager> gameManager) {
  _objectResolver = engine::Ref<engine::di::IObjectResolver>(&resolver);
  _questsConfig = questsConfig.Value();
  _savesManager = std::move(databaseManager);
  _rewardsManager = std::move(rewardsManager);
  _gameManager = std::move(gameManager);
  if (!_questsConfig) return;
  for (const auto& data : _questsConfig->QuestDatas()) {
    auto* attributable = dynamic_cast<IAttributable*>(data.Get());
    if (!attributable) continue;
    // A definition without an id gets no quest. When two share an id, the later one in the list
    // replaces the earlier.
    if (auto id = attributable->GetAttribute<StaticsTag, fundamentals::IdAttribute>()) _questsDatas[id->Value()] = data;
  }
}

void QuestsManager::Initialize() {
  if (!_questsConfig || !_savesManager) return;
  auto stored = _savesManager->LoadKeyValue<std::optional<QuestsMap>, frame::QuestsSavesAlias>(
      _questsConfig->QuestsDatabaseKey());
  if (stored) {
    for (auto& [id, quest] : *stored) {
      auto definition = _questsDatas.find(id);
      // With a and b stored and b and c configured, b is restored, a is skipped and c is created
      // in the loop below. A skipped quest never enters `_quests`, so the next save no longer
      // contains it.
      if (!quest || definition == _questsDatas.end()) continue;
      quest->RestoreReferences(definition->second.Get());
      _quests[id] = quest;
    }
  } else {
    ProvideQuestsToDatabase();
  }

  for (const auto& [id, definition] : _questsDatas) {
    auto found = _quests.find(id);
    std::shared_ptr<Quest> quest;
    if (found == _quests.end()) {
      // make_shared bypasses the container, so a new quest has no injected dependencies until the
      // Inject call below, which restored quests pass through as well.
      quest = std::make_shared<Quest>(definition.Get());
      _quests[id] = quest;
    } else {
      quest = found->second;
    }
    if (engine::di::IObjectResolver* resolver = _objectResolver.Get()) resolver->Inject(*quest);
    // Subscribed before Initialize, so that a quest changing state while it initializes is still
    // handled. A save made at that moment already holds all restored quests; new ones whose turn
    // has not come are missing from it and would simply be created again.
    quest->OnActivated.Subscribe<&QuestsManager::HandleQuestActivated>(this);
    quest->OnCompleted.Subscribe<&QuestsManager::HandleQuestCompleted>(this);
    quest->Initialize();
  }

  if (_gameManager) _gameManager->OnApplicationQuit.Subscribe<&QuestsManager::OnApplicationQuitHandler>(this);
}

void QuestsManager::Dispose() {
  if (_gameManager) _gameManager->OnApplicationQuit.Unsubscribe<&QuestsManager::OnApplicationQuitHandler>(this);
}

void QuestsManager::OnApplicationQuitHandler() { ProvideQuestsToDatabase(); }

void QuestsManager::HandleQuestActivated(Quest& quest) {
  if (quest.HasId()) OnQuestActivated.Raise(quest.Id());
  ProvideQuestsToDatabase();
}

void QuestsManager::HandleQuestCompleted(Quest& quest) {
  if (!quest.HasId()) return;
  // A copy, so that the lookup and the final event use the same string whatever happens to the
  // quest while the reward is granted.
  const std::string id = quest.Id();
  auto* definition = dynamic_cast<IAttributable*>(GetQuestData(id).Get());
  if (definition && _rewardsManager)
    if (auto reward = definition->GetAttribute<StaticsTag, economy::RewardAttribute>())
      _rewardsManager->TryReceive(reward->Value().get());
  ProvideQuestsToDatabase();
  OnQuestCompleted.Raise(id);
}

std::shared_ptr<Quest> QuestsManager::GetQuest(const std::string& id) const {
  if (id.empty()) return nullptr;
  auto found = _quests.find(id);
  return found == _quests.end() ? nullptr : found->second;
}

// Searches the configured definitions rather than the live quests, so it answers once Construct
// has run, while GetQuest finds nothing before Initialize.
engine::Ref<fundamentals::IData> QuestsManager::GetQuestData(const std::string& id) const {
  if (id.empty()) return {};
  auto found = _questsDatas.find(id);
  return found == _questsDatas.end() ? engine::Ref<fundamentals::IData>() : found->second;
}

void QuestsManager::ProvideQuestsToDatabase() {
  if (!_questsConfig || !_savesManager) return;
  // Hands over the whole map, not only the quest that changed.
  _savesManager->SaveKeyValue<frame::QuestsSavesAlias>(_questsConfig->QuestsDatabaseKey(), _quests,
                                                        _questsJsonSerializerSettings);
}

void QuestsManagerInstaller::Install(engine::di::ContainerBuilder& builder) {
  // The parameter name must equal the one in the Named argument of QuestsManager::Construct, as
  // that is how the configuration is matched.
  builder.RegisterEntryPoint<QuestsManager>(engine::di::Lifetime::Singleton)
      .WithParameter("questsConfig", _questsConfig);
}

void QuestsManagerInstaller::Serialize(engine::Archive& archive) {
  engine::di::IInstaller::Serialize(archive);
  archive.Field("_questsConfig", _questsConfig);
}

}  // namespace presentation
