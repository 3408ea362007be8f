/*
 * Sorts each report by the contact before and after it, fills the slot's fields and raises one
 * event last, so listeners read the finished state.
 */
#include "units/input/Touch.h"

namespace units {

void Touch::Update(const Pointer& pointer) {
  engine::Event<Touch&>* event;
  if (!_contact && pointer.Contact) {
    _contact = true;
    _currentPosition = _initPosition = _finalPosition = pointer.Position;
    _absoluteDelta = engine::Vector2(0.0f);
    event = &Press;
  } else if (pointer.Contact) {
    _currentPosition = pointer.Position;
    _absoluteDelta = _currentPosition - _initPosition;
    event = &Hold;
  } else {
    _contact = false;
    _currentPosition = _finalPosition = pointer.Position;
    // _initPosition is kept: down at (10, 10) and up at (13, 14) gives (3, 4).
    _absoluteDelta = _currentPosition - _initPosition;
    event = &Release;
  }
  _delta = pointer.Delta;
  _pressure = pointer.Pressure;
  event->Raise(*this);
}

}  // namespace units
