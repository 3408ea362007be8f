#include "economy/tokens/Tokens.h"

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
  if (stored) {
    for (const auto& [id, amount] : *stored) _tokensRegistry.emplace(id, amount);
    return;
  }
  for (const auto& [id, amount] : _tokensConfig->DefaultTokensRegister()) _tokensRegistry.emplace(id, amount);
  ProvideTokensRegisterToDatabase();
}

void TokensManager::RegisterToken(const std::string& id, int amount) {
  if (!Configured(id)) return;
  _tokensRegistry[id] += amount;
  ProvideTokensRegisterToDatabase();
  OnTokenRegistered.Raise(id, amount);
}

void TokensManager::UnregisterToken(const std::string& id, int amount) {
  if (!Configured(id)) return;
  auto it = _tokensRegistry.find(id);
  if (it == _tokensRegistry.end()) return;
  it->second -= amount;
  if (it->second <= 0) _tokensRegistry.erase(id);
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
  builder.RegisterEntryPoint<TokensManager>(engine::di::Lifetime::Singleton)
      .WithParameter("tokensConfig", _tokensConfig);
}

void TokensManagerInstaller::Serialize(engine::Archive& archive) {
  engine::di::IInstaller::Serialize(archive);
  archive.Field("_tokensConfig", _tokensConfig);
}

}  // namespace economy
