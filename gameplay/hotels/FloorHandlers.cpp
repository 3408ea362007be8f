/*
 * Five handlers react to changes of attributes, values and containers on floors and visitors.
 * Enabling finds what to listen to and subscribes; disabling unsubscribes from the object
 * remembered then. The visitor's handler moves a reservation marker between floors, and the
 * availability handler of a floor recomputes its value from such markers. The brick handler turns
 * progress into shown bricks and receiving requests into a moving receiver point, while the
 * occupied and completion handlers run their lists of reactions through RunAll.
 */
#include "gameplay/hotels/FloorHandlers.h"

#include <algorithm>

#include "economy/containers/ContainerAttributes.h"
#include "engine/core/Math.h"
#include "engine/scene/GameObject.h"
#include "engine/serialization/Archive.h"
#include "fundamentals/attributes/Tags.h"
#include "gameplay/discovering/DiscoverableObject.h"

namespace gameplay {

using fundamentals::AttributePtr;
using fundamentals::EffectsTag;
using fundamentals::TagPtr;
using fundamentals::VariablesTag;

namespace {

// Tests the dynamic type of both pointers, so a class derived from A matches too and a null tag or
// attribute does not.
template <class A>
bool IsEffect(const TagPtr& tag, const AttributePtr& attribute) {
  return dynamic_cast<EffectsTag*>(tag.get()) && dynamic_cast<A*>(attribute.get());
}

void RunAll(const std::vector<std::shared_ptr<fundamentals::IBehaviour>>& list, fundamentals::IImplementor& implementor,
            bool perform) {
  // A reaction may change the list while it runs.
  const auto reactions = list;
  // The copied shared pointers keep the reactions alive until the loop ends, so one taken off the
  // list by an earlier reaction is still called in this run.
  for (const auto& reaction : reactions) {
    if (!reaction) continue;
    if (perform)
      reaction->Perform(implementor);
    else
      reaction->Interrupt(implementor);
  }
}

// Injects the reactions listed at the time of the call; one added to the list later is not reached
// by it.
void InjectAll(const std::vector<std::shared_ptr<fundamentals::IBehaviour>>& list,
               engine::di::IObjectResolver& resolver) {
  for (const auto& reaction : list)
    if (reaction) resolver.Inject(static_cast<engine::Trackable&>(*reaction));
}

engine::Ref<engine::Object> Lookup(const engine::OrderedMap<std::string, engine::Ref<engine::Object>>& objects,
                                   const std::string& key) {
  auto found = objects.find(key);
  return found == objects.end() ? engine::Ref<engine::Object>() : found->second;
}

}  // namespace

// ---------------------------------------------------------------- FloorAvailabilityAttributeHandler

void FloorAvailabilityAttributeHandler::OnEnable() {
  fundamentals::IAttributable* floor = _attributable.Get();
  if (!floor) return;
  // Looked up until found, then kept for later enablings.
  if (!_availabilityAttribute) _availabilityAttribute = floor->GetAttribute<VariablesTag, AvailabilityAttribute>();
  // The markers may have changed while it did not listen.
  _deactivatorAttributes.clear();
  // A marker that is already there raises no added event for this handler, so it is collected by
  // hand. The list was cleared first, otherwise disabling and enabling again would list the same
  // marker twice.
  if (auto reserved = floor->GetAttribute<EffectsTag, ReservedEffectAttribute>()) _deactivatorAttributes.push_back(reserved);
  floor->OnAttributeAdded.Subscribe<&FloorAvailabilityAttributeHandler::HandleAttributeAdded>(this);
  floor->OnAttributeRemoved.Subscribe<&FloorAvailabilityAttributeHandler::HandleAttributeRemoved>(this);
  _subscribed = _attributable;
  Refresh();
}

void FloorAvailabilityAttributeHandler::OnDisable() {
  if (fundamentals::IAttributable* floor = _subscribed.Get()) {
    floor->OnAttributeAdded.Unsubscribe<&FloorAvailabilityAttributeHandler::HandleAttributeAdded>(this);
    floor->OnAttributeRemoved.Unsubscribe<&FloorAvailabilityAttributeHandler::HandleAttributeRemoved>(this);
  }
  _subscribed.Reset();
}

void FloorAvailabilityAttributeHandler::HandleAttributeAdded(const TagPtr& tag, const AttributePtr& attribute) {
  if (IsEffect<ReservedEffectAttribute>(tag, attribute)) _deactivatorAttributes.push_back(attribute);
  Refresh();
}

void FloorAvailabilityAttributeHandler::HandleAttributeRemoved(const TagPtr& tag, const AttributePtr& attribute) {
  if (IsEffect<ReservedEffectAttribute>(tag, attribute)) {
    // Shared pointers compare by address, so only the entry for this very attribute goes and
    // another marker of the same type stays listed.
    auto found = std::find(_deactivatorAttributes.begin(), _deactivatorAttributes.end(), attribute);
    if (found != _deactivatorAttributes.end()) _deactivatorAttributes.erase(found);
  }
  Refresh();
}

// No marker gives true, one gives false. With two listed, removing one still leaves false until
// the other is removed as well. While the handler is inactive the value is left as it is.
void FloorAvailabilityAttributeHandler::Refresh() {
  if (IsActive() && _availabilityAttribute) _availabilityAttribute->SetValue(_deactivatorAttributes.empty());
}

// ---------------------------------------------------------------- FloorAttributeHandler

void FloorAttributeHandler::OnEnable() {
  fundamentals::IAttributable* visitor = _attributable.Get();
  if (!visitor) return;
  if (!_floorAttribute) _floorAttribute = visitor->GetAttribute<VariablesTag, FloorAttribute>();
  // A visitor without the attribute stays unsubscribed, and the next enabling looks for it again.
  if (!_floorAttribute) return;
  _floorAttribute->OnValueChanged.Subscribe<&FloorAttributeHandler::HandleFloorChanged>(this);
  _subscribed = _floorAttribute;
}

void FloorAttributeHandler::OnDisable() {
  if (_subscribed) _subscribed->OnValueChanged.Unsubscribe<&FloorAttributeHandler::HandleFloorChanged>(this);
  _subscribed.reset();
}

void FloorAttributeHandler::HandleFloorChanged(const engine::Ref<DiscoverableObject>& floor) {
  // The old floor is released before the new one is marked. If the same floor comes twice, it
  // loses the marker and gets it back; in the reverse order it would end up without one. An empty
  // floor only releases the old one.
  if (DiscoverableObject* last = _lastFloor.Get()) last->RemoveAttribute<EffectsTag, ReservedEffectAttribute>();
  _lastFloor = floor;
  if (DiscoverableObject* next = floor.Get()) next->AddAttribute<EffectsTag, ReservedEffectAttribute>();
}

// ---------------------------------------------------------------- FloorProgressHandler

void FloorProgressHandler::Construct(std::shared_ptr<economy::InventoryManager> inventoryManager) {
  _inventoryManager = std::move(inventoryManager);
  fundamentals::IAttributable* floor = _attributable.Get();
  if (!floor) return;
  // Progress and container are looked up here and not in OnEnable, so this has to run before
  // enabling for the subscriptions there to be made.
  _progressAttribute = floor->GetAttribute<VariablesTag, ProgressAttribute>();
  auto containerId = floor->GetAttribute<fundamentals::ParametersTag, economy::ItemsContainerAttribute>();
  if (_inventoryManager)
    _itemsContainer = _inventoryManager->GetItemContainer(containerId ? containerId->Value() : std::string());
}

void FloorProgressHandler::OnEnable() {
  // Leaving early also protects `size() - 1` below: the size is unsigned, so with no bricks it
  // would wrap round to a huge number.
  if (_bricksObjects.empty()) return;
  if (_progressAttribute) {
    _progressAttribute->OnValueChanged.Subscribe<&FloorProgressHandler::HandleProgressChanged>(this);
    _subscribedProgress = _progressAttribute;
  }
  if (economy::IItemsContainer* container = _itemsContainer.Get()) {
    container->OnReceivingRequested().Subscribe<&FloorProgressHandler::HandleReceivingRequested>(this);
    _subscribedContainer = _itemsContainer;
  }
  const float progress = engine::math::Clamp01(_progressAttribute ? _progressAttribute->Value() : 0.0f);
  // Scaled to the last index, not to the count, so the result stays in range: with 11 bricks,
  // progress 0 aims at brick 0, 0.5 at brick 5 and 1 at brick 10.
  _targetBrickIndex = engine::math::RoundToInt(progress * static_cast<float>(_bricksObjects.size() - 1));
  AimAtTarget();
  // The value already reached raises no change event, so the bricks are matched to it once here.
  ShowBricks();
}

void FloorProgressHandler::OnDisable() {
  // Both remembered sources are empty when enabling stopped for lack of bricks, so disabling then
  // has nothing to undo.
  if (_subscribedProgress)
    _subscribedProgress->OnValueChanged.Unsubscribe<&FloorProgressHandler::HandleProgressChanged>(this);
  _subscribedProgress.reset();
  if (economy::IItemsContainer* container = _subscribedContainer.Get())
    container->OnReceivingRequested().Unsubscribe<&FloorProgressHandler::HandleReceivingRequested>(this);
  _subscribedContainer.Reset();
}

// The passed value is ignored: ShowBricks reads the attribute itself, so enabling and later
// changes go through the same clamping.
void FloorProgressHandler::HandleProgressChanged(float) { ShowBricks(); }

void FloorProgressHandler::HandleReceivingRequested(const std::string&, int) {
  // One step per request, whatever its id and amount, and it stops at the last brick: with 5
  // bricks the index goes 3, 4, 4. The progress sets the index again only at the next enabling.
  _targetBrickIndex = std::min(_targetBrickIndex + 1, static_cast<int>(_bricksObjects.size()) - 1);
  AimAtTarget();
}

void FloorProgressHandler::ShowBricks() {
  const float progress = engine::math::Clamp01(_progressAttribute ? _progressAttribute->Value() : 0.0f);
  // Scaled to the count here: with 10 bricks, progress 0.4 shows indices 0 to 3, 0 shows none and
  // 1 shows all. The rest are deactivated, so falling progress takes bricks away again.
  const int shown = engine::math::RoundToInt(progress * static_cast<float>(_bricksObjects.size()));
  for (std::size_t i = 0; i < _bricksObjects.size(); ++i)
    if (engine::GameObject* brick = _bricksObjects[i].Get()) brick->SetActive(static_cast<int>(i) < shown);
}

void FloorProgressHandler::AimAtTarget() {
  economy::IItemsContainer* container = _itemsContainer.Get();
  // The range is checked before the cast to an unsigned index, where a negative value would turn
  // into a huge one.
  if (!container || _targetBrickIndex < 0 || _targetBrickIndex >= static_cast<int>(_bricksObjects.size())) return;
  engine::GameObject* brick = _bricksObjects[static_cast<std::size_t>(_targetBrickIndex)].Get();
  if (!brick) return;
  engine::Ref<engine::Transform> at(&brick->GetTransform());
  // An existing receiver attribute is updated in place, so whoever holds it sees the new point; a
  // new one is made only when the container has none.
  if (auto anchor = container->GetAttribute<fundamentals::DynamicsTag, economy::ItemReceiverTransformAttribute>())
    anchor->SetValue(at);
  else
    container->AddAttribute<fundamentals::DynamicsTag, economy::ItemReceiverTransformAttribute>(
        nullptr, std::make_shared<economy::ItemReceiverTransformAttribute>(at));
}

void FloorProgressHandler::Serialize(engine::Archive& archive) {
  AttributeHandler::Serialize(archive);
  archive.Field("_bricksObjects", _bricksObjects);
}

// ---------------------------------------------------------------- OccupiedAttributeHandler

void OccupiedAttributeHandler::Construct(engine::di::IObjectResolver& resolver) { InjectAll(_reactions, resolver); }

void OccupiedAttributeHandler::OnEnable() {
  fundamentals::IAttributable* floor = _attributable.Get();
  if (!floor) return;
  // An unoccupied floor interrupts the reactions, even ones that were never performed, so their
  // Interrupt has to cope with that.
  RunAll(_reactions, *this, floor->ContainAttribute<EffectsTag, OccupiedEffectAttribute>());
  floor->OnAttributeAdded.Subscribe<&OccupiedAttributeHandler::HandleAttributeAdded>(this);
  floor->OnAttributeRemoved.Subscribe<&OccupiedAttributeHandler::HandleAttributeRemoved>(this);
  _subscribed = _attributable;
}

// Disabling stops the listening but interrupts no reaction; the next enabling brings them in line
// with the floor.
void OccupiedAttributeHandler::OnDisable() {
  if (fundamentals::IAttributable* floor = _subscribed.Get()) {
    floor->OnAttributeAdded.Unsubscribe<&OccupiedAttributeHandler::HandleAttributeAdded>(this);
    floor->OnAttributeRemoved.Unsubscribe<&OccupiedAttributeHandler::HandleAttributeRemoved>(this);
  }
  _subscribed.Reset();
}

void OccupiedAttributeHandler::HandleAttributeAdded(const TagPtr& tag, const AttributePtr& attribute) {
  if (IsEffect<OccupiedEffectAttribute>(tag, attribute)) RunAll(_reactions, *this, true);
}

void OccupiedAttributeHandler::HandleAttributeRemoved(const TagPtr& tag, const AttributePtr& attribute) {
  if (IsEffect<OccupiedEffectAttribute>(tag, attribute)) RunAll(_reactions, *this, false);
}

engine::Ref<engine::Object> OccupiedAttributeHandler::FindObject(const std::string& key) {
  return Lookup(_objectsDictionary, key);
}

void OccupiedAttributeHandler::Serialize(engine::Archive& archive) {
  AttributeHandler::Serialize(archive);
  archive.Field("_reactions", _reactions);
  archive.Field("_objectsDictionary", _objectsDictionary);
}

// ---------------------------------------------------------------- CompletionEffectAttributeHandler

void CompletionEffectAttributeHandler::Construct(engine::di::IObjectResolver& resolver) {
  InjectAll(_completionReactions, resolver);
}

void CompletionEffectAttributeHandler::OnEnable() {
  fundamentals::IAttributable* holder = _attributable.Get();
  if (!holder) return;
  // A marker already present is not looked at, unlike in the occupied handler: a completion added
  // while this was disabled performs nothing on enabling. Removal is not listened to either, so
  // these reactions are performed but not interrupted here.
  holder->OnAttributeAdded.Subscribe<&CompletionEffectAttributeHandler::HandleAttributeAdded>(this);
  _subscribed = _attributable;
}

void CompletionEffectAttributeHandler::OnDisable() {
  if (fundamentals::IAttributable* holder = _subscribed.Get())
    holder->OnAttributeAdded.Unsubscribe<&CompletionEffectAttributeHandler::HandleAttributeAdded>(this);
  _subscribed.Reset();
}

void CompletionEffectAttributeHandler::HandleAttributeAdded(const TagPtr& tag, const AttributePtr& attribute) {
  // Each marker added runs the whole list again; there is no memory of an earlier completion.
  if (IsEffect<CompletedEffectAttribute>(tag, attribute)) RunAll(_completionReactions, *this, true);
}

engine::Ref<engine::Object> CompletionEffectAttributeHandler::FindObject(const std::string& key) {
  return Lookup(_objectsDictionary, key);
}

void CompletionEffectAttributeHandler::Serialize(engine::Archive& archive) {
  AttributeHandler::Serialize(archive);
  archive.Field("_completionReactions", _completionReactions);
  archive.Field("_objectsDictionary", _objectsDictionary);
}

}  // namespace gameplay
