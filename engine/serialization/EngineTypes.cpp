/*
 * Ties the engine's own classes to the names used in data, and reads and writes a transform's
 * placement as JSON. RegisterEngineTypes must run before data naming these classes is read or
 * written. Transform::Serialize sends its rotation through a pair of converters that accept two
 * spellings but write only one, so a copy made from written data keeps its exact rotation.
 */
#include "engine/serialization/EngineTypes.h"

#include "engine/animation/RegisterAnimationTypes.h"
#include "engine/audio/RegisterAudioTypes.h"
#include "engine/cameras/RegisterCameraTypes.h"
#include "engine/di/Installer.h"
#include "engine/di/LifetimeScope.h"
#include "engine/di/RegisterClass.h"
#include "engine/input/RegisterInputTypes.h"
#include "engine/navigation/RegisterNavigationTypes.h"
#include "engine/physics/RegisterPhysicsTypes.h"
#include "engine/render/RegisterRenderTypes.h"
#include "engine/tween/SplinePath.h"
#include "engine/ui/RegisterUiTypes.h"

#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "engine/serialization/Archive.h"

namespace engine {

// The core classes get a name without a factory, so a "$type" naming one of them is found but
// refused for creation.
void RegisterEngineTypes() {
  TypeRegistry::RegisterName<Object>("Engine.Object, Engine");
  TypeRegistry::RegisterName<Component>("Engine.Component, Engine");
  TypeRegistry::RegisterName<Transform>("Engine.Transform, Engine");
  TypeRegistry::RegisterName<GameObject>("Engine.GameObject, Engine");
  TypeRegistry::RegisterName<Asset>("Engine.Asset, Engine");
  TypeRegistry::RegisterName<ScriptableObject>("Engine.ScriptableObject, Engine");
  TypeRegistry::RegisterName<di::IInstaller>("Engine.IInstaller, Engine");
  RegisterClass<di::LifetimeScope>("Engine.LifetimeScope, Engine");
  RegisterRenderTypes();
  RegisterAnimationTypes();
  RegisterAudioTypes();
  RegisterPhysicsTypes();
  RegisterNavigationTypes();
  RegisterUiTypes();
  RegisterInputTypes();
  RegisterCameraTypes();
  RegisterClass<SplinePath>("Engine.SplinePath, Engine");
}

namespace {

// Hand-written files give Euler degrees [x,y,z]; copies keep the exact [x,y,z,w].
void ReadRotation(const Json& in, Quaternion& q, Archive& at) {
  if (in.is_array() && in.size() == 3) {
    Vector3 euler{};
    JsonValue<Vector3>::Read(in, euler, at);
    q = math::Euler(euler);
    return;
  }
  if (!in.is_array() || in.size() != 4) at.Fail("expected Euler degrees [x,y,z] or a quaternion [x,y,z,w]");
  Quaternion read{};
  JsonValue<Quaternion>::Read(in, read, at);
  // A squared length under 1e-12 means a length under 1e-6, too short to give a direction.
  // [0,0,0,2] has squared length 4 and is scaled to [0,0,0,1]. The result goes to q last, so a
  // refused value leaves q unchanged.
  float lengthSquared = math::Dot(read, read);
  if (lengthSquared < 1e-12f) at.Fail("a rotation quaternion cannot be zero");
  // A unit quaternion is kept bit for bit, so copies keep their exact rotation.
  q = std::fabs(lengthSquared - 1.0f) < 1e-5f ? read : math::Normalize(read);
}

Json WriteRotation(const Quaternion& q, Archive& at) {
  Json out;
  JsonValue<Quaternion>::Write(out, q, at);
  return out;
}

}  // namespace

// The placement members of a scene object in data files (see DataFiles.h).
void Transform::Serialize(Archive& archive) {
  Component::Serialize(archive);
  archive.Field("position", localPosition_);
  archive.Field("rotation", localRotation_, ReadRotation, WriteRotation);
  archive.Field("scale", localScale_);
  // The archive fills the members directly, so this call comes after all three are in place. It
  // runs on writes as well.
  Changed();
}

}  // namespace engine
