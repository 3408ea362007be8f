// Tokens: seeded and restored counts, registrations and unregistrations with their
// saves and events, and ids the configuration does not list.
#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

#include "EconomyTestSupport.h"

using namespace economy;
using namespace economy::testing;

namespace {

using Calls = std::vector<std::pair<std::string, int>>;

// Token A starts with 2, while B is listed without a default. That gives one seeded id and one
// known id without an entry.
struct Tokens : ::testing::Test {
  MarketConfigs configs;
  DataFolder folder{"tokens"};
  Token a{"A"}, b{"B"};

  Tokens() {
    configs.tokens._defaultTokensRegister = {{"A", 2}};
    // These refer to the fixture's own tokens, which live as long as the configs do.
    configs.tokens._tokens = {engine::Ref<Token>(&a), engine::Ref<Token>(&b)};
  }

  // Reads the saved register, not the manager's, so that a missing save cannot hide behind a
  // correct live count.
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
  // Changing the default to 9 makes reseeding visible: the second run must still show the stored 2
  // for A, beside the 4 registered for B.
  configs.tokens._defaultTokensRegister = {{"A", 9}};  // a second start does not reseed
  MarketRun run(folder, configs);
  EXPECT_EQ(run.tokens->Registry(), (TokensRegister{{"A", 2}, {"B", 4}}));
}

TEST_F(Tokens, RegisteringAndUnregisteringSaveBeforeTheirEvents) {
  MarketRun run(folder, configs);
  Calls registered, unregistered;
  run.tokens->OnTokenRegistered.Subscribe([&](const std::string& id, int amount) {
    registered.emplace_back(id, amount);
    // Runs inside the event, so it fails if the event is raised before the new count has been
    // saved.
    EXPECT_EQ(Stored(run).at(id), run.tokens->GetTokenAmount(id));
  });
  run.tokens->OnTokenUnregistered.Subscribe(
      [&](const std::string& id, int amount) { unregistered.emplace_back(id, amount); });

  run.tokens->RegisterToken("B", 3);
  // 3 less 5 is -2, which removes the entry instead of storing a negative count. The event reports
  // the 5 asked for, not the 3 that were there.
  run.tokens->UnregisterToken("B", 5);  // below zero: the entry goes
  EXPECT_EQ(run.tokens->GetTokenAmount("B"), 0);
  EXPECT_FALSE(Stored(run).contains("B"));
  run.tokens->UnregisterToken("A", 2);  // exactly zero goes too
  EXPECT_EQ(Stored(run), TokensRegister{});
  EXPECT_EQ(registered, (Calls{{"B", 3}}));
  EXPECT_EQ(unregistered, (Calls{{"B", 5}, {"A", 2}}));

  run.tokens->UnregisterToken("A", 1);  // no entry: ignored
  // An id missing from the configured tokens changes nothing, saves nothing and raises no event,
  // whichever way it is called.
  run.tokens->RegisterToken("Unknown", 1);
  run.tokens->UnregisterToken("Unknown", 1);
  EXPECT_EQ(registered.size(), 1u);
  EXPECT_EQ(unregistered.size(), 2u);
  EXPECT_EQ(Stored(run), TokensRegister{});

  // A has no entry at this point, so this stores -3 as it is. Dropping the entry at zero or below
  // belongs to unregistering.
  run.tokens->RegisterToken(a, -3);  // a registration never removes an entry
  EXPECT_EQ(run.tokens->GetTokenAmount(a), -3);
  EXPECT_EQ(Stored(run).at("A"), -3);
}

TEST_F(Tokens, ACountNeverLeavesTheIntRange) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  struct Case {
    const char* what;
    int start;
    bool unregister;
    int amount;
    int expected;  // the count after; 0: no entry
    bool accepted;
  };
  // A refused change leaves the old count. Taking -1 from the maximum would add 1 to it, and
  // taking kMin from 5 would give 2147483653, which no int holds. Taking kMax from 5 is accepted:
  // the result is below zero, so the entry goes.
  const Case cases[] = {
      {"up to the maximum", kMax - 1, false, 1, kMax, true},
      {"past the maximum", kMax, false, 1, kMax, false},
      {"past the minimum", kMin + 1, false, -2, kMin + 1, false},
      {"taking a negative amount past the maximum", kMax, true, -1, kMax, false},
      {"taking the smallest amount", 5, true, kMin, 5, false},
      {"taking everything and more", 5, true, kMax, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MarketRun run(folder, configs);
    // The cases share a folder, so the count of the previous one is restored here. Taking kMax
    // clears it, for example the kMax left by the first case, and the next line then sets the
    // exact start.
    run.tokens->UnregisterToken("B", kMax);
    run.tokens->RegisterToken("B", c.start);
    int events = 0;
    auto count = [&](const std::string&, int) { ++events; };
    // Subscribed after the setup calls so that only the change under test is counted.
    run.tokens->OnTokenRegistered.Subscribe(count);
    run.tokens->OnTokenUnregistered.Subscribe(count);
    if (c.unregister)
      run.tokens->UnregisterToken("B", c.amount);
    else
      run.tokens->RegisterToken("B", c.amount);
    EXPECT_EQ(run.tokens->GetTokenAmount("B"), c.expected);
    // A removed entry is read as 0, the value the table uses for no entry.
    EXPECT_EQ(Stored(run).contains("B") ? Stored(run).at("B") : 0, c.expected);
    EXPECT_EQ(events, c.accepted ? 1 : 0);
  }
}

}  // namespace
