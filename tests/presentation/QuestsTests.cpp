// Quests: the first start, activation with several conditions, the completion order,
// restarts (restored states, satisfied conditions, damaged entries) and configuration
// changes. Conditions are token conditions driven by registering their tokens.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "economy/rewards/Rewards.h"
#include "economy/tokens/Tokens.h"
#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/runtime/World.h"
#include "engine/serialization/Archive.h"
#include "frame/composition/GameManager.h"
#include "frame/saves/SaveManagerInstaller.h"
#include "frame/saves/SavesManager.h"
#include "fundamentals/attributes/StringAttribute.h"
#include "fundamentals/attributes/Tags.h"
#include "gameplay/discovering/DiscoverableObject.h"
#include "presentation/RegisterTypes.h"
#include "presentation/conditions/ObjectDiscoveredCondition.h"
#include "presentation/quests/ConditionAttributes.h"
#include "presentation/quests/QuestsManager.h"

using namespace presentation;
namespace fs = std::filesystem;
using engine::Json;
using fundamentals::StaticsTag;

namespace {

// One list for the reward handler and the quest events, so the order of its entries is the order
// in which things happened. Each entry carries the stored quests text of that moment, which shows
// whether a save came before or after it. SetUp() empties it for each test.
std::vector<std::string> g_trace;

// Has no content: its class selects the handler, and the tests recognise a particular prize by its
// address.
class Prize : public economy::IReward {};

// Grants by recording, with the quest's stored state at that moment.
class PrizeHandler : public economy::RewardHandler<Prize> {
 public:
  // Set by QuestsRun to read the stored quests; while it is empty, the trace entry simply ends
  // after "stored ".
  std::function<std::string()> stored;
  std::shared_ptr<economy::IRewardStatus> GetRewardStatus(const economy::IReward*) override { return nullptr; }
  economy::AsyncResult TryReceive(const economy::IReward* reward) override {
    lastReward = reward;
    g_trace.push_back("reward, stored " + (stored ? stored() : std::string()));
    // The result is already complete, so a quest can finish within the RegisterToken call that
    // satisfied it, and the tests need no frames in between.
    return economy::CompletedResult(true);
  }
  // Not owned. Each run has its own handler, so null means that this run has granted nothing yet.
  const economy::IReward* lastReward = nullptr;
};

// A definition as the editor holds one: the id, the conditions' attributes, a reward.
struct Definition {
  std::unique_ptr<QuestData> data = std::make_unique<QuestData>();
  std::shared_ptr<Prize> prize = std::make_shared<Prize>();

  // Turns token ids into conditions: {"A1", "A2"}, {"C1"} gives two attributes to activate and one
  // to complete.
  Definition(const std::string& id, std::vector<std::string> activateTokens, std::vector<std::string> completeTokens) {
    data->AddAttribute<StaticsTag, fundamentals::IdAttribute>(nullptr, std::make_shared<fundamentals::IdAttribute>(id));
    // Appends to the list of the tag directly, as it takes several attributes of one class. Their
    // order is kept, and some tests rely on it when they index the conditions or edit the stored
    // text.
    auto& list = data->Attributes()[data->GetTag<StaticsTag>()];
    for (const auto& token : activateTokens)
      list.push_back(std::make_shared<ActivateConditionAttribute>(std::make_shared<QuestCompletedCondition>(token)));
    for (const auto& token : completeTokens)
      list.push_back(std::make_shared<CompleteConditionAttribute>(std::make_shared<QuestCompletedCondition>(token)));
    list.push_back(std::make_shared<economy::RewardAttribute>(prize));
  }
};

// Lives in the fixture and so outlasts the runs. Two runs over the same Configs are a restart;
// changing `quests` between them is a configuration change.
struct Configs {
  frame::SavesConfig saves;
  economy::TokensConfig tokens;
  // Owns the tokens; `tokens` refers to them by pointer, as `quests` does to the entries of
  // `definitions`.
  std::vector<std::unique_ptr<economy::Token>> tokenAssets;
  QuestsConfig quests;
  std::vector<std::unique_ptr<Definition>> definitions;

