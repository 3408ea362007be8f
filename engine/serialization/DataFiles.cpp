/*
 * Loads scenes, templates and assets from JSON files under the assets root, and copies live
 * hierarchies through the same object format. For scenes, templates and copies, ObjectReader first
 * creates the objects and components with their ids and then reads the component fields, so
 * references may point forward or back. Assets and templates stay in cache_ by key and are entered
 * there before their fields are read, which lets files refer to each other in a cycle; scenes are
 * read anew each time. A copy goes from HierarchyWriter through an in-memory document to
 * ObjectReader.
 */
#include "engine/serialization/DataFiles.h"

#include <exception>
#include <optional>
#include <system_error>
#include <unordered_map>

#include "engine/io/PersistentFiles.h"

namespace engine {
namespace {

// The newest store. Each store remembers the one before it and puts it back on destruction, so
// stores must go in reverse order of creation.
DataFiles* g_current = nullptr;

bool IsComponent(Trackable* t) { return dynamic_cast<Component*>(t) != nullptr; }
bool IsScriptableObject(Trackable* t) { return dynamic_cast<ScriptableObject*>(t) != nullptr; }

// Gives one Trackable address per object, so the id maps find the same key whether they start from
// a GameObject, a component or the target of a reference.
const Trackable* AsTrackable(const Object& o) { return static_cast<const Trackable*>(&o); }

// Builds the objects of a scene, template or copy: first every object and component
// (so references may point forward), then every component's fields.
class ObjectReader {
 public:
  // The context's hooks capture this, so a reader must stay where it was built. kept is passed
  // only when copying and must outlive the reader; without it a "$kept" reference is refused.
  ObjectReader(DataFiles& files, World& world, std::string file, const std::vector<Ref<Trackable>>* kept = nullptr)
      : files_(files), world_(world), kept_(kept) {
    context_.file = std::move(file);
    context_.resolveRef = [this](const Json& value, const RefType& declared, Archive& at) {
      return Resolve(value, declared, at);
    };
    context_.assetExists = [this](const std::string& key) { return files_.HasFile(key); };
    context_.resolveAsset = [this](const std::string& key, Archive&) -> std::shared_ptr<Trackable> {
      return files_.LoadSharedAsset(key);
    };
  }

  SerializeContext& Context() { return context_; }

  // Builds one object and, by recursion, its children, but leaves component fields to
  // ReadComponents, since a reference in them may name an object further on in the document.
  // Create every root before calling ReadComponents.
  GameObject* Create(const Json& node, Archive& at, Transform* parent, Scene* scene, bool asTemplate) {
    detail::ExpectObject(node, at);
    std::string name = "GameObject";
    std::string tag = "Untagged";
    bool active = true;
    int layer = 0;
    at.Field("name", name);
    at.Field("tag", tag);
    at.Field("active", active);
    if (const Json* member = at.Member("layer")) {
      Archive layerAt = at.Child(*member, "layer");
      JsonValue<int>::Read(*member, layer, layerAt);
      if (layer < 0 || layer > 31) layerAt.Fail("expected a layer from 0 to 31");
    }

    GameObject* object = world_.CreateObject(name, parent, scene, asTemplate);
    // Recorded before the rest of the node is read, so DestroyCreated reaches a root whose reading
    // broke off. Children are not recorded, as they hang under a root.
    if (!parent) created_.emplace_back(object);
    object->SetLayer(layer);
    object->SetTag(tag);
    if (!active) object->SetActive(false);
    object->GetTransform().Serialize(at);
    ReadId(at, *object);

    if (const Json* list = at.Member("components")) {
      Archive listAt = at.Child(*list, "components");
      if (!list->is_array()) listAt.Fail("expected an array");
      for (std::size_t i = 0; i < list->size(); ++i) {
        const Json& entry = (*list)[i];
        Archive entryAt = listAt.Element(entry, i);
        detail::ExpectObject(entry, entryAt);
        const Json* type = entryAt.Member("$type");
        if (!type) entryAt.Fail("missing \"$type\"");
        auto made = detail::CreateNamed(*type, IsComponent, typeid(Component), entryAt);
        auto* component = object->AddComponent(std::unique_ptr<Component>(dynamic_cast<Component*>(made.release())));
        bool enabled = true;
        entryAt.Field("enabled", enabled);
        if (!enabled) component->SetEnabled(false);
        ReadId(entryAt, *component);
        // The path is stored as text because entryAt and its parents are gone when ReadComponents
        // runs. The node is kept by pointer, so the document must stay alive and unchanged until
        // then.
        pending_.push_back({component, &entry, entryAt.Path()});
      }
    }
    if (const Json* children = at.Member("children")) {
      Archive childrenAt = at.Child(*children, "children");
      if (!children->is_array()) childrenAt.Fail("expected an array");
      for (std::size_t i = 0; i < children->size(); ++i) {
        Archive childAt = childrenAt.Element((*children)[i], i);
        Create((*children)[i], childAt, &object->GetTransform(), nullptr, asTemplate);
      }
    }
    // Runs last, once each known member has been asked for; earlier it would reject members still
    // to be read.
    if (context_.rejectUnknownMembers) at.RejectUnknownMembers();
    return object;
  }

