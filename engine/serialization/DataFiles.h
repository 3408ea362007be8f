#pragma once
// Data files in place of editor data: scenes, object templates and data assets, read
// as JSON from WorldSettings::assetsRoot (see assets/README.md).
//
// An asset key is the file's path under the root without ".json" ("Scenes/Start").
// The top-level "kind" member tells what a file holds:
//   {"kind": "scene",    "objects": [<object>, ...]}
//   {"kind": "template", "object": <object>}
//   {"kind": "asset",    "$type": "<registered ScriptableObject class>", <fields>...}
// An object (every member optional):
//   {"name": "Player", "active": true, "layer": 0, "tag": "Untagged", "id": 7,
//    "position": [0,0,0], "rotation": [0,0,0], "scale": [1,1,1],
//    "components": [{"$type": "<registered Component class>", "id": 8, "enabled": true, <fields>...}],
//    "children": [<object>, ...]}
// Rotation: Euler degrees [x,y,z], or a quaternion [x,y,z,w]. "id": an integer naming the
// object or component for references, unique within the file. In a component entry,
// "$type", "id" and "enabled" are taken; fields cannot use these names.
// A Ref field holds null, {"$ref": <id>} (the object or component of that id; an
// object's id where a component type is declared means that object's first component
// of that type, and a component's id where an object is declared means its object), or
// {"$asset": "<key>"} (a data asset, or a template's root object, or that root's
// component of the declared type).
//
// Promises:
// - Errors are SerializationErrors naming the file by its key and, for a bad field,
//   its path: "Scenes/Start: objects[0].components[1]._items[2]: expected a number". A
//   missing file, malformed JSON, an unknown member (a likely typo), an unknown or
//   wrong "$type", an unknown id, an asset key with no data file (named by the field
//   that refers to it), a number out of range, nesting deeper than
//   kMaxDataFileJsonDepth, a file that is not a regular file or is larger than
//   io::kMaxFileBytes: all refused. Missing members keep their defaults. Refusals()
//   keeps every refusal of the store, so a run can tell that its data was broken.
// - A data asset or template is read once per store and shared (cached by key); the
//   store owns assets and frees them, and its templates, when it is destroyed. An
//   owned polymorphic slot (shared_ptr) may hold {"$asset": "<key>"}: it then shares
//   the store's asset itself, and is written back as that reference; such a holder
//   keeps the memory alive after the store, but the asset tests as destroyed then.
// - Templates are held outside every scene and never notified.
// - LoadSceneInto, InstantiateTemplate and CloneObject open a World batch and return
//   with it open: the caller commits it (World::CommitBatch, with its injection
//   callback), so nothing is notified before every field is read. On an error they
//   destroy what they made and close their batch before the error propagates.
// - A copy (instantiate, clone) is made from the original's serialized data: references
//   inside the copied hierarchy point into the copy; references to anything else (assets,
//   other objects) are kept.
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/World.h"
#include "engine/scene/Object.h"
#include "engine/serialization/Archive.h"

namespace engine {

class DataFiles {
 public:
  // Reads from the world's assetsRoot. The newest live store is the current one.
  explicit DataFiles(World& world);
  ~DataFiles();
  DataFiles(const DataFiles&) = delete;
  DataFiles& operator=(const DataFiles&) = delete;

  static DataFiles& Current();  // throws std::logic_error when there is none
  static DataFiles* TryCurrent();

  const std::filesystem::path& Root() const { return root_; }

  template <class T>
  Ref<T> LoadDataAsset(const std::string& key) {
    ScriptableObject& asset = LoadAsset(key);
    T* typed = dynamic_cast<T*>(&asset);
    if (!typed)
      throw SerializationError(key + ": the asset is a " + TypeRegistry::DisplayName(typeid(asset)) + ", not a " +
                               TypeRegistry::DisplayName(typeid(T)));
    return Ref<T>(typed);
  }
  ScriptableObject& LoadAsset(const std::string& key);
  // The same asset, as a shared owner: for owned slots that list assets.
  std::shared_ptr<ScriptableObject> LoadSharedAsset(const std::string& key);

  // The template's root object (held as a template).
  GameObject* LoadTemplate(const std::string& key);
  // A copy under `parent`, or at the root of the active scene. At the root, or with
  // `worldPositionStays`, the copy takes the original's world placement; otherwise its
  // local placement. Returns with a batch open (see above).
  GameObject* InstantiateTemplate(const std::string& key, Transform* parent = nullptr, bool worldPositionStays = false);
  GameObject* InstantiateTemplate(GameObject& original, Transform* parent = nullptr, bool worldPositionStays = false);
  GameObject* CloneObject(GameObject& original, Transform* parent = nullptr, bool worldPositionStays = false);

  // Creates the scene file's objects in `scene`. Returns with a batch open.
  void LoadSceneInto(const std::string& key, Scene& scene);

  // What a {"$asset": key} reference names: a data asset or a template's root.
  Trackable& LoadReferenced(const std::string& key);

  // Whether the key names a data file (read already, or present under the root).
  bool HasFile(const std::string& key) const;
  // The messages of the reads refused so far (one per failed outermost call).
  const std::vector<std::string>& Refusals() const { return refusals_; }

 private:
  // Runs a read and records its failure, once for nested reads.
  template <class F>
  decltype(auto) Recorded(F&& read) {
    struct Depth {
      int& count;
      ~Depth() { --count; }
    } depth{++reading_};
    try {
      return read();
    } catch (const std::exception& e) {
      if (reading_ == 1) refusals_.emplace_back(e.what());
      throw;
    }
  }
  ScriptableObject& LoadAssetUnrecorded(const std::string& key);
  GameObject* LoadTemplateUnrecorded(const std::string& key);
  Trackable& LoadReferencedUnrecorded(const std::string& key);
  void LoadSceneIntoUnrecorded(const std::string& key, Scene& scene);

  struct Entry {
    std::shared_ptr<ScriptableObject> asset;
    Ref<GameObject> root;  // for a template
  };
  Json ReadFile(const std::string& key) const;
  ScriptableObject& ReadAsset(const std::string& key, const Json& doc);
  GameObject& ReadTemplate(const std::string& key, const Json& doc);

  World* world_;
  std::filesystem::path root_;
  std::map<std::string, Entry, std::less<>> cache_;
  DataFiles* previous_ = nullptr;
  int reading_ = 0;
  std::vector<std::string> refusals_;
};

}  // namespace engine
