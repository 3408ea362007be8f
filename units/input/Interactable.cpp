#include "units/input/Interactable.h"

#include <glm/geometric.hpp>

#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/serialization/Archive.h"

namespace units {
namespace {
// A press time this close to a threshold counts as at it: the thresholds are floats
// (0.3f is not 0.3), the press time a sum of frame times.
constexpr double kThresholdTolerance = 1e-6;
}  // namespace

void Interactable::SetActive(bool active) { GetGameObject().SetActive(active); }

void Interactable::PointerEnter(const units::InputData& data) {
  if (!_isInteractable) return;
  _isMove = true;
  _inputData = data;
  OnPointerEnter.Raise();
}

void Interactable::PointerMove(const units::InputData& data) {
  if (!_isInteractable || !_isMove) return;
  _inputData = data;
  OnPointerMove.Raise();
}

void Interactable::PointerExit(const units::InputData& data) {
  if (!_isInteractable) return;
  _isMove = false;
  _inputData = data;
  OnPointerExit.Raise();
}

void Interactable::PointerDown(const units::InputData& data) {
  if (!_isInteractable) return;
  _pressTime = 0.0;
  _isPress = true;
  _isDrag = true;
  _inputData = data;
  OnPointerDown.Raise();
}

void Interactable::PointerDrag(const units::InputData& data) {
  if (!_isInteractable || !_isDrag) return;
  _inputData = data;
  OnPointerDrag.Raise();
}

void Interactable::PointerHold(const units::InputData& data) {
  if (!_isInteractable) return;
  _isHold = true;
  _inputData = data;
  OnPointerHold.Raise();
}

void Interactable::PointerUp(const units::InputData& data) {
  if (!_isInteractable || !_isPress) return;
  double pressTime = _pressTime;
  _isPress = false;
  _isHold = false;
  _isDrag = false;
  _pressTime = 0.0;
  _inputData = data;
  OnPointerUp.Raise();
  float travel = data.Touch ? glm::length(data.Touch->AbsoluteDelta()) : 0.0f;
  if (pressTime <= _clickThresholdTime + kThresholdTolerance && travel <= _clickThresholdOffset) PointerClick(data);
}

void Interactable::PointerClick(const units::InputData& data) {
  if (!_isInteractable) return;
  _inputData = data;
  OnPointerClick.Raise();
}

void Interactable::ClearAllPointerEvent() {
  ClearOnPointerEnterEvent();
  ClearOnPointerMoveEvent();
  ClearOnPointerExitEvent();
  ClearOnPointerPressEvent();
  ClearOnPointerReleaseEvent();
  ClearOnPointerDragEvent();
  ClearOnPointerHoldEvent();
  ClearOnPointerClickEvent();
}

void Interactable::Update() {
  if (!_isInteractable || !_isPress) return;
  _pressTime += engine::Time::DeltaTimeAsDouble();
  // Only an open press can become a hold: with no press the time stays 0, and a
  // threshold of 0 would otherwise raise holds on an idle object.
  if (!_isHold && _pressTime + kThresholdTolerance >= _holdThresholdTime) PointerHold(_inputData);
}

void Interactable::Serialize(engine::Archive& archive) {
  engine::Component::Serialize(archive);
  archive.Field("_isInteractable", _isInteractable);
  archive.Field("_clickThresholdOffset", _clickThresholdOffset);
  archive.Field("_clickThresholdTime", _clickThresholdTime);
  archive.Field("_holdThresholdTime", _holdThresholdTime);
}

}  // namespace units
