/*
 * Plays route steps as touches, with one finger on the joystick and another for taps. BeforeStep
 * queues the touches for the coming world step; a step that cannot go on yet notes what it waits
 * for and tries again next frame, without a time limit. The joystick finger goes down for the
 * first point and stays down until Lift, resting by returning to where it was pressed.
 */
#include "app/RouteDriver.h"

#include <cmath>
#include <memory>

#include <fmt/format.h>

#include "engine/di/LifetimeScope.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "fundamentals/services/DataManager.h"
#include "units/units/FloatingJoystick.h"
#include "units/units/PlayerController.h"
#include "units/units/Unit.h"

namespace app {
namespace {

using engine::Vector2;
using engine::Vector3;

// The centre of `object`'s screen rectangle when a press there reaches it (the front
// hit is the object or one of its children).
std::optional<Vector2> UncoveredCentre(engine::GameObject& object) {
  auto* rect = object.GetComponent<engine::ui::RectTransform>();
  if (!rect) return std::nullopt;
  Vector2 centre = rect->GetScreenRect().Center();
  std::vector<engine::ui::RaycastResult> hits = engine::ui::EventSystem::RaycastScreen(centre);
  if (hits.empty()) return std::nullopt;
  engine::GameObject* front = hits.front().gameObject.Get();
  // A hit on a child, such as the label of a button, still counts; a hit on another object means
  // that it covers the centre.
  if (!front || (front != &object && !front->GetTransform().IsChildOf(object.GetTransform()))) return std::nullopt;
  return centre;
}

// The stick that steers the player along `direction` (ground plane) under `camera`,
// at full deflection; zero when the camera gives no ground frame.
Vector2 StickToward(const engine::Transform& camera, Vector3 direction) {
  Vector3 a = units::PlayerController::StickDirection(camera, Vector2(1, 0));
  Vector3 b = units::PlayerController::StickDirection(camera, Vector2(0, 1));
  // Solves sx * a + sy * b = direction by Cramer's rule. With a = (0, -1) and b = (1, 0) in x and
  // z, det is 1 and the direction (3, 0) gives the stick (0, 3), scaled below to (0, 1).
  float det = a.x * b.z - b.x * a.z;
  if (std::fabs(det) < 1e-6f) return Vector2(0.0f);
  Vector2 stick((direction.x * b.z - b.x * direction.z) / det, (a.x * direction.z - direction.x * a.z) / det);
  float length = std::sqrt(stick.x * stick.x + stick.y * stick.y);
  return length > 0 ? stick / length : Vector2(0.0f);
}

}  // namespace

bool StickFinger::TryPress(engine::World& world) {
  if (pressed_) return true;
  engine::GameObject* object = world.FindObject("Joystick");
  auto* joystick = object ? object->GetComponent<units::FloatingJoystick>() : nullptr;
  if (!joystick) return false;
  std::optional<Vector2> centre = UncoveredCentre(*object);
  if (!centre) return false;
  float scale = 1.0f;
  if (auto* canvas = object->GetComponentInParent<engine::ui::Canvas>())
    if (engine::ui::Canvas* root = canvas->RootCanvas()) scale = root->ScaleFactor();
  press_ = *centre;
  // The canvas scale turns the radius into screen pixels: a radius of 100 at scale 1.5 makes full
  // deflection 150 pixels.
  pixelRadius_ = joystick->Radius() * scale;
  pressed_ = true;
  engine::input::InputSystem::QueueTouch(kTouchId, engine::input::TouchPhase::Began, press_);
  return true;
}

void StickFinger::Hold(Vector2 stick) {
  if (!pressed_) return;
  // Measured from the press point each time, so repeated calls do not add up.
  engine::input::InputSystem::QueueTouch(kTouchId, engine::input::TouchPhase::Moved, press_ + stick * pixelRadius_);
}

void StickFinger::Lift() {
  if (!pressed_) return;
  engine::input::InputSystem::QueueTouch(kTouchId, engine::input::TouchPhase::Ended, press_);
  pressed_ = false;
}

engine::GameObject* FindPlayer(engine::World& world) {
  if (auto* scope = engine::di::LifetimeScope::Root(); scope && scope->IsBuilt())
    if (auto registry = scope->Container()->TryResolve<fundamentals::DataManager>())
      if (auto* unit = registry->GetDataAs<units::Unit>(units::PlayerController::PlayerUnitId))
        return &unit->GetGameObject();
  // Reached when no built scope or no published player unit is found; the result may be null.
  return world.FindObject("Player");
}

RouteDriver::RouteDriver(std::vector<RouteStep> steps, double frameTime)
    : steps_(std::move(steps)), frameTime_(frameTime) {}

void RouteDriver::BeforeStep(engine::World& world) {
  // Steps that end at once (a point already reached, no rest) let the next one start in
  // the same frame.
  while (!Done()) {
    const RouteStep& step = steps_[current_];
    bool ended = step.kind == RouteStep::Kind::Point ? PlayPoint(world, step) : PlayTap(world, step);
    if (!ended) return;
    Advance();
  }
  waiting_.clear();
  stick_.Hold(Vector2(0.0f));
}

bool RouteDriver::PlayPoint(engine::World& world, const RouteStep& step) {
  if (!stick_.Pressed()) {
    waiting_ = "the joystick";
    stick_.TryPress(world);
    return false;  // the press goes first; dragging starts next frame
  }
  // Tested before the distance, so a player pushed away during a rest neither walks back nor has
  // the point recorded twice.
  if (restFrames_ >= 0) {
    stick_.Hold(Vector2(0.0f));
    return restFrames_-- == 0;
  }
  engine::GameObject* player = FindPlayer(world);
  auto* controller = player ? player->GetComponent<units::PlayerController>() : nullptr;
  engine::Camera* camera = controller ? controller->GetCamera() : nullptr;
  if (!camera) {
    waiting_ = "the player and its camera";
    stick_.Hold(Vector2(0.0f));
    return false;
  }
  waiting_.clear();
  Vector3 at = player->GetTransform().Position();
  Vector3 offset(step.x - at.x, 0.0f, step.z - at.z);
  if (std::sqrt(offset.x * offset.x + offset.z * offset.z) > kTolerance) {
    stick_.Hold(StickToward(camera->GetTransform(), offset));
    return false;
  }
  reached_.push_back(step);
  stick_.Hold(Vector2(0.0f));
  // A rest of 0 frames ends the step at once. With 2, this call returns false and leaves 1, the
  // next leaves 0 and the third ends the step, so the stick rests for two full frames.
  restFrames_ = std::llround(step.restSeconds / frameTime_);
  return restFrames_-- == 0;
}

bool RouteDriver::PlayTap(engine::World& world, const RouteStep& step) {
  // Keeps the player from walking during a tap; without a pressed joystick finger it does nothing.
  stick_.Hold(Vector2(0.0f));
  // Second half of a tap: the release comes one frame after the press, at the same point even if
  // the object has moved.
  if (tapDown_) {
    engine::input::InputSystem::QueueTouch(kTapTouchId, engine::input::TouchPhase::Ended, tapAt_);
    tapDown_ = false;
    return true;
  }
  engine::GameObject* object = world.FindObject(step.target);
  std::optional<Vector2> centre = object ? UncoveredCentre(*object) : std::nullopt;
  if (!centre) {
    waiting_ = fmt::format("\"{}\" on screen", step.target);
    return false;
  }
  waiting_.clear();
  tapAt_ = *centre;
  engine::input::InputSystem::QueueTouch(kTapTouchId, engine::input::TouchPhase::Began, tapAt_);
  tapDown_ = true;
  return false;
}

void RouteDriver::Lift() {
  stick_.Lift();
  // Ends a tap that was caught between press and release.
  if (tapDown_) engine::input::InputSystem::QueueTouch(kTapTouchId, engine::input::TouchPhase::Ended, tapAt_);
  tapDown_ = false;
}

void RouteDriver::Advance() {
  ++current_;
  // -1 means that the next point is not reached yet; PlayPoint takes 0 or more as a rest in
  // progress.
  restFrames_ = -1;
  tapDown_ = false;
}

std::string RouteDriver::Status() const {
  if (Done()) return "done";
  std::string status = fmt::format("at step {} ({})", current_ + 1, steps_[current_].Text());
  if (!waiting_.empty()) status += ", waiting for " + waiting_;
  return status;
}

}  // namespace app