  Configs() {
    presentation::RegisterTypes();
    tokens._tokensDatabaseKey = "Tokens";
    quests._questsDatabaseKey = "Quests";
    // The token ids the tests can register; conditions are built from the same names.
    for (const char* id : {"A1", "A2", "C1", "B1", "B2"}) {
      tokenAssets.push_back(std::make_unique<economy::Token>(id));
      tokens._tokens.emplace_back(tokenAssets.back().get());
    }
  }
  // Quests are listed in the order of these calls. The returned reference stays valid when more
  // are added, because each definition has its own allocation.
  Definition& Add(const std::string& id, std::vector<std::string> activate, std::vector<std::string> complete) {
    definitions.push_back(std::make_unique<Definition>(id, std::move(activate), std::move(complete)));
    quests._questDatas.emplace_back(definitions.back()->data.get());
    return *definitions.back();
  }
};

// One run of the game's quests over a data folder.
class QuestsRun {
 public:
  // `beforeStart` runs in the new world, before the quests are made.
  QuestsRun(const fs::path& folder, Configs& configs, const std::function<void()>& beforeStart = {})
      : world_(Settings(folder)) {
    // The world already exists, made in the initializer list, so the callback can create objects
    // in it. It must run before Build() so that conditions pointing at such objects are ready when
    // the quests are made.
    if (beforeStart) beforeStart();
    engine::di::ContainerBuilder builder;
    frame::SaveManagerInstaller saves;
    saves._savesConfig = engine::Ref<frame::SavesConfig>(&configs.saves);
    saves.Install(builder);
    economy::RewardsServiceInstaller().Install(builder);
    economy::RewardsManagerInstaller rewards;
    prizes = std::make_shared<PrizeHandler>();
    // Evaluated when a reward is granted, not here; by then the member `saves` must have been set
    // below.
    prizes->stored = [this] { return StoredText(); };
    rewards._rewardHandlers = {prizes};
    rewards.Install(builder);
    economy::TokensManagerInstaller tokensInstaller;
    tokensInstaller._tokensConfig = engine::Ref<economy::TokensConfig>(&configs.tokens);
    tokensInstaller.Install(builder);
    // The events provider is left empty, and Quit() raises the quit event by hand.
    builder.RegisterEntryPoint<frame::GameManager>(engine::di::Lifetime::Singleton)
        .WithParameter("gameEventsProvider", engine::Ref<frame::GameEventsProvider>());
    QuestsManagerInstaller questsInstaller;
    questsInstaller._questsConfig = engine::Ref<QuestsConfig>(&configs.quests);
    questsInstaller.Install(builder);
    scope = builder.Build();
    // Written with this-> because the local installer of the same name hides the member.
    this->saves = scope->Resolve<frame::SavesManager>();
    tokens = scope->Resolve<economy::TokensManager>();
    game = scope->Resolve<frame::GameManager>();
    quests = scope->Resolve<QuestsManager>();
    // Subscribed after the build, so an activation that happens while the quests start leaves no
    // entry in g_trace. Tests of that case look at the quest and at the stored state instead.
    quests->OnQuestActivated.Subscribe(
        [this](const std::string& id) { g_trace.push_back("activated " + id + ", stored " + StoredText()); });
    quests->OnQuestCompleted.Subscribe(
        [this](const std::string& id) { g_trace.push_back("completed " + id + ", stored " + StoredText()); });
  }
  // Disposes the container in the destructor body, while world_ is still there; as the last member
  // it is destroyed first. No quit event is raised, so a test that wants the quit save has to call
  // Quit().
  ~QuestsRun() { scope->Dispose(); }