  void ReadComponents() {
    for (const Pending& p : pending_) {
      Archive at = Archive::Reader(*p.node, context_, p.path);
      try {
        p.component->Serialize(at);
      } catch (const SerializationError&) {
        throw;
      } catch (const std::exception& e) {
        at.Fail(e.what());  // a class's own check, named by file and field path
      }
      // This archive is new and did not see Create read these two members, so they are named here;
      // "$type" passes by its leading '$'.
      if (context_.rejectUnknownMembers) at.RejectUnknownMembers({"id", "enabled"});
    }
  }

  // After an error: nothing half-read stays in the world.
  void DestroyCreated() {
    for (auto& root : created_) Object::DestroyImmediate(root.Get());
    created_.clear();
  }

 private:
  struct Pending {
    Component* component;
    const Json* node;
    std::string path;
  };

  // Ids are shared by all objects and components of one reader, across roots, and one used twice
  // fails. An entry without an id is valid but cannot be the target of a "$ref".
  void ReadId(Archive& at, Object& target) {
    const Json* member = at.Member("id");
    if (!member) return;
    Archive idAt = at.Child(*member, "id");
    std::int64_t id = 0;
    JsonValue<std::int64_t>::Read(*member, id, idAt);
    if (!ids_.emplace(id, const_cast<Trackable*>(AsTrackable(target))).second)
      idAt.Fail("id " + std::to_string(id) + " is used twice");
  }

  // Turns a one-member reference object into its target; an extra member makes it fail. An unknown
  // id fails too, while a kept target that has since been destroyed, or an index out of range,
  // reads as null.
  Trackable* Resolve(const Json& value, const RefType& declared, Archive& at) {
    if (value.is_object() && value.size() == 1) {
      if (auto it = value.find("$ref"); it != value.end()) {
        Archive idAt = at.Child(*it, "$ref");
        std::int64_t id = 0;
        JsonValue<std::int64_t>::Read(*it, id, idAt);
        auto found = ids_.find(id);
        if (found == ids_.end()) at.Fail("no object or component with id " + std::to_string(id));
        return Match(found->second, declared, at, "id " + std::to_string(id));
      }
      if (auto it = value.find("$asset"); it != value.end()) {
        Archive keyAt = at.Child(*it, "$asset");
        std::string key;
        JsonValue<std::string>::Read(*it, key, keyAt);
        Trackable* target = nullptr;
        try {
          target = &files_.LoadReferenced(key);
        } catch (const SerializationError& e) {
          at.Fail(e.what());  // names the field that refers to the broken or missing file
        }
        return Match(target, declared, at, "asset '" + key + "'");
      }
      if (auto it = value.find("$kept"); kept_ && it != value.end()) {
        std::size_t index = it->get<std::size_t>();
        return index < kept_->size() ? (*kept_)[index].Get() : nullptr;
      }
    }
    at.Fail("expected a reference: null, {\"$ref\": <id>} or {\"$asset\": \"<key>\"}");
  }

