/*
 * Turns each finger report into touch state and calls on scene objects. Subscriptions made in
 * Initialize lead the reports into UpdateTouch, which updates the finger's Touch, refreshes the
 * object under it through PointerMove and then picks the down, drag or up step. The maps share the
 * finger id, 0 to 9, as their key, so one finger's entries do not affect another's. PointerMove
 * must run before PointerDown, since the press takes its target from the entry the move has just
 * written.
 */
#include "units/input/InputManager.h"

#include <optional>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/EventSystem.h"

namespace units {
namespace {

std::optional<engine::RaycastHit> CastThrough(const engine::Camera& camera, const engine::Vector2& screenPoint) {
  engine::Ray ray = camera.ScreenPointToRay(engine::Vector3(screenPoint, 0.0f));
  return engine::Physics::Raycast(ray.origin, ray.direction);
}

}  // namespace

void InputManager::Construct(std::shared_ptr<fundamentals::DataManager> dataManager) {
  // The registry gets a handler that replaces _camera. While _camera is empty, FindInteractable
  // casts from Camera::Main() alone.
  auto handler = fundamentals::DataManager::Handler::Bind<&InputManager::OnCameraChangeHandler>(this);
  _camera = dataManager->GetData<engine::Camera>(CameraId, handler).As<engine::Camera>();
}

void InputManager::OnCameraChangeHandler(const fundamentals::DataManager::Value& value) {
  _camera = value.As<engine::Camera>();
}

void InputManager::Initialize() {
  auto& basic = _inputActions.Basic();
  // Each lambda copies i, so it keeps its own finger id after the loop has moved on. All are
  // subscribed before the first action is enabled, so none goes live without a listener.
  for (int i = 0; i < TouchControls::kTouchCount; ++i)
    basic.Touch(i).OnPerformed.Subscribe(
        [this, i](const engine::input::CallbackContext& context) { UpdateTouch(context.ReadValue<Pointer>(), i); });
  for (int i = 0; i < TouchControls::kTouchCount; ++i) basic.Touch(i).Enable();
  for (int id = 0; id < TouchControls::kTouchCount; ++id) {
    _touches[id] = std::make_shared<Touch>();
    _isPointerDown[id] = false;
  }
}

void InputManager::UpdateTouch(const Pointer& pointer, int inputId) {
  std::shared_ptr<Touch> touch = GetTouch(inputId);
  // An id without a slot, such as 10, or any id before Initialize, stops here, before the [] below
  // could add an entry for it.
  if (!touch) return;
  // Read before the calls below, because PointerDown and PointerUp change the flag. Contacts of
  // false, true, true, false give move only, move and down, move and drag, move and up.
  bool wasDown = _isPointerDown[inputId];
  touch->Update(pointer);
  PointerMove(pointer, inputId);
  if (!wasDown && pointer.Contact)
    PointerDown(pointer, inputId);
  else if (wasDown && pointer.Contact)
    PointerDrag(pointer, inputId);
  else if (wasDown && !pointer.Contact)
    PointerUp(pointer, inputId);
}

Interactable* InputManager::FindInteractable(const engine::Vector2& screenPoint) const {
  // Only the front-most element is asked. If neither it nor a parent has an Interactable, the
  // search goes on into the world.
  if (engine::ui::EventSystem::Current()) {
    const std::vector<engine::ui::RaycastResult>& results = engine::ui::EventSystem::RaycastScreenCached(screenPoint);
    if (!results.empty())
      if (engine::GameObject* hit = results.front().gameObject.Get())
        if (auto* found = hit->GetComponentInParent<Interactable>()) return found;
  }
  std::optional<engine::RaycastHit> hit;
  if (const engine::Camera* camera = _camera.Get()) hit = CastThrough(*camera, screenPoint);
  // Runs when the first camera is gone or its ray hit nothing. A collider without an Interactable
  // still counts as a hit, so it ends the search with null.
  if (!hit)
    if (const engine::Camera* main = engine::Camera::Main()) hit = CastThrough(*main, screenPoint);
  if (hit)
    if (engine::Collider* collider = hit->collider.Get()) return collider->GetGameObject().GetComponent<Interactable>();
  return nullptr;
}

void InputManager::PointerMove(const Pointer& pointer, int inputId) {
  engine::Ref<Interactable> candidate(FindInteractable(pointer.Position));
  std::shared_ptr<Touch> touch = GetTouch(inputId);
  auto current = _currentInteractables.find(inputId);
  if (current == _currentInteractables.end()) {
    _previousInteractables[inputId] = candidate;
    _currentInteractables[inputId] = candidate;
  } else if (!(candidate == current->second)) {
    // The old object is saved before the entry is overwritten, since the exit call reads it back
    // from the map. Both calls get data naming the new object, which is empty when the finger
    // slides off onto nothing.
    _previousInteractables[inputId] = current->second;
    current->second = candidate;
    InputData data{pointer, touch, candidate};
    if (Interactable* previous = _previousInteractables[inputId].Get()) previous->PointerExit(data);
    if (Interactable* now = current->second.Get()) now->PointerEnter(data);
  }
  OnPointerMove.Raise(InputData{pointer, touch, _currentInteractables[inputId]});
}

void InputManager::PointerDown(const Pointer& pointer, int inputId) {
  if (_isPointerDown[inputId]) return;
  _isPointerDown[inputId] = true;
  engine::Ref<Interactable> current = _currentInteractables[inputId];
  InputData data{pointer, GetTouch(inputId), current};
  // PointerUp does not clear this entry, so GetSelectedInteractable still returns the last pressed
  // object after the release.
  _selectedInteractables[inputId] = current;
  OnPointerDown.Raise(data);
  if (Interactable* target = current.Get()) target->PointerDown(data);
}

void InputManager::PointerDrag(const Pointer& pointer, int inputId) {
  if (!_isPointerDown[inputId]) return;
  engine::Ref<Interactable> selected = _selectedInteractables[inputId];
  InputData data{pointer, GetTouch(inputId), selected};
  OnPointerDrag.Raise(data);
  if (Interactable* target = selected.Get()) target->PointerDrag(data);
}

void InputManager::PointerUp(const Pointer& pointer, int inputId) {
  if (!_isPointerDown[inputId]) return;
  // Cleared before the event, so a listener that calls PointerDrag or PointerUp again for this id
  // is turned away by their first check.
  _isPointerDown[inputId] = false;
  engine::Ref<Interactable> selected = _selectedInteractables[inputId];
  InputData data{pointer, GetTouch(inputId), selected};
  OnPointerUp.Raise(data);
  if (Interactable* target = selected.Get()) target->PointerUp(data);
}

std::shared_ptr<Touch> InputManager::GetTouch(int inputId) const {
  auto it = _touches.find(inputId);
  return it == _touches.end() ? nullptr : it->second;
}

Interactable* InputManager::Entry(const std::map<int, engine::Ref<Interactable>>& map, int inputId) {
  // A lookup by find adds no entry. An entry added by [] would make PointerMove take a finger's
  // first report for a later one.
  auto it = map.find(inputId);
  return it == map.end() ? nullptr : it->second.Get();
}

Interactable* InputManager::GetPreviousInteractable(int inputId) const { return Entry(_previousInteractables, inputId); }
Interactable* InputManager::GetCurrentInteractable(int inputId) const { return Entry(_currentInteractables, inputId); }
Interactable* InputManager::GetSelectedInteractable(int inputId) const { return Entry(_selectedInteractables, inputId); }

}  // namespace units