  // The key has to equal _questsDatabaseKey in Configs.
  std::string StoredText() { return saves->LoadKeyData<frame::QuestsSavesAlias>("Quests"); }
  Json Stored() { return engine::ParseJson(StoredText()); }
  // "new", "active" or "done" for each stored quest, in stored order.
  std::string StoredStates() {
    std::string out;
    // Kept in a variable because items() refers to the object it is called on, which must live for
    // the whole loop.
    const Json stored = Stored();
    for (auto& [id, quest] : stored.items()) {
      // The type name is stored beside the quests in the same map and is not a quest.
      if (id == "$type") continue;
      // Completion is checked first because a completed quest is also activated. Each entry ends
      // in a space, as in "Old:new Kept:active ", and the expected strings include it.
      out += id + ":" + (quest["_isCompleted"].get<bool>() ? "done" : quest["_isActivated"].get<bool>() ? "active" : "new") + " ";
    }
    return out;
  }
  void Quit() { game->OnApplicationQuit.Raise(); }

  std::shared_ptr<engine::di::Container> scope;
  std::shared_ptr<frame::SavesManager> saves;
  std::shared_ptr<economy::TokensManager> tokens;
  std::shared_ptr<frame::GameManager> game;
  std::shared_ptr<QuestsManager> quests;
  std::shared_ptr<PrizeHandler> prizes;

 private:
  static engine::WorldSettings Settings(const fs::path& folder) {
    engine::WorldSettings settings;
    settings.dataDir = folder;
    return settings;
  }
  engine::World world_;
};

class QuestsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_trace.clear();
    static int counter = 0;
    // The process id keeps test processes running side by side apart, the counter keeps the tests
    // of one process apart.
    folder = fs::temp_directory_path() / ("quests-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    // Clears what an earlier process with the same id may have left behind.
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  fs::path folder;
  Configs configs;
};

TEST_F(QuestsTest, TheFirstStartWritesAnEmptyMapAndQuitWritesEveryQuestWithTypeNames) {
  configs.Add("Q", {"A1", "A2"}, {"C1"});
  QuestsRun run(folder, configs);
  // Written before the quests were made.
  Json stored = run.Stored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored.begin().key(), "$type");

  run.Quit();
  stored = run.Stored();
  ASSERT_TRUE(stored.contains("Q"));
  const Json& quest = stored["Q"];
  std::vector<std::string> members;
  for (auto& [key, value] : quest.items()) members.push_back(key);
  // The order matters here: the members are compared in the order they were written, not sorted.
  EXPECT_EQ(members, (std::vector<std::string>{"$type", "_isActivated", "_isCompleted", "_attributes"}));
  const std::string text = quest.dump();
  // The last entry names A2, the second condition, which shows that more than the first one is
  // stored.
  for (const char* member : {"\"_value\"", "\"_isRepeatable\"", "\"_wasSatisfied\"", "\"_isActive\"",
                             "\"_satisfyingValue\"", "\"_currentValue\"", "\"_questTokenId\":\"A2\""})
    EXPECT_NE(text.find(member), std::string::npos) << member;
  EXPECT_EQ(text.find("_conditionsToActivate"), std::string::npos);
  EXPECT_EQ(text.find("Reward"), std::string::npos);  // the reward stays with the definition
}

TEST_F(QuestsTest, AQuestHoldsCopiesOfEachConditionOfItsDefinition) {
  Definition& definition = configs.Add("Q", {"A1", "A2"}, {"C1"});
  Quest quest(definition.data.get());
  auto mine = quest.GetAttributes<StaticsTag, ActivateConditionAttribute>();
  auto theirs = definition.data->GetAttributes<StaticsTag, ActivateConditionAttribute>();
  ASSERT_EQ(mine.size(), 2u);
  // Compares addresses. The quest needs its own condition because the definition is used again by
  // the next run and must not carry over what was satisfied in this one.
  EXPECT_NE(mine[0]->Value(), theirs[0]->Value());
  EXPECT_EQ(std::dynamic_pointer_cast<QuestCompletedCondition>(mine[1]->Value())->_questTokenId, "A2");
  EXPECT_EQ((quest.GetAttributes<StaticsTag, CompleteConditionAttribute>().size()), 1u);

  // The generic copy shares the condition; equal only while holding the same one.
  auto shared = mine[0]->CopyInstance();
  EXPECT_EQ(std::dynamic_pointer_cast<ConditionAttribute>(shared)->Value(), mine[0]->Value());
  EXPECT_FALSE(mine[0]->Equals(shared.get()));  // a plain ConditionAttribute: another class
  // Same class and same condition object, so the two are equal although the attributes are
  // separate.
  EXPECT_TRUE(mine[0]->Equals(std::make_shared<ActivateConditionAttribute>(mine[0]->Value()).get()));
  EXPECT_FALSE(mine[0]->Equals(mine[1].get()));
}