  // Tries the target itself, then the first matching component of a target object, then the object
  // that owns a target component. If {"$ref": 3} names an object, a field declared as Transform
  // gets that object's transform. Other components beside a target component are not tried.
  static Trackable* Match(Trackable* target, const RefType& declared, Archive& at, const std::string& what) {
    if (!target || declared.matches(*target)) return target;
    if (auto* object = dynamic_cast<GameObject*>(target)) {
      for (const auto& c : object->Components())
        if (declared.matches(*c)) return c.get();
      at.Fail(what + " is an object with no " + declared.Name());
    }
    if (auto* component = dynamic_cast<Component*>(target)) {
      GameObject& object = component->GetGameObject();
      if (declared.matches(object)) return &object;
    }
    at.Fail(what + " is a " + TypeRegistry::DisplayName(typeid(*target)) + ", not a " + declared.Name());
  }

  DataFiles& files_;
  World& world_;
  const std::vector<Ref<Trackable>>* kept_;
  SerializeContext context_;
  std::unordered_map<std::int64_t, Trackable*> ids_;
  std::vector<Pending> pending_;
  std::vector<Ref<GameObject>> created_;
};

// Writes a live hierarchy in the object format, for copying: references inside it
// become ids, references to anything else are kept aside by index.
class HierarchyWriter {
 public:
  // The hook captures this, so the writer must not be moved. It relies on ids_ being complete: a
  // target not found there counts as outside the hierarchy.
  HierarchyWriter() {
    context_.file = "copy";
    context_.writeRef = [this](const Trackable& target, Archive&) -> Json {
      // A transform is named by its object's id (transforms are not listed as components).
      const Trackable* key = &target;
      if (auto* transform = dynamic_cast<const Transform*>(&target)) key = AsTrackable(transform->GetGameObject());
      if (auto it = ids_.find(key); it != ids_.end()) return {{"$ref", it->second}};
      kept.emplace_back(const_cast<Trackable*>(&target));
      return {{"$kept", kept.size() - 1}};
    };
  }

  // Numbers the whole tree before writing, so a reference to an object written later already finds
  // its id. The result is readable only together with kept, which its "$kept" indexes point into.
  Json Write(GameObject& root) {
    Number(root);
    Json out;
    Archive at = Archive::Writer(out, context_);
    WriteObject(root, at);
    return out;
  }

  std::vector<Ref<Trackable>> kept;

 private:
  // size() is taken before the insertion, so ids count from 0, parents first: a root with two
  // components besides its transform gets 0, they get 1 and 2, and its first child gets 3.
  void Number(GameObject& object) {
    ids_.emplace(AsTrackable(object), static_cast<std::int64_t>(ids_.size()));
    for (const auto& c : object.Components())
      if (c.get() != &object.GetTransform()) ids_.emplace(AsTrackable(*c), static_cast<std::int64_t>(ids_.size()));
    for (Transform* child : object.GetTransform().Children()) Number(child->GetGameObject());
  }

