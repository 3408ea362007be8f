#pragma once
// The pooled carrier of a flying item: it holds one item model as its child and flies
// it along an arch from one end to the other, spinning it, then calls back.
//
// Promises:
// - A flight between transforms re-aims its path every frame while both ends exist;
//   once either is gone the carrier finishes the last path it had.
// - Arrival: the ends are forgotten, the spin is killed (the model keeps the
//   orientation it has then), and `onArrived` runs once.
// - A flight that ends early (the carrier disabled or destroyed in the air) kills its
//   sequence and its spin, so no tween is left on a pooled model, and runs `onAborted`
//   in place of `onArrived`.
// - Disabled, the carrier releases itself to its pool.
#include <array>
#include <functional>
#include <memory>

#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenPath.h"
#include "fundamentals/attributes/GameObjectInstance.h"

namespace economy {

class TradeItemContainer : public fundamentals::GameObjectInstance {
 public:
  using Callback = std::function<void()>;

  TradeItemContainer();

  // Makes the model a child sitting exactly on the carrier.
  void Initialize(fundamentals::GameObjectInstance& itemInstance);
  // The caller places the carrier at the start point first.
  void Trade(engine::Ref<engine::Transform> from, engine::Ref<engine::Transform> to, Callback onArrived,
             Callback onAborted = {});
  // Between fixed points: the path is never rebuilt.
  void Trade(const engine::Vector3& from, const engine::Vector3& to, Callback onArrived, Callback onAborted = {});

  // from; (from + m) / 2 + N·h / 1.5; m + N·h; (to + m) / 2 + N·h / 1.5; to, where m is
  // the middle and N the unit upward normal of the flight in its vertical plane (zero
  // for a vertical flight).
  std::array<engine::Vector3, 5> GetPath(const engine::Vector3& from, const engine::Vector3& to) const;

  bool IsFlying() const { return _flying; }
  const std::shared_ptr<engine::TweenPath>& Path() const { return _path; }
  const engine::Ref<fundamentals::GameObjectInstance>& CarriedInstance() const { return _itemInstance; }

  void Serialize(engine::Archive& archive) override;

  float _moveSpeed = 0.5f;      // flight duration, seconds
  float _rotationSpeed = 0.5f;  // seconds per full turn of the spin
  float _height = 1.0f;
  engine::Curve _ease;

 protected:
  void Update() override;
  void OnDisable() override;

 private:
  void Fly(Callback onArrived, Callback onAborted);
  void Arrive();

  engine::Ref<fundamentals::GameObjectInstance> _itemInstance;
  std::shared_ptr<engine::TweenPath> _path;
  engine::Ref<engine::Transform> _fromTarget;
  engine::Ref<engine::Transform> _toTarget;
  engine::Tween _spin;
  engine::Sequence _sequence;
  Callback _onArrived;
  Callback _onAborted;
  bool _flying = false;
};

}  // namespace economy
