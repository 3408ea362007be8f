#pragma once
// Plays a route (Route.h) in a headless run with real touches through the input
// queue, as a player would.
//
// - Point steps: once the joystick is there and nothing covers it, one finger (touch 1)
//   presses its centre and stays down for the rest of the run. Each frame it drags
//   the stick, at full deflection, toward the point: the direction from the player to
//   the point, turned into the stick's frame the way the player's controller reads it
//   under the current camera. Within kTolerance of the point (on the ground plane) the
//   stick rests at the centre for the step's seconds; then the next step.
// - Tap steps: once an object of that name is active and its centre is not covered
//   by another screen object, a second finger (touch 2) presses that centre and lifts
//   on the next frame. The stick rests meanwhile.
// - After the last step the stick rests to the end of the run. A step whose target
//   never shows up holds the route there; Status() tells which.
// BeforeStep is called before every World::Step; touches queued there are applied in
// that step's input phase.
#include <cstddef>
#include <string>
#include <vector>

#include "app/Route.h"
#include "engine/core/Math.h"
#include "engine/runtime/World.h"

namespace app {

// The finger on the joystick.
class StickFinger {
 public:
  static constexpr int kTouchId = 1;
  // Presses the joystick's centre when it is there and uncovered; whether it is down.
  bool TryPress(engine::World& world);
  bool Pressed() const { return pressed_; }
  // Drags to `stick` (-1..1 each, in stick radii) from the press point.
  void Hold(engine::Vector2 stick);
  void Lift();

 private:
  bool pressed_ = false;
  engine::Vector2 press_{0.0f};
  float pixelRadius_ = 0.0f;
};

class RouteDriver {
 public:
  // Ground distance from a point at which the player counts as there.
  static constexpr float kTolerance = 0.25f;
  static constexpr int kTapTouchId = 2;

  RouteDriver(std::vector<RouteStep> steps, double frameTime);

  void BeforeStep(engine::World& world);
  // Lifts the fingers, for a route that stops before its end.
  void Lift();

  const std::vector<RouteStep>& Steps() const { return steps_; }
  std::size_t StepsDone() const { return current_; }
  bool Done() const { return current_ >= steps_.size(); }
  // The point steps reached, in order.
  const std::vector<RouteStep>& PointsReached() const { return reached_; }
  // What the route waits for, or that it is done.
  std::string Status() const;

 private:
  // Plays the current step; true when it ended this frame and the next may start.
  bool PlayPoint(engine::World& world, const RouteStep& step);
  bool PlayTap(engine::World& world, const RouteStep& step);
  void Advance();

  std::vector<RouteStep> steps_;
  double frameTime_;
  std::size_t current_ = 0;
  std::vector<RouteStep> reached_;
  StickFinger stick_;
  long long restFrames_ = -1;  // counting down after the point was reached
  bool tapDown_ = false;
  engine::Vector2 tapAt_{0.0f};
  std::string waiting_;
};

// The player object: the shared registry's "PlayerUnit", else the object "Player".
engine::GameObject* FindPlayer(engine::World& world);

}  // namespace app