  void WriteObject(GameObject& object, Archive& at) {
    Json& out = at.Node();
    out = Json::object();
    out["name"] = object.Name();
    out["tag"] = object.Tag();
    out["active"] = object.ActiveSelf();
    out["layer"] = object.Layer();
    out["id"] = ids_.at(AsTrackable(object));
    object.GetTransform().Serialize(at);
    Json& components = out["components"] = Json::array();
    for (const auto& c : object.Components()) {
      if (c.get() == &object.GetTransform()) continue;
      Json& entry = components.emplace_back(Json::object());
      Archive entryAt = at.Element(entry, components.size() - 1);
      detail::WriteTypeMember(entry, typeid(*c), entryAt);
      entry["id"] = ids_.at(AsTrackable(*c));
      // Written only when false, as Create takes a missing "enabled" as true.
      if (!c->Enabled()) entry["enabled"] = false;
      c->Serialize(entryAt);
    }
    Json& children = out["children"] = Json::array();
    for (Transform* child : object.GetTransform().Children()) {
      Json& entry = children.emplace_back();
      Archive childAt = at.Element(entry, children.size() - 1);
      WriteObject(child->GetGameObject(), childAt);
    }
  }

  SerializeContext context_;
  std::unordered_map<const Trackable*, std::int64_t> ids_;
};

std::string KindOf(const std::string& key, const Json& doc) {
  if (!doc.is_object()) throw SerializationError(key + ": expected an object");
  auto kind = doc.find("kind");
  if (kind == doc.end() || !kind->is_string())
    throw SerializationError(key + ": kind: expected \"scene\", \"template\" or \"asset\"");
  return kind->get<std::string>();
}

void ExpectKind(const std::string& key, const Json& doc, const std::string& want) {
  std::string kind = KindOf(key, doc);
  if (kind != want) throw SerializationError(key + ": kind: expected \"" + want + "\", found \"" + kind + "\"");
}

}  // namespace

DataFiles::DataFiles(World& world) : world_(&world), root_(world.Settings().assetsRoot) {
  previous_ = g_current;
  g_current = this;
}

DataFiles::~DataFiles() {
  // A template root may be gone already, which its Ref shows as null. An asset may still have
  // other owners, so it is destroyed explicitly rather than left to its last shared_ptr.
  for (auto& [key, entry] : cache_) {
    if (GameObject* root = entry.root.Get()) Object::DestroyImmediate(root);
    if (entry.asset) Object::DestroyImmediate(entry.asset.get());
  }
  cache_.clear();
  g_current = previous_;
}

ScriptableObject& DataFiles::LoadAsset(const std::string& key) {
  // The return type is spelled out because a lambda without it would return by value, not the
  // cached object itself.
  return Recorded([&]() -> ScriptableObject& { return LoadAssetUnrecorded(key); });
}
GameObject* DataFiles::LoadTemplate(const std::string& key) {
  return Recorded([&] { return LoadTemplateUnrecorded(key); });
}
Trackable& DataFiles::LoadReferenced(const std::string& key) {
  return Recorded([&]() -> Trackable& { return LoadReferencedUnrecorded(key); });
}
void DataFiles::LoadSceneInto(const std::string& key, Scene& scene) {
  Recorded([&] { LoadSceneIntoUnrecorded(key, scene); });
}

DataFiles& DataFiles::Current() {
  if (!g_current) throw std::logic_error("No DataFiles store exists");
  return *g_current;
}
DataFiles* DataFiles::TryCurrent() { return g_current; }

namespace {

// Accepts keys such as "Items/Sword" and refuses an empty key, absolute paths, "Items/../Sword"
// and "./Sword", so no part of a key steps up from root_.
bool IsAssetKey(const std::string& key) {
  std::filesystem::path relative(key);
  if (key.empty() || !relative.is_relative() || key.find('\0') != std::string::npos) return false;
  for (const auto& part : relative)
    if (part == ".." || part == ".") return false;
  return true;
}

}  // namespace

bool DataFiles::HasFile(const std::string& key) const {
  if (cache_.contains(key)) return true;
  std::error_code ec;
  return IsAssetKey(key) && std::filesystem::is_regular_file(root_ / (key + ".json"), ec);
}

Json DataFiles::ReadFile(const std::string& key) const {
  if (!IsAssetKey(key)) throw SerializationError("'" + QuoteShort(key) + "': not an asset key");
  std::filesystem::path path = root_ / (key + ".json");
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) throw SerializationError(key + ": no data file at " + path.string());
  std::string text;
  std::string error;
  if (!io::ReadRegularFile(path, io::kMaxFileBytes, text, error))
    throw SerializationError(key + ": cannot read " + path.string() + ": " + error);
  return ParseJson(text, key, kMaxDataFileJsonDepth);
}

