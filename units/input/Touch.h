#pragma once
// The state of one finger slot, updated by every report of that finger.
#include <optional>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Trackable.h"
#include "units/input/Pointer.h"

namespace units {

class Touch : public engine::Trackable {
 public:
  // Each passes the slot itself.
  engine::Event<Touch&> Press;
  engine::Event<Touch&> Hold;
  engine::Event<Touch&> Release;

  bool Contact() const { return _contact; }
  engine::Vector2 CurrentPosition() const { return _currentPosition; }
  // Where the finger came down.
  engine::Vector2 InitPosition() const { return _initPosition; }
  // Where it was last pressed down or lifted.
  engine::Vector2 FinalPosition() const { return _finalPosition; }
  engine::Vector2 Delta() const { return _delta; }
  // CurrentPosition - InitPosition.
  engine::Vector2 AbsoluteDelta() const { return _absoluteDelta; }
  std::optional<float> Pressure() const { return _pressure; }

  // Takes one report and raises Press (contact begins), Hold (contact goes on) or
  // Release (every report without contact, in contact before or not).
  void Update(const Pointer& pointer);

 private:
  bool _contact = false;
  engine::Vector2 _currentPosition{0.0f};
  engine::Vector2 _initPosition{0.0f};
  engine::Vector2 _finalPosition{0.0f};
  engine::Vector2 _delta{0.0f};
  engine::Vector2 _absoluteDelta{0.0f};
  std::optional<float> _pressure;
};

}  // namespace units
