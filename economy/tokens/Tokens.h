#pragma once
// Persistent named counters. Only ids of the configured tokens are counted; an entry
// is dropped when an unregistration brings it to 0 or below; the registry is saved
// after every accepted change, before the change's event is raised. A change that
// would take a count out of the int range is refused: nothing is saved or raised.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/di/Container.h"
#include "engine/di/Installer.h"
#include "engine/scene/Object.h"
#include "engine/serialization/OrderedMap.h"
#include "fundamentals/attributes/Equality.h"
#include "frame/saves/SavesManager.h"

namespace economy {

class Token : public engine::ScriptableObject {
 public:
  Token() = default;
  explicit Token(std::string id) : _id(std::move(id)) {}

  const std::string& Id() const { return _id; }
  // Tokens are told apart by id alone.
  bool Equals(const Token* other) const { return other && other->_id == _id; }
  std::size_t GetHashCode() const { return fundamentals::ClassNameHash("Token"); }

  void Serialize(engine::Archive& archive) override;

  std::string _id;
};

using TokensRegister = engine::OrderedMap<std::string, int>;

class TokensConfig : public engine::ScriptableObject {
 public:
  const std::string& TokensDatabaseKey() const { return _tokensDatabaseKey; }
  const TokensRegister& DefaultTokensRegister() const { return _defaultTokensRegister; }
  const std::vector<engine::Ref<Token>>& Tokens() const { return _tokens; }

  // The first live token with the id; empty when none.
  engine::Ref<Token> GetToken(const std::string& id) const;
  bool ContainToken(const std::string& id) const { return static_cast<bool>(GetToken(id)); }

  void Serialize(engine::Archive& archive) override;

  std::string _tokensDatabaseKey;
  TokensRegister _defaultTokensRegister;
  std::vector<engine::Ref<Token>> _tokens;
};

class TokensManager : public engine::di::IInitializable {
 public:
  engine::Event<const std::string&, int> OnTokenRegistered;
  engine::Event<const std::string&, int> OnTokenUnregistered;

  void Construct(engine::di::Named<"tokensConfig", engine::Ref<TokensConfig>> tokensConfig,
                 std::shared_ptr<frame::SavesManager> savesManager);
  void Initialize() override;

  void RegisterToken(const std::string& id, int amount);
  void RegisterToken(const Token& token, int amount) { RegisterToken(token.Id(), amount); }
  void UnregisterToken(const std::string& id, int amount);
  void UnregisterToken(const Token& token, int amount) { UnregisterToken(token.Id(), amount); }
  int GetTokenAmount(const std::string& id) const;
  int GetTokenAmount(const Token& token) const { return GetTokenAmount(token.Id()); }
  const TokensRegister& Registry() const { return _tokensRegistry; }

  void ProvideTokensRegisterToDatabase();

 private:
  bool Configured(const std::string& id) const { return _tokensConfig && _tokensConfig->ContainToken(id); }

  engine::Ref<TokensConfig> _tokensConfig;
  std::shared_ptr<frame::SavesManager> _savesManager;
  engine::TypeNames _tokensSerializerSettings = engine::TypeNames::Auto;
  TokensRegister _tokensRegistry;
};

class TokensManagerInstaller : public engine::di::IInstaller {
 public:
  void Install(engine::di::ContainerBuilder& builder) override;
  void Serialize(engine::Archive& archive) override;

  engine::Ref<TokensConfig> _tokensConfig;
};

}  // namespace economy