// A cache entry is made for either an asset or a template root, so one without an asset is
// reported as a template.
ScriptableObject& DataFiles::LoadAssetUnrecorded(const std::string& key) {
  if (auto it = cache_.find(key); it != cache_.end()) {
    if (it->second.asset) return *it->second.asset;
    throw SerializationError(key + ": kind: expected \"asset\", found \"template\"");
  }
  Json doc = ReadFile(key);
  ExpectKind(key, doc, "asset");
  return ReadAsset(key, doc);
}

std::shared_ptr<ScriptableObject> DataFiles::LoadSharedAsset(const std::string& key) {
  LoadAsset(key);
  return cache_.find(key)->second.asset;
}

ScriptableObject& DataFiles::ReadAsset(const std::string& key, const Json& doc) {
  ObjectReader reader(*this, *world_, key);
  Archive at = Archive::Reader(doc, reader.Context());
  const Json* type = at.Member("$type");
  if (!type) at.Fail("missing \"$type\"");
  // Made shared, so that an asset listed in owned slots can hand out owners of itself.
  auto made = detail::CreateNamedShared(*type, IsScriptableObject, typeid(ScriptableObject), at);
  std::shared_ptr<ScriptableObject> asset(made, dynamic_cast<ScriptableObject*>(made.get()));
  asset->SetAssetKey(key);
  // The last part of the key: "Items/Sword" gives the name "Sword".
  asset->SetName(std::filesystem::path(key).filename().string());
  ScriptableObject& result = *asset;
  // Cached before its fields are read, so assets may refer to each other in a cycle.
  cache_[key].asset = std::move(asset);
  try {
    // Asked for only to mark it as read; otherwise RejectUnknownMembers would fail on it.
    at.Member("kind");
    try {
      result.Serialize(at);
    } catch (const SerializationError&) {
      throw;
    } catch (const std::exception& e) {
      at.Fail(e.what());
    }
    if (reader.Context().rejectUnknownMembers) at.RejectUnknownMembers();
  } catch (...) {
    cache_.erase(key);
    throw;
  }
  return result;
}

GameObject* DataFiles::LoadTemplateUnrecorded(const std::string& key) {
  if (auto it = cache_.find(key); it != cache_.end()) {
    if (it->second.asset) throw SerializationError(key + ": kind: expected \"template\", found \"asset\"");
    if (GameObject* root = it->second.root.Get()) return root;
    cache_.erase(it);  // destroyed by someone: read it again
  }
  Json doc = ReadFile(key);
  ExpectKind(key, doc, "template");
  return &ReadTemplate(key, doc);
}

GameObject& DataFiles::ReadTemplate(const std::string& key, const Json& doc) {
  ObjectReader reader(*this, *world_, key);
  Archive at = Archive::Reader(doc, reader.Context());
  at.Member("kind");
  const Json* object = at.Member("object");
  if (!object) at.Fail("missing \"object\"");
  // Checks only the outer members, before anything is created; Create and ReadComponents check
  // those inside.
  if (reader.Context().rejectUnknownMembers) at.RejectUnknownMembers();
  try {
    Archive objectAt = at.Child(*object, "object");
    GameObject* root = reader.Create(*object, objectAt, nullptr, nullptr, true);
    // Entered between the two passes, so a component field that leads back to this key finds the
    // root instead of reading the file again.
    cache_[key].root = Ref<GameObject>(root);
    reader.ReadComponents();
    return *root;
  } catch (...) {
    cache_.erase(key);
    reader.DestroyCreated();
    throw;
  }
}