TEST_F(QuestsTest, ActivationWaitsForEveryConditionThenRaisesBeforeItSaves) {
  configs.Add("Q", {"A1", "A2"}, {"C1"});
  QuestsRun run(folder, configs);
  // Puts Q into the store, which until then holds only the empty map, and gives the text to
  // compare with below.
  run.Quit();
  const std::string before = run.StoredText();
  run.tokens->RegisterToken("C1", 1);  // the completion conditions do not listen yet
  run.tokens->RegisterToken("A1", 1);
  // One condition of two is met, and this is neither saved nor announced.
  EXPECT_EQ(run.StoredText(), before);
  EXPECT_TRUE(g_trace.empty());
  EXPECT_FALSE(run.quests->GetQuest("Q")->IsActivated());

  run.tokens->RegisterToken("A2", 1);
  ASSERT_EQ(g_trace.size(), 1u);
  EXPECT_NE(g_trace[0].find("activated Q"), std::string::npos);
  EXPECT_NE(g_trace[0].find("\"_isActivated\":false"), std::string::npos);  // raised before the save
  EXPECT_EQ(run.StoredStates(), "Q:active ");
  // The C1 registered before the activation does not count afterwards; it takes the second
  // registration below to complete the quest.
  EXPECT_FALSE(run.quests->GetQuest("Q")->IsCompleted());

  run.tokens->RegisterToken("C1", 1);
  EXPECT_EQ(run.StoredStates(), "Q:done ");
}

TEST_F(QuestsTest, CompletionGrantsTheDefinitionsRewardThenSavesThenRaises) {
  Definition& definition = configs.Add("Q", {"A1"}, {"C1"});
  QuestsRun run(folder, configs);
  run.tokens->RegisterToken("A1", 1);
  // Drops the activation entry, so that index 0 and 1 belong to the completion.
  g_trace.clear();
  run.tokens->RegisterToken("C1", 1);
  ASSERT_EQ(g_trace.size(), 2u);
  // rfind with position 0 can only match at the start, so this checks that the entry begins with
  // the word.
  EXPECT_EQ(g_trace[0].rfind("reward", 0), 0u);
  // The store says false while the reward is granted and true when the event comes, which places
  // the save between the two.
  EXPECT_NE(g_trace[0].find("\"_isCompleted\":false"), std::string::npos);
  EXPECT_EQ(g_trace[1].rfind("completed Q", 0), 0u);
  EXPECT_NE(g_trace[1].find("\"_isCompleted\":true"), std::string::npos);
  EXPECT_EQ(run.prizes->lastReward, definition.prize.get());
  EXPECT_TRUE(run.quests->GetQuest("Q")->IsCompleted());
}

TEST_F(QuestsTest, StagesWithoutConditionsNeverEnd) {
  // "Never" has nothing to activate it, and an empty list does not count as satisfied, although
  // "all of none" would hold. "Stuck" shows the same for completion.
  configs.Add("Never", {}, {"C1"});
  configs.Add("Stuck", {"A1"}, {});
  QuestsRun run(folder, configs);
  for (const char* token : {"A1", "C1"}) run.tokens->RegisterToken(token, 1);
  EXPECT_FALSE(run.quests->GetQuest("Never")->IsActivated());
  EXPECT_TRUE(run.quests->GetQuest("Stuck")->IsActivated());
  EXPECT_FALSE(run.quests->GetQuest("Stuck")->IsCompleted());
  EXPECT_EQ(run.prizes->lastReward, nullptr);
}

