#pragma once
// The input manager: turns the reports of up to ten fingers (and, for the first, the
// mouse) into per-finger touch state and routes them to the Interactable under each
// finger, screen elements first, world objects second.
//
// Routing of one report of finger `id` (UpdateTouch):
//   1. the finger's Touch takes the report;
//   2. PointerMove: the object under the finger is the front-most screen element's
//      Interactable (own, else the nearest parent's), else the Interactable on the
//      object whose collider the ray through the point hits first, cast from the
//      "Main Camera" of the shared registry, then, on no hit, from Camera::Main().
//      The ray uses the physics defaults: unlimited length, the default ray-cast
//      layers, and trigger colliders are hit like solid ones (a trigger in front
//      hides what is behind it). The first report of a finger only records the
//      object; later changes call exit on the old object, then enter on the new one;
//      then OnPointerMove is raised;
//   3. by the pressed state before the report and the report's contact: down (idle,
//      contact), drag (pressed, contact) or up (pressed, no contact). Down selects
//      the object under the finger; drag and up go to the selected object even after
//      the finger left it. The manager's event is raised before the object's call.
// Entries whose object was destroyed count as empty: they are never called.
#include <map>
#include <memory>

#include "engine/core/Event.h"
#include "engine/di/Resolver.h"
#include "engine/scene/Camera.h"
#include "fundamentals/services/DataManager.h"
#include "units/input/InputData.h"
#include "units/input/Interactable.h"
#include "units/input/Pointer.h"
#include "units/input/Touch.h"
#include "units/input/TouchControls.h"

namespace units {

class InputManager : public engine::di::IInitializable {
 public:
  static constexpr const char* CameraId = "Main Camera";

  engine::Event<const InputData&> OnPointerMove;
  engine::Event<const InputData&> OnPointerDown;
  engine::Event<const InputData&> OnPointerDrag;
  engine::Event<const InputData&> OnPointerUp;

  InputManager() = default;

  void Construct(std::shared_ptr<fundamentals::DataManager> dataManager);
  // Subscribes to the ten actions' performed reports, enables them in order and makes
  // the ten finger slots.
  void Initialize() override;
  virtual void OnCameraChangeHandler(const fundamentals::DataManager::Value& value);
  virtual void UpdateTouch(const Pointer& pointer, int inputId);
  virtual void PointerMove(const Pointer& pointer, int inputId);
  virtual void PointerDown(const Pointer& pointer, int inputId);
  virtual void PointerDrag(const Pointer& pointer, int inputId);
  virtual void PointerUp(const Pointer& pointer, int inputId);
  // The entry of the id, or null when it has none (or its object is gone).
  virtual std::shared_ptr<Touch> GetTouch(int inputId) const;
  virtual Interactable* GetPreviousInteractable(int inputId) const;
  virtual Interactable* GetCurrentInteractable(int inputId) const;
  virtual Interactable* GetSelectedInteractable(int inputId) const;

  engine::Camera* GetCamera() const { return _camera.Get(); }
  TouchControls& Controls() { return _inputActions; }

 protected:
  // The object under the screen point (step 2 of the routing above).
  virtual Interactable* FindInteractable(const engine::Vector2& screenPoint) const;

 private:
  static Interactable* Entry(const std::map<int, engine::Ref<Interactable>>& map, int inputId);

  TouchControls _inputActions;
  std::map<int, std::shared_ptr<Touch>> _touches;
  std::map<int, bool> _isPointerDown;
  std::map<int, engine::Ref<Interactable>> _previousInteractables;
  std::map<int, engine::Ref<Interactable>> _currentInteractables;
  std::map<int, engine::Ref<Interactable>> _selectedInteractables;
  engine::Ref<engine::Camera> _camera;
};

}  // namespace units
