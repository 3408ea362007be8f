/*
 * Tracks which parts of a group are free or built and sends single items from a provider to the
 * free ones. A send picks the nearest free part, reserves it, loads the visuals and launches a
 * flight. Landing discovers the part, whose event leads through HandlePartDiscovered to CountPart,
 * and the last part counted discovers the group. A send that fails after its request cancels it
 * and gives the part back. Loading and flight outlast the call that started them, so what they
 * need later is held in Refs and checked again.
 */
#include "gameplay/discovering/DiscoverableGroup.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "economy/containers/ContainerAttributes.h"
#include "economy/flight/ItemInstance.h"
#include "economy/items/ItemAttributes.h"
#include "economy/items/ItemData.h"
#include "engine/core/Time.h"
#include "engine/serialization/Archive.h"
#include "fundamentals/attributes/Tags.h"
#include "gameplay/discovering/DiscoveringAttributes.h"

namespace gameplay {

using engine::Ref;
using engine::Task;
using engine::Transform;
using engine::Vector3;
using fundamentals::VariablesTag;

namespace {

using PartList = std::vector<Ref<DiscoverableObject>>;

// Matches by the address of the live object, so a Ref whose object is gone matches nothing.
PartList::iterator Find(PartList& parts, const DiscoverableObject& part) {
  return std::find_if(parts.begin(), parts.end(), [&](const Ref<DiscoverableObject>& p) { return p.Get() == &part; });
}

bool Contains(PartList& parts, const DiscoverableObject& part) { return Find(parts, part) != parts.end(); }

Vector3 Flat(Vector3 v) {
  v.y = 0.0f;
  return v;
}

}  // namespace

// ---------------------------------------------------------------- DiscoverableGroup

void DiscoverableGroup::OnEnable() {
  if (IsDiscovered()) return;
  _aviableDiscoverables.clear();
  _discoveredObjects.clear();
  // Iterates over a copy: CountPart can end in Discover, whose listeners run inside this loop and
  // may replace the part list.
  const PartList parts = _discoverableObjects;
  for (const auto& ref : parts) {
    DiscoverableObject* part = ref.Get();
    if (!part) continue;
    if (part->IsDiscovered()) {
      CountPart(*part);
      continue;
    }
    // Reservations exist only as absence from this list, so a rebuild also offers a part whose
    // item is still in flight. The arrival callback copes with the part having been built by then.
    _aviableDiscoverables.push_back(ref);
    // Listened to once, however often the group is enabled.
    part->OnDiscovered().Unsubscribe<&DiscoverableGroup::HandlePartDiscovered>(this);
    part->OnDiscovered().Subscribe<&DiscoverableGroup::HandlePartDiscovered>(this);
  }
}

void DiscoverableGroup::HandlePartDiscovered(IDiscoverable& discoverable) {
  if (auto* part = dynamic_cast<DiscoverableObject*>(&discoverable)) CountPart(*part);
}

void DiscoverableGroup::CountPart(DiscoverableObject& part) {
  // The same part can come in from OnEnable and from its event; a second entry would inflate the
  // progress and finish the group too early.
  if (Contains(_discoveredObjects, part)) return;
  // A reserved part has already left the free list, so finding nothing here is normal.
  if (auto free = Find(_aviableDiscoverables, part); free != _aviableDiscoverables.end())
    _aviableDiscoverables.erase(free);
  _discoveredObjects.emplace_back(&part);
  const std::size_t count = _discoverableObjects.size();
  // With 3 of 4 parts built this writes 0.75.
  if (auto progress = GetAttribute<VariablesTag, ProgressAttribute>())
    progress->SetValue(count == 0 ? 0.0f
                                  : engine::math::Clamp01(static_cast<float>(_discoveredObjects.size()) /
                                                          static_cast<float>(count)));
  // Comes after the progress update, since Discover sets the progress to 1 itself and notifies
  // listeners.
  if (_discoveredObjects.size() == count) Discover();
}

DiscoverableObject* DiscoverableGroup::GetClosestDiscoverable(const Transform& target) const {
  const Vector3 to = Flat(target.Position());
  DiscoverableObject* closest = nullptr;
  float best = std::numeric_limits<float>::infinity();
  for (const auto& ref : _aviableDiscoverables) {
    DiscoverableObject* part = ref.Get();
    if (!part) continue;
    Vector3 at = Flat(part->GetTransform().Position());
    // The projection can bring a height back into the flattened point, in which case d.y below is
    // not zero.
    if (_elipsoid) at = TransformPointToEllipsoidSurface(at);
    const Vector3 d = at - to;
    // The squared distance orders parts just as the distance would, without a square root.
    const float score = d.x * d.x + d.y * d.y + d.z * d.z;
    // The first live part is taken whatever its score, so the result is null only when no free
    // part is alive.
    if (!closest || score < best) {
      closest = part;
      best = score;
    }
  }
  return closest;
}

void DiscoverableGroup::ReserveDiscoverable(DiscoverableObject& part) {
  if (auto free = Find(_aviableDiscoverables, part); free != _aviableDiscoverables.end())
    _aviableDiscoverables.erase(free);
}

void DiscoverableGroup::UnreserveDiscoverable(DiscoverableObject& part) {
  // Makes a repeated call harmless: a part already free is not listed twice, and a built one does
  // not become a target again.
  if (part.IsDiscovered() || Contains(_aviableDiscoverables, part)) return;
  auto own = Find(_discoverableObjects, part);
  if (own == _discoverableObjects.end()) return;
  const auto index = own - _discoverableObjects.begin();
  // Finds the first free part that stands later in the group's own order. With parts A, B, C, D
  // and A and D free, giving back C (index 2) stops at D (index 3) and yields A, C, D. If there is
  // no later one, the part goes to the end.
  auto before = std::find_if(_aviableDiscoverables.begin(), _aviableDiscoverables.end(), [&](const Ref<DiscoverableObject>& p) {
    const DiscoverableObject* free = p.Get();
    return free && Find(_discoverableObjects, *free) - _discoverableObjects.begin() > index;
  });
  _aviableDiscoverables.insert(before, Ref<DiscoverableObject>(&part));
}

Vector3 DiscoverableGroup::TransformPointToEllipsoidSurface(const Vector3& point) const {
  const Transform* ellipsoid = _elipsoid.Get();
  if (!ellipsoid) return point;
  const Vector3 centre = ellipsoid->Position();
  const Vector3 scale = ellipsoid->LocalScale();
  Vector3 v = point - centre;
  const float length = engine::math::Magnitude(v);
  // A point at the centre has no direction; the zero vector avoids dividing by zero and maps it to
  // the centre itself.
  v = length > 0.00001f ? v / length : Vector3(0.0f);
  // The scale is read as full diameters, so half of it is the semi-axis. With scale (4, 2, 4), a
  // point 10 units from the centre along x lands 2 units from it. The ellipsoid's rotation is not
  // applied.
  return centre + Vector3(v.x * scale.x * 0.5f, v.y * scale.y * 0.5f, v.z * scale.z * 0.5f);
}

void DiscoverableGroup::SerializeMembers(engine::Archive& archive) {
  DiscoverableObject::SerializeMembers(archive);
  archive.Field("_discoverableObjects", _discoverableObjects);
  archive.Field("_elipsoid", _elipsoid);
}

// ---------------------------------------------------------------- DiscoveringFloorZoneBehaviour

namespace {

using ModelContract = fundamentals::AddressableInstantiateContract<economy::ItemInstance>;

float Now() { return engine::Time::TimeSinceStart(); }

// A transform already marked for destruction counts as gone, though its Ref still resolves.
bool Usable(const Ref<Transform>& transform) {
  const Transform* live = transform.Get();
  return live && !live->IsDestroyRequested();
}

using fundamentals::ReleaseInstance;

}  // namespace

DiscoveringFloorZoneBehaviour::DiscoveringFloorZoneBehaviour()
    : _container(std::make_shared<fundamentals::AddressableInstantiateContract<economy::TradeItemContainer>>()) {}

void DiscoveringFloorZoneBehaviour::Construct(std::shared_ptr<frame::AssetsManager> assetsManager,
                                              std::shared_ptr<economy::ItemsManager> itemsManager) {
  _assetsManager = std::move(assetsManager);
  _itemsManager = std::move(itemsManager);
  if (_assetsManager && _container) _assetsManager->EnqueueContract(frame::ContractRef(_container));
  if (fundamentals::IAttributable* builder = _attributable.Get())
    _buldingSpeedMultiplier = builder->GetAttribute<fundamentals::CharacteristicsTag, units::BuildingSpeedMultiplier>();
}

// Divided anew at each call, so a changed multiplier takes effect on the next check: a delay of
// 0.1 with a multiplier of 2 gives 0.05 seconds.
float DiscoveringFloorZoneBehaviour::CurrentDelay() const {
  return _buldingSpeedMultiplier ? _transmitDelay / _buldingSpeedMultiplier->Value() : _transmitDelay;
}

void DiscoveringFloorZoneBehaviour::Interplay(economy::IInterplayObject& interplayObject) {
  auto* group = dynamic_cast<DiscoverableGroup*>(&interplayObject);
  // Checked here too: the continuous provider calls every frame.
  if (!group || !_provider || _executing || Now() - _lastTransmitionTime < CurrentDelay()) return;
  // The task is not awaited here; its state shows in _executing and _lastTransmitionTime.
  Execute(_provider, Ref<DiscoverableGroup>(group)).Forget();
}

// Runs one send up to the launch of its flight. Everything before the first co_await happens
// within the call, so choosing, requesting and reserving cannot interleave with another send.
Task<void> DiscoveringFloorZoneBehaviour::Execute(Ref<economy::IItemProvider> providerRef, Ref<DiscoverableGroup> groupRef) {
  if (_executing || Now() - _lastTransmitionTime < CurrentDelay()) co_return;
  economy::IItemProvider* provider = providerRef.Get();
  DiscoverableGroup* group = groupRef.Get();
  if (!provider || !group) co_return;
  // Blocks further sends while this one is suspended on loading. Each later exit has to clear the
  // flag, or the behaviour stops sending; the one exception is the exit where the behaviour itself
  // is gone.
  _executing = true;

  std::string itemId;
  for (const auto& requirement : group->GetAttributes<fundamentals::ParametersTag, economy::RequiredItemAttribute>()) {
    if (!requirement || !requirement->Value()) continue;
    if (provider->CheckProvidingPossibility(requirement->Value()->Id(), 1) && group->AviableDiscoverablesAmount() > 0) {
      itemId = requirement->Value()->Id();
      break;
    }
  }
  if (itemId.empty()) {
    _executing = false;
    co_return;
  }

  std::shared_ptr<ModelContract> model;
  if (_itemsManager)
    if (auto* data = dynamic_cast<economy::ItemData*>(_itemsManager->GetItemData(itemId).Get()))
      if (auto attribute = data->GetAttribute<fundamentals::StaticsTag, economy::ItemInstanceContractAttribute>())
        model = attribute->Contract();
  Ref<Transform> from;
  if (auto anchor = provider->GetAttribute<fundamentals::DynamicsTag, economy::ItemProviderTransformAttribute>())
    from = anchor->Value();
  DiscoverableObject* target = Usable(from) ? group->GetClosestDiscoverable(*from) : nullptr;
  // Checked before anything is requested or reserved, so this exit has nothing to undo.
  if (!model || !Usable(from) || !target) {
    _lastTransmitionTime = Now();
    _executing = false;
    co_return;
  }

  const std::string requestId = provider->RequestProviding(itemId, 1);
  Ref<DiscoverableObject> part(target);
  // Reserved before loading starts, so another sender that looks for a target meanwhile gets a
  // different part.
  group->ReserveDiscoverable(*target);
  // Holds Refs rather than pointers because it may run after the group or the part has been
  // destroyed.
  auto freePart = [groupRef, part] {
    if (DiscoverableGroup* g = groupRef.Get())
      if (DiscoverableObject* p = part.Get()) g->UnreserveDiscoverable(*p);
  };

  // The behaviour may be destroyed while the coroutine is suspended. From here on the code works
  // on local copies and does not touch members until self has been checked.
  Ref<DiscoveringFloorZoneBehaviour> self(this);
  std::shared_ptr<frame::AssetsManager> assets = _assetsManager;
  std::shared_ptr<CarrierContract> carrierContract = _container;
  const std::string animationKey = _animationKey;
  Ref<engine::Animator> animator = _animator;
  Ref<economy::TradeItemContainer> carrier;
  Ref<economy::ItemInstance> visual;
  try {
    // An empty request id skips the loading and falls through to the cleanup below.
    if (assets && carrierContract && !requestId.empty()) {
      Task<Ref<economy::ItemInstance>> visualTask = assets->GetAsset<economy::ItemInstance>(frame::ContractRef(model));
      visual = co_await visualTask;
      assets->EnqueueContract(frame::ContractRef(model));
      // The carrier is loaded only once there is a model for it to carry.
      if (visual) {
        assets->EnqueueContract(frame::ContractRef(carrierContract));
        Task<Ref<economy::TradeItemContainer>> carrierTask =
            assets->GetAsset<economy::TradeItemContainer>(frame::ContractRef(carrierContract));
        carrier = co_await carrierTask;
      }
    }
  } catch (const std::exception&) {
    // The asset pipeline has logged it; the request is given back below.
  }

  // Checked again after the waits, since the provider, the part or the anchor may have disappeared
  // during loading.
  const bool ready = carrier && visual && providerRef && part && Usable(from);
  if (!ready) {
    if (economy::IItemProvider* p = providerRef.Get()) p->CancelProviding(requestId);
    freePart();
    ReleaseInstance(visual);
    ReleaseInstance(carrier);
  } else {
    carrier->GetTransform().SetPosition(from->Position());
    carrier->Initialize(*visual);
    if (engine::Animator* a = animator.Get(); a && !animationKey.empty()) a->SetTrigger(animationKey);
    // Captures by value because the flight can end after this coroutine has finished and its
    // locals are gone.
    auto arrived = [providerRef, requestId, part, freePart, carrier, visual] {
      economy::IItemProvider* p = providerRef.Get();
      // A part built meanwhile (offered again when the group was enabled anew) keeps
      // the item with the provider.
      if (p && part && !part->IsDiscovered()) {
        // The provider's stack decides: with one, Discover builds the part and the group hears of
        // it through the event; without one, the part becomes free again.
        if (economy::ItemPtr stack = p->CompleteProviding(requestId))
          part->Discover();
        else
          freePart();
      } else {
        if (p) p->CancelProviding(requestId);
        // For a part already built this changes nothing, because UnreserveDiscoverable returns
        // early; it matters when the provider has gone and the part is still unbuilt.
        freePart();
      }
      ReleaseInstance(carrier);
      ReleaseInstance(visual);
    };
    auto aborted = [providerRef, requestId, freePart, visual] {
      if (economy::IItemProvider* p = providerRef.Get()) p->CancelProviding(requestId);
      freePart();
      ReleaseInstance(visual);
    };
    // The landing is not awaited, so the next send may leave while this item is still flying.
    carrier->Trade(from, Ref<Transform>(&part->GetTransform()), std::move(arrived), std::move(aborted));
  }
  if (!self) co_return;
  // The delay counts from here, so loading time comes on top of it: 0.3 seconds of loading and a
  // delay of 0.1 put the next send at least 0.4 seconds after this one began.
  _lastTransmitionTime = Now();
  _executing = false;
}

void DiscoveringFloorZoneBehaviour::Serialize(engine::Archive& archive) {
  InterplayBehaviour::Serialize(archive);
  archive.Field("_attributable", _attributable);
  archive.Field("_provider", _provider);
  archive.Field("_animator", _animator);
  archive.Field("_animationKey", _animationKey);
  archive.Field("_transmitDelay", _transmitDelay);
  archive.Field("_container", _container);
}

}  // namespace gameplay
