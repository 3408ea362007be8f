/*
 * Makes copies of the object a contract holds, which may be a game object or one of its
 * components. InstantiateAsset clones the whole game object, finds the part of the copy that
 * corresponds to the source, and passes both to Track. The base class handles pooling and calls
 * back here for the key, the count and the destruction.
 */
#include "frame/assets/ObjectInstantiateProvider.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace frame {
namespace {

// The copy's counterpart of `source`: the root itself, or the component at the
// source's position on its object.
engine::Trackable* Counterpart(engine::Object& source, engine::GameObject& copy) {
  auto* component = dynamic_cast<engine::Component*>(&source);
  if (!component) return &copy;
  const auto& originals = component->GetGameObject().Components();
  auto at = std::find_if(originals.begin(), originals.end(), [&](const auto& c) { return c.get() == component; });
  // Matching is by position: a source at index 2 of its object's components gives index 2 of the
  // copy's, which keeps several components of one class apart.
  std::size_t index = static_cast<std::size_t>(at - originals.begin());
  const auto& copies = copy.Components();
  return index < copies.size() ? copies[index].get() : nullptr;
}

}  // namespace

std::string ObjectInstantiateProvider::PoolKey(const Contract& contract) const {
  // Contracts that hold the same source share a pool; a source with id 42 gives the key "42".
  engine::Object* source = contract.AssetObject();
  return source ? std::to_string(source->GetInstanceID()) : std::string();
}

engine::Task<engine::Ref<engine::Trackable>> ObjectInstantiateProvider::InstantiateAsset(
    engine::Ref<Contract> contract, engine::Ref<engine::Transform> container, ProgressCallback, AssetClass asked) {
  engine::Object* source = contract->AssetObject();
  auto* sourceComponent = dynamic_cast<engine::Component*>(source);
  engine::GameObject* original =
      sourceComponent ? &sourceComponent->GetGameObject() : dynamic_cast<engine::GameObject*>(source);
  if (!original) throw std::invalid_argument("ObjectInstantiateContract: no object to clone");
  engine::GameObject* copy =
      engine::Addressables::Clone(*original, ParentFor(*contract, container), false, Injector());
  // A failed clone returns before Track, so it is not counted.
  if (!copy) co_return engine::Ref<engine::Trackable>();
  engine::Trackable* counterpart = Counterpart(*source, *copy);
  // A counterpart that is an IAssetInstance is followed by its release event; otherwise the copy
  // goes into the contract's object list.
  Track(*contract, *copy, dynamic_cast<fundamentals::IAssetInstance*>(counterpart));
  co_return engine::Ref<engine::Trackable>(counterpart ? asked.cast(counterpart) : nullptr);
}

void ObjectInstantiateProvider::ReleaseUnpooled(Contract& contract) {
  ContractObjects* recorded = FindObjects(contract);
  if (!recorded) return;
  // Copies destroyed elsewhere have an empty Ref and are skipped. Erasing the record afterwards
  // makes a repeated revocation find nothing.
  for (const engine::Ref<engine::GameObject>& object : recorded->objects)
    if (engine::GameObject* live = object.Get()) engine::Object::Destroy(live);
  EraseObjects(contract);
}

}  // namespace frame
