#pragma once
// A serialized reference to an addressed asset: its key (the asset id). Written in data
// files as the key text. The reference remembers the scene it loaded, so the same
// reference unloads it.
#include <memory>
#include <string>

#include "engine/assets/Addressables.h"
#include "engine/serialization/Archive.h"

namespace engine {

class AssetReference {
 public:
  AssetReference() = default;
  explicit AssetReference(std::string key) : key_(std::move(key)) {}

  const std::string& AssetGUID() const { return key_; }
  bool RuntimeKeyIsValid() const { return !key_.empty(); }

  AsyncOperation<Ref<GameObject>> InstantiateAsync(Transform* parent = nullptr, bool inWorldSpace = false,
                                                   InstanceInjector inject = {}) const {
    return Addressables::InstantiateAsync(key_, parent, inWorldSpace, std::move(inject));
  }
  AsyncOperation<Ref<Object>> LoadAssetAsync() const { return Addressables::LoadAssetAsync(key_); }
  AsyncOperation<Ref<Scene>> LoadSceneAsync(LoadSceneMode mode, bool activateOnLoad = true, int priority = 100) const;
  // Unloads the scene this reference loaded last (completes at once when there is none).
  AsyncOperation<void> UnloadScene() const;
  void ReleaseAsset() const;
  static void ReleaseInstance(GameObject* instance) { Addressables::ReleaseInstance(instance); }

  bool operator==(const AssetReference& other) const { return key_ == other.key_; }

 private:
  std::string key_;
  // Shared by copies, so a copy of the reference unloads what the original loaded.
  std::shared_ptr<Ref<Scene>> loadedScene_ = std::make_shared<Ref<Scene>>();
};

template <>
struct JsonValue<AssetReference> {
  static void Write(Json& out, const AssetReference& v, Archive&) { out = v.AssetGUID(); }
  static void Read(const Json& in, AssetReference& v, Archive& at) {
    if (in.is_null()) {
      v = AssetReference();
      return;
    }
    if (!in.is_string()) at.Fail("expected an asset key");
    const std::string& key = in.get_ref<const std::string&>();
    // Checked here, where the file and field that refer to it are known.
    if (!key.empty() && at.Context().assetExists && !at.Context().assetExists(key))
      at.Fail("no data file for the asset key '" + QuoteShort(key) + "'");
    v = AssetReference(key);
  }
};

}  // namespace engine
