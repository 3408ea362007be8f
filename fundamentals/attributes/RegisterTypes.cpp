/*
 * Gives the library's serializable classes the text names under which engine::TypeRegistry knows
 * them. One function runs straight through: engine types first, then the base types, tags,
 * attributes and attributable classes listed here, and last the behaviours, contracts and services
 * through their own functions. The names are written out by hand, so they do not follow a C++
 * rename by themselves. A new serializable class of this folder needs its own line in the list.
 */
#include "fundamentals/attributes/RegisterTypes.h"

#include <string>

#include "engine/serialization/EngineTypes.h"
#include "engine/serialization/TypeRegistry.h"
#include "fundamentals/attributes/Attributable.h"
#include "fundamentals/attributes/AttributableOverrider.h"
#include "fundamentals/attributes/BoolAttribute.h"
#include "fundamentals/attributes/ColorAttribute.h"
#include "fundamentals/attributes/FloatAttribute.h"
#include "fundamentals/attributes/GameObjectInstance.h"
#include "fundamentals/attributes/IntAttribute.h"
#include "fundamentals/attributes/ReferenceAttributes.h"
#include "fundamentals/attributes/StringAttribute.h"
#include "fundamentals/attributes/Tags.h"
#include "fundamentals/attributes/Vector3Attribute.h"
#include "fundamentals/behaviours/RegisterBehavioursTypes.h"
#include "fundamentals/contracts/RegisterContractsTypes.h"
#include "fundamentals/services/RegisterServicesTypes.h"

namespace fundamentals {
namespace {

// "<namespace>.<class>, Fundamentals": the module is the library that defines it.
template <class T>
void Add(const std::string& ns, const char* name) {
  // With the core namespace and "IntAttribute" this gives
  // "Implementations.Fundamentals.IntAttribute, Fundamentals". Changing either text changes the
  // registered name, even if the C++ class stays as it is.
  engine::TypeRegistry::Register<T>(ns + "." + name + ", Fundamentals");
}

}  // namespace

void RegisterTypes() {
  engine::RegisterEngineTypes();
  const std::string core = "Implementations.Fundamentals";

  // ITag and IAttribute are the bases of the tags and attributes below, and they get names of
  // their own as well.
  Add<IData>(core, "IData");
  Add<ITag>(core, "ITag");
  Add<IAttribute>(core, "IAttribute");
  Add<IAttributable>(core, "IAttributable");
  Add<IAttributableData>(core, "IAttributableData");
  Add<IAssetInstance>(core, "IAssetInstance");

  Add<StaticsTag>(core, "StaticsTag");
  Add<DynamicsTag>(core, "DynamicsTag");
  Add<VariablesTag>(core, "VariablesTag");
  Add<ParametersTag>(core, "ParametersTag");
  Add<CharacteristicsTag>(core, "CharacteristicsTag");
  Add<PointsTag>(core, "PointsTag");
  // This tag and the three after it sit outside the core namespace, so they pass their own text.
  // This one becomes "Implementations.EffectsTag, Fundamentals": the namespace differs, the module
  // part does not.
  Add<EffectsTag>("Implementations", "EffectsTag");
  Add<ComponentsTag>("Implementations.Units", "ComponentsTag");
  Add<UpgradesTag>("Implementations.Upgrades", "UpgradesTag");
  Add<CharactersTag>("Implementations.Characters", "CharactersTag");

  Add<IntAttribute>(core, "IntAttribute");
  // A subclass needs its own entry even when it adds no field, as here and with LevelAttribute,
  // because a name belongs to exactly the type given to Add.
  Add<CapacityAttribute>(core, "CapacityAttribute");
  Add<LevelAttribute>(core, "LevelAttribute");
  Add<FloatAttribute>(core, "FloatAttribute");
  Add<BoolAttribute>(core, "BoolAttribute");
  Add<StringAttribute>(core, "StringAttribute");
  Add<IdAttribute>(core, "IdAttribute");
  Add<NameAttribute>(core, "NameAttribute");
  Add<Vector3Attribute>(core, "Vector3Attribute");
  Add<ColorAttribute>(core, "ColorAttribute");
  Add<TransformAttribute>(core, "TransformAttribute");
  Add<TopPointAttribute>(core, "TopPointAttribute");
  Add<AttributableAttribute>(core, "AttributableAttribute");
  Add<ColliderAttribute>(core, "ColliderAttribute");
  Add<GameObjectAttribute>(core, "GameObjectAttribute");
  Add<MaterialAttribute>(core, "MaterialAttribute");
  Add<MeshAttribute>(core, "MeshAttribute");
  Add<SpriteAttribute>(core, "SpriteAttribute");
  Add<MeshFilterAttribute>(core, "MeshFilterAttribute");
  Add<RendererAttribute>(core, "RendererAttribute");
  Add<SkinnedMeshRendererAttribute>(core, "SkinnedMeshRendererAttribute");

  Add<Attributable>(core, "Attributable");
  Add<AttributableContainer>(core, "AttributableContainer");
  Add<AttributableData>(core, "AttributableData");
  Add<AttributableScriptableObject>(core, "AttributableScriptableObject");
  Add<AttributableScriptableData>(core, "AttributableScriptableData");
  Add<AttributableMonoBehaviour>(core, "AttributableMonoBehaviour");
  Add<GameObjectInstance>(core, "GameObjectInstance");
  Add<AttributableGameObjectInstance>(core, "AttributableGameObjectInstance");
  Add<AttributableOverrider>(core, "AttributableOverrider");

  // These three functions register the types of the other folders, so callers need only this one
  // entry point.
  RegisterBehavioursTypes();
  RegisterContractsTypes();
  RegisterServicesTypes();
}

}  // namespace fundamentals
