/*
 * Counts tokens by id in a register held in memory and mirrored to the save store. Construct has
 * to supply the config and the saves manager before Initialize runs, or nothing is loaded. From
 * then on, changes go through the register first, then the whole register is written under the
 * config's key, then listeners are told. Reads are answered from memory alone.
 */
#include "economy/tokens/Tokens.h"

#include <cstdint>
#include <limits>
#include <optional>

namespace economy {

void Token::Serialize(engine::Archive& archive) {
  engine::ScriptableObject::Serialize(archive);
  archive.Field("_id", _id);
}

engine::Ref<Token> TokensConfig::GetToken(const std::string& id) const {
  for (const auto& token : _tokens)
    if (token && token->Id() == id) return token;
  return {};
}

void TokensConfig::Serialize(engine::Archive& archive) {
  engine::ScriptableObject::Serialize(archive);
  archive.Field("_tokensDatabaseKey", _tokensDatabaseKey);
  archive.Field("_defaultTokensRegister", _defaultTokensRegister);
  archive.Field("_tokens", _tokens);
}

void TokensManager::Construct(engine::di::Named<"tokensConfig", engine::Ref<TokensConfig>> tokensConfig,
                              std::shared_ptr<frame::SavesManager> savesManager) {
  _tokensConfig = tokensConfig.Value();
  _savesManager = std::move(savesManager);
}

void TokensManager::Initialize() {
  if (!_tokensConfig || !_savesManager) return;
  auto stored = _savesManager->LoadKeyValue<std::optional<TokensRegister>, frame::TokensSavesAlias>(
      _tokensConfig->TokensDatabaseKey(), _tokensSerializerSettings);
  // A stored register replaces the defaults entirely, even when it is empty. A token spent down to
  // nothing has no entry, so merging the defaults here would hand it out again at the next start.
  if (stored) {
    for (const auto& [id, amount] : *stored) _tokensRegistry.emplace(id, amount);
    return;
  }
  for (const auto& [id, amount] : _tokensConfig->DefaultTokensRegister()) _tokensRegistry.emplace(id, amount);
  ProvideTokensRegisterToDatabase();
}

namespace {

// a + b, or nothing when it leaves the int range.
std::optional<int> Sum(std::int64_t a, std::int64_t b) {
  // The sum is taken in 64 bits because two ints cannot overflow there: 2147483647 + 1 gives
  // 2147483648, which fails the range test instead of wrapping.
  const std::int64_t sum = a + b;
  if (sum < std::numeric_limits<int>::min() || sum > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(sum);
}

}  // namespace

void TokensManager::RegisterToken(const std::string& id, int amount) {
  if (!Configured(id)) return;
  const std::optional<int> count = Sum(GetTokenAmount(id), amount);
  if (!count) return;
  _tokensRegistry[id] = *count;
  ProvideTokensRegisterToDatabase();
  OnTokenRegistered.Raise(id, amount);
}

void TokensManager::UnregisterToken(const std::string& id, int amount) {
  if (!Configured(id)) return;
  auto it = _tokensRegistry.find(id);
  if (it == _tokensRegistry.end()) return;
  // With 3 held and 5 taken the result is -2, so the entry goes, and the event still carries 5,
  // not 3. A negative amount raises the count, hence the upper limit check.
  const std::int64_t count = static_cast<std::int64_t>(it->second) - amount;
  if (count > std::numeric_limits<int>::max()) return;
  if (count <= 0)
    _tokensRegistry.erase(id);
  else
    it->second = static_cast<int>(count);
  ProvideTokensRegisterToDatabase();
  OnTokenUnregistered.Raise(id, amount);
}

int TokensManager::GetTokenAmount(const std::string& id) const {
  auto it = _tokensRegistry.find(id);
  return it == _tokensRegistry.end() ? 0 : it->second;
}

void TokensManager::ProvideTokensRegisterToDatabase() {
  if (!_tokensConfig || !_savesManager) return;
  _savesManager->SaveKeyValue<frame::TokensSavesAlias>(_tokensConfig->TokensDatabaseKey(), _tokensRegistry,
                                                        _tokensSerializerSettings);
}

void TokensManagerInstaller::Install(engine::di::ContainerBuilder& builder) {
  // The parameter name must match the Named tag in TokensManager::Construct.
  builder.RegisterEntryPoint<TokensManager>(engine::di::Lifetime::Singleton)
      .WithParameter("tokensConfig", _tokensConfig);
}

void TokensManagerInstaller::Serialize(engine::Archive& archive) {
  engine::di::IInstaller::Serialize(archive);
  archive.Field("_tokensConfig", _tokensConfig);
}

}  // namespace economy