TEST_F(QuestsTest, ARestartGoesOnFromTheConditionsLeftAndACompletedQuestStaysDone) {
  configs.Add("Q", {"A1", "A2"}, {"C1"});
  configs.Add("Done", {"B1"}, {"B2"});
  {
    // The inner block closes the first run before the second one opens the same folder, which
    // makes it a restart within one process.
    QuestsRun run(folder, configs);
    run.tokens->RegisterToken("A1", 1);  // one of two, saved at quit only
    // B1 and B2 take the quest "Done" through both stages, so the restart has a completed quest to
    // restore.
    run.tokens->RegisterToken("B1", 1);
    run.tokens->RegisterToken("B2", 1);
    run.Quit();
  }
  QuestsRun run(folder, configs);
  EXPECT_FALSE(run.quests->GetQuest("Q")->IsActivated());
  EXPECT_TRUE(run.quests->GetQuest("Done")->IsCompleted());
  run.tokens->RegisterToken("A2", 1);  // the condition satisfied before does not block it
  EXPECT_TRUE(run.quests->GetQuest("Q")->IsActivated());
  run.tokens->RegisterToken("C1", 1);
  EXPECT_TRUE(run.quests->GetQuest("Q")->IsCompleted());
  EXPECT_EQ(run.prizes->lastReward, configs.definitions[0]->prize.get());  // not Done's again
}

TEST_F(QuestsTest, ARestoredStageWhoseConditionsAreAllSatisfiedEndsAtStart) {
  configs.Add("Q", {"A1", "A2"}, {"C1"});
  {
    QuestsRun run(folder, configs);
    run.tokens->RegisterToken("A1", 1);
    run.Quit();
  }
  {
    // The second satisfaction reached the file, the activation did not.
    QuestsRun run(folder, configs);
    Json stored = run.Stored();
    std::string text = stored.dump();
    const std::string from = "\"_wasSatisfied\":false";
    // Replaces the first match only. The conditions are stored in the order A1, A2, C1 and A1 is
    // already true, so this marks A2 and leaves C1 open. Were the text not found, replace would
    // throw.
    text.replace(text.find(from), from.size(), "\"_wasSatisfied\":true");
    // The run ends without Quit(), which would write its own state over this edit.
    run.saves->SaveKeyData<frame::QuestsSavesAlias>("Quests", text);
  }
  QuestsRun run(folder, configs);
  EXPECT_TRUE(run.quests->GetQuest("Q")->IsActivated());
  // The stage that ended at the start is also saved at once, without waiting for the quit.
  EXPECT_EQ(run.StoredStates(), "Q:active ");
  run.tokens->RegisterToken("C1", 1);
  EXPECT_TRUE(run.quests->GetQuest("Q")->IsCompleted());
}

// A floor of the level, watched by the completion condition of the definition "Q".
struct FloorGate {
  // Shared with the definition, so setting its object in Place() changes what the definition
  // holds.
  std::shared_ptr<ObjectDiscoveredCondition> condition = std::make_shared<ObjectDiscoveredCondition>();
  gameplay::DiscoverableObject* floor = nullptr;
  bool builtAtStart = false;

  // Added by hand because Definition only builds token conditions. The tests pass an empty
  // completion list, which makes this the only condition to complete.
  explicit FloorGate(Definition& definition) {
    definition.data->Attributes()[definition.data->GetTag<StaticsTag>()].push_back(
        std::make_shared<CompleteConditionAttribute>(condition));
  }
  std::function<void()> Place() {
    // Runs once per QuestsRun and makes a new floor in the new world, as the earlier one belonged
    // to the world before. It captures this, so the gate must outlive the construction of the run.
    return [this] {
      floor = engine::GameObject::Create("Floor")->AddComponent<gameplay::DiscoverableObject>();
      // Happens before any quest listens, so the condition has to look at the floor's state and
      // cannot wait for its event.
      if (builtAtStart) floor->Discover();
      condition->_discoverable = engine::Ref(floor);
    };
  }
};

TEST_F(QuestsTest, ARestoredObjectConditionWatchesTheObjectOfItsDefinition) {
  FloorGate gate(configs.Add("Q", {"A1"}, {}));
  {
    QuestsRun run(folder, configs, gate.Place());
    // The activation is saved by itself, so no Quit() is needed before the restart.
    run.tokens->RegisterToken("A1", 1);
  }
  QuestsRun run(folder, configs, gate.Place());
  ASSERT_TRUE(run.quests->GetQuest("Q")->IsActivated());
  // This floor did not exist in the first run. The quest reacts to it only if the restored
  // condition took its object from the definition.
  gate.floor->Discover();
  EXPECT_TRUE(run.quests->GetQuest("Q")->IsCompleted());
}