// Takes an asset or a template, whichever the file holds. A cached template whose root was
// destroyed falls through, is read again and replaces the old root.
Trackable& DataFiles::LoadReferencedUnrecorded(const std::string& key) {
  if (auto it = cache_.find(key); it != cache_.end()) {
    if (it->second.asset) return *it->second.asset;
    if (GameObject* root = it->second.root.Get()) return *root;
  }
  Json doc = ReadFile(key);
  std::string kind = KindOf(key, doc);
  if (kind == "asset") return ReadAsset(key, doc);
  if (kind == "template") return ReadTemplate(key, doc);
  throw SerializationError(key + ": kind: a \"" + kind + "\" cannot be referenced");
}

GameObject* DataFiles::InstantiateTemplate(const std::string& key, Transform* parent, bool worldPositionStays) {
  return Recorded([&] { return CloneObject(*LoadTemplateUnrecorded(key), parent, worldPositionStays); });
}

GameObject* DataFiles::InstantiateTemplate(GameObject& original, Transform* parent, bool worldPositionStays) {
  return CloneObject(original, parent, worldPositionStays);
}

// Copies by writing the original as a document and reading it back, so component state reaches the
// copy only through Serialize. References within the hierarchy point inside the copy, and outer
// ones at the same targets as before. The original may be a template; the copy is created with
// asTemplate false.
GameObject* DataFiles::CloneObject(GameObject& original, Transform* parent, bool worldPositionStays) {
  HierarchyWriter writer;
  Json doc = writer.Write(original);
  Transform& source = original.GetTransform();
  // Example: the original, itself without a parent, is at (1,0,0), and the new parent, unrotated
  // and unscaled, at (10,0,0). With worldPositionStays the copy stays at (1,0,0) and its local
  // position becomes (-9,0,0); without it the local position stays (1,0,0) and the copy stands at
  // (11,0,0).
  bool atRoot = worldPositionStays || !parent;
  if (atRoot) {
    // Made at the root with the original's world placement, then parented keeping it.
    SerializeContext plain;
    // Replaces the local values just written, which are relative to the original's parent, while
    // the copy is first made without one.
    doc["position"] = ToJson(source.Position(), plain);
    doc["rotation"] = ToJson(source.Rotation(), plain);
    doc["scale"] = ToJson(source.LossyScale(), plain);
  }
  ObjectReader reader(*this, *world_, "copy of " + original.Name(), &writer.kept);
  world_->BeginBatch();
  try {
    Archive at = Archive::Reader(doc, reader.Context());
    GameObject* copy = reader.Create(doc, at, atRoot ? nullptr : parent, nullptr, false);
    reader.ReadComponents();
    if (atRoot && parent) copy->GetTransform().SetParent(parent, true);
    return copy;
  } catch (...) {
    reader.DestroyCreated();
    world_->CommitBatch();
    throw;
  }
}

// Creates all roots before reading any component, so references may cross from one root to
// another. A file without "objects" is valid and adds nothing to the scene.
void DataFiles::LoadSceneIntoUnrecorded(const std::string& key, Scene& scene) {
  Json doc = ReadFile(key);
  ExpectKind(key, doc, "scene");
  ObjectReader reader(*this, *world_, key);
  world_->BeginBatch();
  try {
    Archive at = Archive::Reader(doc, reader.Context());
    at.Member("kind");
    if (const Json* objects = at.Member("objects")) {
      Archive listAt = at.Child(*objects, "objects");
      if (!objects->is_array()) listAt.Fail("expected an array");
      for (std::size_t i = 0; i < objects->size(); ++i) {
        Archive objectAt = listAt.Element((*objects)[i], i);
        reader.Create((*objects)[i], objectAt, nullptr, &scene, false);
      }
    }
    if (reader.Context().rejectUnknownMembers) at.RejectUnknownMembers();
    reader.ReadComponents();
  } catch (...) {
    reader.DestroyCreated();
    world_->CommitBatch();
    throw;
  }
}

}  // namespace engine
