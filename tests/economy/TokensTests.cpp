// Tokens: seeded and restored counts, registrations and unregistrations with their
// saves and events, and ids the configuration does not list.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "MarketTestSupport.h"

using namespace economy;
using namespace economy::testing;

namespace {

using Calls = std::vector<std::pair<std::string, int>>;

struct Tokens : ::testing::Test {
  MarketConfigs configs;
  DataFolder folder{"tokens"};
  Token a{"A"}, b{"B"};

  Tokens() {
    configs.tokens._defaultTokensRegister = {{"A", 2}};
    configs.tokens._tokens = {engine::Ref<Token>(&a), engine::Ref<Token>(&b)};
  }

  static TokensRegister Stored(MarketRun& run) {
    return run.saves->LoadKeyValue<TokensRegister, frame::TokensSavesAlias>("Tokens");
  }
};

TEST_F(Tokens, DefaultsAreSeededOnceAndChangesCarryIntoTheNextRun) {
  {
    MarketRun run(folder, configs);
    EXPECT_EQ(run.tokens->GetTokenAmount("A"), 2);
    EXPECT_EQ(Stored(run), (TokensRegister{{"A", 2}}));
    run.tokens->RegisterToken(b, 4);
  }
  configs.tokens._defaultTokensRegister = {{"A", 9}};  // a second start does not reseed
  MarketRun run(folder, configs);
  EXPECT_EQ(run.tokens->Registry(), (TokensRegister{{"A", 2}, {"B", 4}}));
}

TEST_F(Tokens, RegisteringAndUnregisteringSaveBeforeTheirEvents) {
  MarketRun run(folder, configs);
  Calls registered, unregistered;
  run.tokens->OnTokenRegistered.Subscribe([&](const std::string& id, int amount) {
    registered.emplace_back(id, amount);
    EXPECT_EQ(Stored(run).at(id), run.tokens->GetTokenAmount(id));
  });
  run.tokens->OnTokenUnregistered.Subscribe(
      [&](const std::string& id, int amount) { unregistered.emplace_back(id, amount); });

  run.tokens->RegisterToken("B", 3);
  run.tokens->UnregisterToken("B", 5);  // below zero: the entry goes
  EXPECT_EQ(run.tokens->GetTokenAmount("B"), 0);
  EXPECT_FALSE(Stored(run).contains("B"));
  run.tokens->UnregisterToken("A", 2);  // exactly zero goes too
  EXPECT_EQ(Stored(run), TokensRegister{});
  EXPECT_EQ(registered, (Calls{{"B", 3}}));
  EXPECT_EQ(unregistered, (Calls{{"B", 5}, {"A", 2}}));

  run.tokens->UnregisterToken("A", 1);  // no entry: ignored
  run.tokens->RegisterToken("Unknown", 1);
  run.tokens->UnregisterToken("Unknown", 1);
  EXPECT_EQ(registered.size(), 1u);
  EXPECT_EQ(unregistered.size(), 2u);
  EXPECT_EQ(Stored(run), TokensRegister{});

  run.tokens->RegisterToken(a, -3);  // a registration never removes an entry
  EXPECT_EQ(run.tokens->GetTokenAmount(a), -3);
  EXPECT_EQ(Stored(run).at("A"), -3);
}

}  // namespace