TEST_F(QuestsTest, AQuestWhoseCompletionHoldsWhenItIsActivatedIsReportedActivatedFirst) {
  FloorGate gate(configs.Add("Q", {"A1"}, {}));
  gate.builtAtStart = true;
  QuestsRun run(folder, configs, gate.Place());
  // One token sets off the whole chain, because the completion condition already holds when the
  // quest starts to watch it.
  run.tokens->RegisterToken("A1", 1);
  ASSERT_EQ(g_trace.size(), 3u);
  EXPECT_EQ(g_trace[0].rfind("activated Q", 0), 0u);
  EXPECT_EQ(g_trace[1].rfind("reward", 0), 0u);
  EXPECT_EQ(g_trace[2].rfind("completed Q", 0), 0u);
  EXPECT_NE(g_trace[2].find("\"_isActivated\":true,\"_isCompleted\":true"), std::string::npos);
}

TEST_F(QuestsTest, ConfigurationChangesDropUnlistedQuestsAndAddNewOnes) {
  configs.Add("Old", {"A1"}, {"C1"});
  configs.Add("Kept", {"B1"}, {"B2"});
  {
    QuestsRun run(folder, configs);
    run.tokens->RegisterToken("B1", 1);
    run.Quit();
  }
  // Takes only "Old", the first one added, out of the list; its Definition stays alive in
  // `definitions`.
  configs.quests._questDatas.erase(configs.quests._questDatas.begin());
  configs.Add("New", {"A1"}, {"C1"});
  QuestsRun run(folder, configs);
  EXPECT_EQ(run.quests->GetQuest("Old"), nullptr);
  EXPECT_TRUE(run.quests->GetQuest("Kept")->IsActivated());
  EXPECT_FALSE(run.quests->GetQuest("New")->IsActivated());
  EXPECT_EQ(run.StoredStates(), "Old:new Kept:active ");  // nothing written at start
  run.Quit();
  // The next save writes the configured quests in their configured order, which is when "Old"
  // leaves the file.
  EXPECT_EQ(run.StoredStates(), "Kept:active New:new ");
  EXPECT_EQ(run.quests->GetQuest(""), nullptr);
  EXPECT_FALSE(run.quests->GetQuestData("Old"));
}

TEST_F(QuestsTest, ADamagedStoredEntryIsLoggedAndTheQuestsStartAnew) {
  configs.Add("Q", {"A1"}, {"C1"});
  // Three kinds of damage: text that is not JSON, a type name that cannot be resolved, and a
  // string where a bool belongs.
  const std::vector<std::string> damaged = {
      "{not json",
      R"({"Q": {"$type": "Implementations.Presentation.NoSuchQuest, Presentation"}})",
      R"({"Q": {"_isActivated": "yes"}})",
  };
  for (const std::string& text : damaged) {
    {
      QuestsRun run(folder, configs);
      // Written in a run of its own that ends without Quit(), so the damaged text is what the next
      // run reads.
      run.saves->SaveKeyData<frame::QuestsSavesAlias>("Quests", text);
    }
    // Starts after the writing run has ended, so an error found below comes from the restart.
    engine::LogCapture log;
    QuestsRun run(folder, configs);
    EXPECT_TRUE(std::any_of(log.Lines().begin(), log.Lines().end(),
                            [](const engine::LogLine& l) { return l.level == engine::LogLevel::Error; }))
        << text;
    ASSERT_NE(run.quests->GetQuest("Q"), nullptr) << text;
    // The quest is not only present but working: its condition listens and activates it.
    run.tokens->RegisterToken("A1", 1);
    EXPECT_TRUE(run.quests->GetQuest("Q")->IsActivated()) << text;
    // The activation has saved again, and the next text must start from an empty folder.
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
}

}  // namespace
