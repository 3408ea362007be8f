/*
 * Flies a carrier and its model along a five-point arch with tweens and reports the outcome
 * through callbacks. Both Trade overloads build a path and hand over to Fly, which starts the move
 * and the spin; Update edits that same path object while both targets exist. A flight ends in
 * Arrive or in OnDisable, and `_flying` decides which of them acts, so one flight does not run
 * both callbacks. Initialize has to come before Trade if a model is to spin.
 */
#include "economy/flight/TradeItemContainer.h"

#include <utility>
#include <vector>

namespace economy {

using engine::Ref;
using engine::Transform;
using engine::Vector3;

namespace {
constexpr int kSubdivisions = 4;  // the path's points less one
}

TradeItemContainer::TradeItemContainer()
    : _ease(engine::Curve::Linear(0, 0, 1, 1)),
      _path(std::make_shared<engine::TweenPath>(std::vector<Vector3>{engine::math::Zero, engine::math::Zero},
                                                kSubdivisions)) {}

void TradeItemContainer::Initialize(fundamentals::GameObjectInstance& itemInstance) {
  _itemInstance = Ref<fundamentals::GameObjectInstance>(&itemInstance);
  Transform& model = itemInstance.GetTransform();
  model.SetParent(&GetTransform(), true);
  model.SetLocalPosition(engine::math::Zero);
  model.SetLocalRotation(engine::math::Identity);
}

// From (0,0,0) to (4,0,0) with `_height` 1 the normal is (0,1,0), which gives (0,0,0), (1,0.67,0),
// (2,1,0), (3,0.67,0), (4,0,0).
std::array<Vector3, 5> TradeItemContainer::GetPath(const Vector3& from, const Vector3& to) const {
  const Vector3 d = to - from;
  // side × d, with side = d turned a quarter about the up axis without its vertical part.
  const Vector3 normal = engine::math::Normalize(Vector3(-d.x * d.y, d.x * d.x + d.z * d.z, -d.y * d.z));
  const Vector3 middle = (from + to) / 2.0f;
  const Vector3 lift = normal * _height;
  return {from, (from + middle) / 2.0f + lift / 1.5f, middle + lift, (to + middle) / 2.0f + lift / 1.5f, to};
}

void TradeItemContainer::Trade(Ref<Transform> from, Ref<Transform> to, Callback onArrived, Callback onAborted) {
  // A missing start falls back to the carrier's own position and a missing end to the start, which
  // gives a path without length.
  const Vector3 start = from ? from->Position() : GetTransform().Position();
  const Vector3 end = to ? to->Position() : start;
  _fromTarget = std::move(from);
  _toTarget = std::move(to);
  auto points = GetPath(start, end);
  _path = std::make_shared<engine::TweenPath>(std::vector<Vector3>(points.begin(), points.end()), kSubdivisions);
  Fly(std::move(onArrived), std::move(onAborted));
}

void TradeItemContainer::Trade(const Vector3& from, const Vector3& to, Callback onArrived, Callback onAborted) {
  // Targets left from an earlier flight would let Update overwrite the fixed points.
  _fromTarget.Reset();
  _toTarget.Reset();
  auto points = GetPath(from, to);
  _path = std::make_shared<engine::TweenPath>(std::vector<Vector3>(points.begin(), points.end()), kSubdivisions);
  Fly(std::move(onArrived), std::move(onAborted));
}

void TradeItemContainer::Fly(Callback onArrived, Callback onAborted) {
  // A carrier sent again while in the air drops its earlier flight first.
  _sequence.Kill(false);
  _spin.Kill(false);
  _onArrived = std::move(onArrived);
  _onAborted = std::move(onAborted);
  _flying = true;

  Ref<Transform> model;
  if (auto* instance = _itemInstance.Get()) model = Ref<Transform>(&instance->GetTransform());
  if (model) {
    _spin = engine::tween::RotateBy(model, Vector3(0, 360, 0), _rotationSpeed);
    // The spin loops without end, so it stays outside the sequence, whose closing callback has to
    // be reached, and must be killed explicitly.
    _spin.SetLoops(-1, engine::LoopType::Restart).SetEase(engine::Ease::Linear);
  }
  _sequence = engine::tween::NewSequence();
  _sequence.Append(engine::tween::MovePath(Ref<Transform>(&GetTransform()), _path, _moveSpeed));
  if (model) _sequence.Join(engine::tween::RotateTo(model, Vector3(45, 0, 0), 0.1f));
  Ref<TradeItemContainer> self(this);
  _sequence.AppendCallback([self] {
    if (TradeItemContainer* carrier = self.Get()) carrier->Arrive();
  });
  _sequence.SetEase(_ease);
}

void TradeItemContainer::Arrive() {
  if (!_flying) return;
  _flying = false;
  _fromTarget.Reset();
  _toTarget.Reset();
  _spin.Kill(false);
  // Moved out and called last: the callback may disable the carrier or send it off again, and must
  // find this flight already closed.
  Callback arrived = std::move(_onArrived);
  _onArrived = nullptr;
  _onAborted = nullptr;
  if (arrived) arrived();
}

void TradeItemContainer::Update() {
  Transform* from = _fromTarget.Get();
  Transform* to = _toTarget.Get();
  if (!from || !to) return;
  auto points = GetPath(from->Position(), to->Position());
  // The running tween was given this same object, so new points bend the flight without restarting
  // it.
  _path->SetWaypoints(std::vector<Vector3>(points.begin(), points.end()));
}

void TradeItemContainer::OnDisable() {
  if (_flying) {
    _flying = false;
    _sequence.Kill(false);
    _spin.Kill(false);
    _fromTarget.Reset();
    _toTarget.Reset();
    // The abort callback runs before Release, while the carrier has not yet gone back to its pool.
    Callback aborted = std::move(_onAborted);
    _onArrived = nullptr;
    _onAborted = nullptr;
    if (aborted) aborted();
  }
  Release();
}

void TradeItemContainer::Serialize(engine::Archive& archive) {
  GameObjectInstance::Serialize(archive);
  archive.Field("_moveSpeed", _moveSpeed);
  archive.Field("_rotationSpeed", _rotationSpeed);
  archive.Field("_height", _height);
  archive.Field("_ease", _ease);
}

}  // namespace economy
