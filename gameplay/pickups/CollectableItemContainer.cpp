/*
 * Takes a pickup through one use. Initialize seats the model and stores the reward, a Drop
 * overload throws it, EndDrop settles it, and an accepted touch leads through StartFollowing and
 * FollowTarget to ReceiveReward and Release. _requestId stands for the open reservation: either
 * ReceiveReward or Forget takes it out, so it is completed or cancelled once. Code that runs later
 * or after outside handlers reaches the pickup through a Ref and checks it first.
 */
#include "gameplay/pickups/CollectableItemContainer.h"

#include <exception>
#include <utility>
#include <vector>

#include "economy/containers/ContainerAttributes.h"
#include "engine/async/Wait.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Collision.h"
#include "engine/scene/GameObject.h"
#include "engine/serialization/Archive.h"
#include "engine/tween/TweenPath.h"
#include "fundamentals/attributes/ReferenceAttributes.h"
#include "fundamentals/attributes/Tags.h"

namespace gameplay {

using engine::Ref;
using engine::Task;
using engine::Transform;
using engine::Vector3;

namespace {

constexpr float kLandingLift = 0.2f;
// Compared with a squared length, so no root is needed: 0.7 units away gives 0.49 and counts as
// reached, 0.8 gives 0.64 and does not.
constexpr float kReachedSqrDistance = 0.5f;
constexpr int kPathResolution = 10;

Vector3 RandomFlatDirection() {
  const engine::Vector2 p = engine::Random::InsideUnitCircle();
  return engine::math::Normalize(Vector3(p.x, 0, p.y));
}

// A transform whose destruction has been requested counts as gone, even while a pointer to it can
// still be had.
bool Usable(const Transform* transform) { return transform && !transform->IsDestroyRequested(); }

}  // namespace

void CollectableItemContainer::Construct(std::shared_ptr<economy::ItemsManager> itemsManager) {
  _itemsManager = std::move(itemsManager);
}

void CollectableItemContainer::Initialize(economy::ItemInstance& targetItem, economy::ItemReward reward) {
  _itemInstance = Ref<economy::ItemInstance>(&targetItem);
  _reward = std::move(reward);
  _released = false;
  Transform& model = targetItem.GetTransform();
  Transform* seat = _itemContainer ? _itemContainer.Get() : &GetTransform();
  // The parent comes first, because the local position and rotation reset below are relative to
  // it.
  model.SetParent(seat, true);
  model.SetLocalPosition(engine::math::Zero);
  model.SetLocalRotation(engine::math::Identity);
}

std::array<Vector3, 5> CollectableItemContainer::GetPath(const Vector3& from, const Vector3& to) const {
  const Vector3 d = to - from;
  // (d without its height, turned a quarter about up) × d.
  const Vector3 normal = engine::math::Normalize(Vector3(-d.x * d.y, d.x * d.x + d.z * d.z, -d.y * d.z));
  const Vector3 middle = (from + to) / 2.0f;
  // The normal's height part is never negative, so a positive _height bows the arc upwards. From
  // (0, 0, 0) to (4, 0, 0) with _height 1.5 the normal is (0, 1, 0) and the points are (0, 0, 0),
  // (1, 1, 0), (2, 1.5, 0), (3, 1, 0) and (4, 0, 0).
  const Vector3 lift = normal * _height;
  return {from, (from + middle) / 2.0f + lift / 1.5f, middle + lift, (to + middle) / 2.0f + lift / 1.5f, to};
}

void CollectableItemContainer::Drop(const Vector3& targetPosition) {
  const Vector3 direction = RandomFlatDirection();
  const float spread = engine::Random::Range(_distance.x, _distance.y);
  const Vector3 landing = targetPosition + direction * spread + engine::math::Up * kLandingLift;

  // Set before the flight starts: while it holds, a touch just records the receiver, and a
  // collision may end the drop.
  _isDropping = true;
  SetModelCollider(true);
  _lastTween.Kill(false);  // a pickup thrown again drops its earlier flight

  const auto points = GetPath(GetTransform().Position(), landing);
  auto path = std::make_shared<engine::TweenPath>(std::vector<Vector3>(points.begin(), points.end()), kPathResolution);
  engine::Tween flight = _rigidbody ? engine::tween::MovePath(_rigidbody, path, _fallTime)
                                    : engine::tween::MovePath(Ref<Transform>(&GetTransform()), path, _fallTime);
  flight.SetEase(engine::Ease::Linear);
  engine::Sequence sequence = engine::tween::NewSequence();
  sequence.Append(flight);
  Ref<CollectableItemContainer> self(this);
  sequence.AppendCallback([self] {
    if (CollectableItemContainer* pickup = self.Get()) pickup->EndDrop();
  });
  _lastTween = sequence;
}

void CollectableItemContainer::Drop() {
  // This offset and the one added by the other overload are independent: with _distance (1, 2) the
  // landing point can be anywhere from 0 to 4 units away across the ground.
  const Vector3 direction = RandomFlatDirection();
  const float distance = engine::Random::Range(_distance.x, _distance.y);
  Drop(GetTransform().Position() + direction * distance);
}

void CollectableItemContainer::EndDrop() {
  // Both the end of the flight and a collision lead here; whichever comes first settles the drop
  // and the other finds the flag down.
  if (!_isDropping) return;
  _isDropping = false;
  if (engine::Collider* collider = _collider.Get()) collider->SetEnabled(true);
  if (engine::Rigidbody* body = _rigidbody.Get()) {
    body->SetIsKinematic(false);
    body->SetVelocity(engine::math::Zero);
    body->SetAngularVelocity(engine::math::Zero);
    body->AddForce(engine::math::Down * _fallForce);
  }
  // Following can hand over the reward and release the pickup within this call when the receiver
  // is close, so the pickup is checked again before the event. OnDropped then comes after
  // OnCollected.
  Ref<CollectableItemContainer> self(this);
  if (_itemReceiver) StartFollowing();
  if (self) OnDropped.Raise();
}

void CollectableItemContainer::OnCollisionEnter(const engine::Collision& collision) {
  if (!_isDropping || !_collisionMask.Contains(collision.layer)) return;
  // The flight is stopped before the body is handed to physics, otherwise the path would go on
  // moving it.
  _lastTween.Kill(false);
  EndDrop();
}

void CollectableItemContainer::OnTriggerEnter(engine::Collider& other) {
  if (_itemReceiver) return;
  engine::GameObject& object = other.GetGameObject();
  if (!_interractionMask.Contains(object.Layer())) return;
  auto* receiver = object.GetComponent<economy::IItemReceiver>();
  if (!receiver) return;

  const std::string requestId = receiver->RequestReceiving(_reward.ItemDataId(), _reward.Amount());
  if (requestId.empty()) return;
  auto anchor = receiver->GetAttribute<fundamentals::DynamicsTag, economy::ItemReceiverTransformAttribute>();
  if (!anchor || !Usable(anchor->Value().Get())) {
    // Nowhere to fly to: as good as refused.
    receiver->CancelReceiving(requestId);
    return;
  }
  // Stored once the receiver has accepted and has a usable anchor. From here on Forget gives the
  // reservation back unless ReceiveReward has completed it.
  _requestId = requestId;
  _itemReceiver = Ref<economy::IItemReceiver>(receiver);
  _itemReceiverTransform = anchor->Value();
  if (!_isDropping) StartFollowing();
}

void CollectableItemContainer::StartFollowing() {
  Ref<CollectableItemContainer> self(this);
  StartRoutine(FollowTarget([self] {
    CollectableItemContainer* pickup = self.Get();
    if (!pickup) return;
    // This runs the receiver's code and the OnCollected handlers, which may destroy the pickup,
    // hence the second look at self before releasing.
    pickup->ReceiveReward();
    if (self) pickup->Release();
  }));
}

Task<void> CollectableItemContainer::FollowTarget(std::function<void()> targetReachedCallback) {
  Ref<CollectableItemContainer> self(this);
  _acceleration = 1;
  SetModelCollider(false);
  // Taken once, before the loop: OnEnable installs a new source, so a token read anew after
  // re-enabling would not be cancelled and this old follow would run on into the next use.
  const engine::CancellationToken token = _cancellationSource.Token();
  while (true) {
    // Disabled meanwhile: that released the pickup (so it has no receiver now), and
    // the pickup may already be in its next use.
    if (token.IsCancellationRequested()) co_return;
    Transform* target = _itemReceiverTransform.Get();
    if (!Usable(target) || !_itemReceiver) {
      // The receiver or its anchor went away: give the reservation back and leave.
      Release();
      co_return;
    }
    const Vector3 position = GetTransform().Position();
    if (engine::math::SqrMagnitude(target->Position() - position) <= kReachedSqrDistance) break;
    const float dt = engine::Time::DeltaTime();
    // With _followSpeed 1 and _followAcceleration 2 the factor grows from 1 to 2 in half a second,
    // and the speed with it from 1 to 2 units per second. MoveTowards keeps a long step from
    // overshooting the anchor.
    _acceleration += dt * _followAcceleration;
    GetTransform().SetPosition(engine::math::MoveTowards(position, target->Position(), _followSpeed * _acceleration * dt));
    co_await engine::NextFrame();
    // The pickup may have been destroyed while the routine was suspended, so no member may be
    // touched before this check.
    if (!self) co_return;
  }
  if (targetReachedCallback) targetReachedCallback();
}

void CollectableItemContainer::ReceiveReward() {
  economy::IItemReceiver* receiver = _itemReceiver.Get();
  if (!receiver) return;
  Ref<fundamentals::IData> data = _itemsManager ? _itemsManager->GetItemData(_reward.ItemDataId()) : nullptr;
  auto stack = std::make_shared<economy::Item>(data.Get(), _reward.Amount());
  // The id is cleared before the receiver is called, so a Release during or after the completion
  // finds no request to cancel.
  const std::string requestId = std::exchange(_requestId, std::string());
  receiver->CompleteReceiving(requestId, std::move(stack));
  OnCollected.Raise();
}

Task<void> CollectableItemContainer::DestroyDelayed() {
  Ref<CollectableItemContainer> self(this);
  try {
    // Seconds become whole milliseconds with the rest cut off: 1.5 gives 1500. Disabling the
    // pickup cancels the wait, and the routine then ends without shrinking anything.
    co_await engine::Milliseconds(static_cast<int>(_disableTime * 1000.0f), _cancellationSource.Token());
  } catch (const engine::OperationCanceledError&) {
    co_return;
  }
  if (!self) co_return;
  Ref<Transform> transform(&GetTransform());
  engine::Sequence shrink = engine::tween::NewSequence();
  shrink.Append(engine::tween::ScaleTo(transform, 0.0f, 0.25f).SetEase(engine::Ease::InQuart));
  shrink.AppendCallback([self, transform] {
    // The object is pooled, so its scale goes back to one before the release; otherwise its next
    // use would start at size zero.
    if (Transform* live = transform.Get()) live->SetLocalScale(engine::math::One);
    if (CollectableItemContainer* pickup = self.Get()) pickup->Release();
  });
  _lastTween = shrink;
}

void CollectableItemContainer::Release() {
  if (_released) return;
  // Raised before anything else, because the base release deactivates the object and that leads
  // back here. The base call stands last so that the pickup is already reset when it returns to
  // the pool.
  _released = true;
  _isDropping = false;
  Forget();
  if (engine::Rigidbody* body = _rigidbody.Get()) body->SetIsKinematic(true);
  if (engine::Collider* collider = _collider.Get()) collider->SetEnabled(false);
  SetModelCollider(false);
  _lastTween.Kill(false);
  ItemInstance::Release();
}

void CollectableItemContainer::Forget() {
  economy::IItemReceiver* receiver = _itemReceiver.Get();
  // The request and the receiver are taken out of the members before the cancel call, so code run
  // by the receiver sees a pickup that holds no reservation.
  const std::string requestId = std::exchange(_requestId, std::string());
  _itemReceiver.Reset();
  _itemReceiverTransform.Reset();
  if (receiver && !requestId.empty()) receiver->CancelReceiving(requestId);
}

void CollectableItemContainer::SetModelCollider(bool enabled) {
  economy::ItemInstance* model = _itemInstance.Get();
  if (!model) return;
  auto attribute = model->GetAttribute<fundamentals::ComponentsTag, fundamentals::ColliderAttribute>();
  if (!attribute) return;
  if (engine::Component* collider = attribute->Value().Get()) collider->SetEnabled(enabled);
}

void CollectableItemContainer::OnEnable() {
  // A cancelled source stays cancelled, so each enabling needs a new one for the routines of that
  // use.
  _cancellationSource = engine::CancellationTokenSource();
  _released = false;
}

void CollectableItemContainer::OnDisable() {
  ItemInstance::OnDisable();
  // Stops a FollowTarget or DestroyDelayed that is still waiting, so it does not act on the
  // pickup's next use.
  _cancellationSource.Cancel();
}

void CollectableItemContainer::SerializeMembers(engine::Archive& archive) {
  ItemInstance::SerializeMembers(archive);
  archive.Field("_rigidbody", _rigidbody);
  archive.Field("_collider", _collider);
  archive.Field("_interractionMask", _interractionMask);
  archive.Field("_collisionMask", _collisionMask);
  archive.Field("_itemContainer", _itemContainer);
  archive.Field("_disableTime", _disableTime);
  archive.Field("_height", _height);
  archive.Field("_distance", _distance);
  archive.Field("_fallTime", _fallTime);
  archive.Field("_fallForce", _fallForce);
  archive.Field("_followSpeed", _followSpeed);
  archive.Field("_followAcceleration", _followAcceleration);
}

}  // namespace gameplay
