#pragma once
// The scene component that reacts to a finger: the base of every screen element and
// of tappable world objects (with a collider). The input manager calls its pointer
// operations; it keeps the press state, derives click and hold from time and finger
// travel, and raises one parameterless event per step. Listeners read the details of
// the last accepted call from GetInputData().
//
// Promises:
// - While not interactable every pointer operation and the per-frame step do nothing
//   (an open press stays open). An accepted operation stores its InputData first,
//   then raises its event.
// - Enter sets the entered state and exit clears it; move raises only while entered.
//   Down opens a press (press time 0) and accepts drags until the up. Up closes an
//   open press (else nothing) and raises OnPointerUp, then a click when the press
//   lasted at most _clickThresholdTime seconds and the finger's travel from
//   touch-down to release (its Touch's AbsoluteDelta; 0 without a Touch) is at most
//   _clickThresholdOffset pixels, both inclusive.
// - Per frame, while a press is open: the press time grows by the scaled frame time
//   (so that 30 frames of 1/60 s are 0.5 s and 60 are 1 s),
//   and once it reaches _holdThresholdTime the hold is raised, once per press, with
//   the stored data.
// - The state is not reset on enabling or disabling. Subclasses that override
//   OnEnable, OnDisable or Update call the Interactable's.
#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "units/input/InputData.h"

namespace units {

class Interactable : public engine::Component {
 public:
  engine::Event<> OnPointerEnter;
  engine::Event<> OnPointerMove;
  engine::Event<> OnPointerExit;
  engine::Event<> OnPointerDown;
  engine::Event<> OnPointerDrag;
  engine::Event<> OnPointerHold;
  engine::Event<> OnPointerUp;
  engine::Event<> OnPointerClick;

  bool IsInteractable() const { return _isInteractable; }
  const units::InputData& GetInputData() const { return _inputData; }

  float ClickThresholdOffset() const { return _clickThresholdOffset; }
  float ClickThresholdTime() const { return _clickThresholdTime; }
  float HoldThresholdTime() const { return _holdThresholdTime; }
  // For objects made in code; data files set the fields.
  void SetThresholds(float clickOffset, float clickTime, float holdTime) {
    _clickThresholdOffset = clickOffset;
    _clickThresholdTime = clickTime;
    _holdThresholdTime = holdTime;
  }
  bool IsPress() const { return _isPress; }
  bool IsHold() const { return _isHold; }
  bool IsMove() const { return _isMove; }
  bool IsDrag() const { return _isDrag; }
  double PressTime() const { return _pressTime; }

  // Activates or deactivates the component's scene object.
  virtual void SetActive(bool active);
  virtual void SetIsInteractable(bool interactable) { _isInteractable = interactable; }

  virtual void PointerEnter(const units::InputData& data);
  virtual void PointerMove(const units::InputData& data);
  virtual void PointerExit(const units::InputData& data);
  virtual void PointerDown(const units::InputData& data);
  virtual void PointerDrag(const units::InputData& data);
  virtual void PointerHold(const units::InputData& data);
  virtual void PointerUp(const units::InputData& data);
  virtual void PointerClick(const units::InputData& data);

  virtual void ClearOnPointerEnterEvent() { OnPointerEnter.Clear(); }
  virtual void ClearOnPointerMoveEvent() { OnPointerMove.Clear(); }
  virtual void ClearOnPointerExitEvent() { OnPointerExit.Clear(); }
  virtual void ClearOnPointerPressEvent() { OnPointerDown.Clear(); }
  virtual void ClearOnPointerDragEvent() { OnPointerDrag.Clear(); }
  virtual void ClearOnPointerHoldEvent() { OnPointerHold.Clear(); }
  virtual void ClearOnPointerReleaseEvent() { OnPointerUp.Clear(); }
  virtual void ClearOnPointerClickEvent() { OnPointerClick.Clear(); }
  // Enter, move, exit, press, release, drag, hold, click.
  virtual void ClearAllPointerEvent();

  void Serialize(engine::Archive& archive) override;

 protected:
  void Update() override;
  void OnEnable() override {}
  void OnDisable() override {}

  bool _isInteractable = true;
  float _clickThresholdOffset = 5.0f;
  float _clickThresholdTime = 0.5f;
  float _holdThresholdTime = 1.0f;
  bool _isPress = false;
  bool _isHold = false;
  bool _isMove = false;
  bool _isDrag = false;
  // Summed in double from unrounded frame times: in float, 30 frames of 1/60 s come
  // to just over 0.5 s (no click) and 60 frames to just under 1 s (a late hold).
  double _pressTime = 0.0;
  units::InputData _inputData;
};

}  // namespace units
