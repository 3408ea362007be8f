#pragma once
// A pickup: a pooled object that carries one item reward. It is thrown on an arc to a
// landing point, lies there until a receiver on `_interractionMask` touches it, then
// flies to the receiver's ItemReceiverTransformAttribute anchor with growing speed,
// hands the reward over through the receiving request and goes back to its pool.
//
// Promises:
// - Drop(target) lands `_distance` away from target in a random flat direction, 0.2
//   above it, along GetPath in world space over `_fallTime`; Drop() picks its own
//   target that way first, so it scatters twice. The dropping body is kinematic: only
//   a non-kinematic body on `_collisionMask` ends a drop early (the engine reports no
//   other collisions of it).
// - A touch asks the receiver once. Refused, the pickup stays and a later touch asks
//   again; a receiver without an ItemReceiverTransformAttribute anchor counts as a
//   refusal (its request is cancelled). Accepted in the air, the pickup follows when
//   the drop ends, without asking again. Further touches are ignored.
// - The follow starts in the frame it is asked for: a receiver within about 0.71
//   units gets the reward at once. It moves the pickup by `_followSpeed` times a
//   factor growing by `_followAcceleration` per second.
// - An anchor or receiver destroyed during the follow cancels the request and
//   releases the pickup; so does any release after acceptance, so no reservation is
//   left behind.
// - Release resets the pickup (no receiver, no request, kinematic, both colliders
//   off, tween killed) and raises OnReleased once per use, however often it is
//   called (the pool's deactivation calls it again). Disabling releases it.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "economy/containers/IItemsContainer.h"
#include "economy/flight/ItemInstance.h"
#include "economy/items/ItemsManager.h"
#include "economy/rewards/Rewards.h"
#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/Tween.h"

namespace gameplay {

class CollectableItemContainer : public economy::ItemInstance {
 public:
  engine::Event<> OnCollected;
  engine::Event<> OnDropped;

  void Construct(std::shared_ptr<economy::ItemsManager> itemsManager);

  // Seats the model under `_itemContainer` (world scale kept, local placement reset).
  void Initialize(economy::ItemInstance& targetItem, economy::ItemReward reward);
  // The spawner places the pickup at the start point first.
  void Drop(const engine::Vector3& targetPosition);
  void Drop();
  // from; (from + m) / 2 + n·h / 1.5; m + n·h; (to + m) / 2 + n·h / 1.5; to, with m the
  // middle and n the unit normal of the flight in its vertical plane (zero when the
  // flight is vertical, so the path is straight).
  std::array<engine::Vector3, 5> GetPath(const engine::Vector3& from, const engine::Vector3& to) const;
  // The flight to the accepted receiver's anchor; ends without calling back when the
  // pickup is disabled meanwhile.
  engine::Task<void> FollowTarget(std::function<void()> targetReachedCallback);
  // Completes the request with a new stack of the reward, then raises OnCollected.
  void ReceiveReward();
  // After `_disableTime`, shrinks the pickup away and releases it.
  engine::Task<void> DestroyDelayed();
  void Release() override;

  economy::ItemInstance* GetItemInstance() const { return _itemInstance.Get(); }
  const economy::ItemReward& Reward() const { return _reward; }
  bool IsDropping() const { return _isDropping; }
  const std::string& RequestId() const { return _requestId; }
  economy::IItemReceiver* Receiver() const { return _itemReceiver.Get(); }

  engine::Ref<engine::Rigidbody> _rigidbody;
  engine::Ref<engine::Collider> _collider;
  engine::LayerMask _interractionMask;
  engine::LayerMask _collisionMask;
  engine::Ref<engine::Transform> _itemContainer;
  float _disableTime = 0;
  float _height = 1;
  engine::Vector2 _distance{0, 0};
  float _fallTime = 0.5f;
  float _fallForce = 0;
  float _followSpeed = 1;
  float _followAcceleration = 2;

 protected:
  void SerializeMembers(engine::Archive& archive) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  void EndDrop();
  void StartFollowing();
  void SetModelCollider(bool enabled);
  void Forget();

  std::shared_ptr<economy::ItemsManager> _itemsManager;
  engine::CancellationTokenSource _cancellationSource;
  engine::Ref<economy::IItemReceiver> _itemReceiver;
  engine::Ref<engine::Transform> _itemReceiverTransform;
  engine::Ref<economy::ItemInstance> _itemInstance;
  economy::ItemReward _reward;
  engine::Tween _lastTween;
  float _acceleration = 1;
  std::string _requestId;
  bool _isDropping = false;
  bool _released = false;
};

}  // namespace gameplay
