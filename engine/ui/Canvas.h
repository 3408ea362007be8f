#pragma once
// Canvases: the roots of screen-element hierarchies, with their render mode and sort
// order; canvas groups that stop pointer hits under them; rectangular masks that clip
// the hits of what lies under them (scroll view viewports).
//
// Canvas space: for screen-space canvases (overlay, or with a camera) a point in
// canvas units is the screen pixel divided by the scale factor, origin bottom-left;
// the canvas rectangle is the whole screen. A world-space canvas lies in the x-y
// plane of its Transform: canvas units are that Transform's local units, and screen
// points reach it along rays of its event camera. A screen-space canvas with a camera
// keeps the overlay's layout (its plane distance is data only).
//
// A Canvas on an object under another Canvas is not a root: it is laid out and hit as
// part of its root canvas.
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Component.h"
#include "engine/ui/ScreenChanges.h"

namespace engine::ui {

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas final : public Component {
 public:
  RenderMode GetRenderMode() const { return renderMode_; }
  void SetRenderMode(RenderMode mode) {
    renderMode_ = mode;
    ScreenChanges::Note();
  }
  // Higher sort orders are in front.
  int SortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order) {
    sortingOrder_ = order;
    ScreenChanges::Note();
  }
  // The rendering camera of camera and world-space canvases.
  Ref<Camera> WorldCamera() const { return worldCamera_; }
  void SetWorldCamera(const Ref<Camera>& camera) {
    worldCamera_ = camera;
    ScreenChanges::Note();
  }
  float ScaleFactor() const { return scaleFactor_; }
  // Kept above a tiny positive minimum.
  void SetScaleFactor(float factor);
  float PlaneDistance() const { return planeDistance_; }
  void SetPlaneDistance(float distance) {
    planeDistance_ = distance;
    ScreenChanges::Note();
  }

  bool IsRootCanvas() const;
  Canvas* RootCanvas();
  // The camera through which screen points reach the canvas: none for overlay
  // canvases; the world camera, else the main camera, for the others.
  Camera* EventCamera() const;

  // Between screen pixels and canvas units (see the header).
  std::optional<Vector2> ScreenToCanvasPoint(const Vector2& screenPoint) const;
  std::optional<Vector2> CanvasToScreenPoint(const Vector2& canvasPoint) const;
  // The world position of a canvas point (world-space canvases; for the others the
  // point in the x-y plane at z = 0).
  Vector3 CanvasToWorldPoint(const Vector2& canvasPoint) const;

  // Enabled root canvases, in order of enabling.
  static std::vector<Canvas*> RootCanvases();

  void Serialize(Archive& archive) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
  int sortingOrder_ = 0;
  Ref<Camera> worldCamera_;
  float scaleFactor_ = 1.0f;
  float planeDistance_ = 100.0f;
};

// Switches pointer hits off for everything under it while blocksRaycasts is off.
// alpha and interactable are kept as data for the screens.
class CanvasGroup final : public Component {
 public:
  float Alpha() const { return alpha_; }
  void SetAlpha(float alpha) { alpha_ = math::Clamp01(alpha); }
  bool Interactable() const { return interactable_; }
  void SetInteractable(bool interactable) { interactable_ = interactable; }
  bool BlocksRaycasts() const { return blocksRaycasts_; }
  void SetBlocksRaycasts(bool blocks) {
    if (blocksRaycasts_ != blocks) ScreenChanges::Note();
    blocksRaycasts_ = blocks;
  }

  void Serialize(Archive& archive) override;

 protected:
  void OnEnable() override { ScreenChanges::Note(); }
  void OnDisable() override { ScreenChanges::Note(); }

 private:
  float alpha_ = 1.0f;
  bool interactable_ = true;
  bool blocksRaycasts_ = true;
};

// While enabled, points outside its object's rectangle do not hit what lies under it.
class RectMask final : public Component {
 protected:
  void OnEnable() override { ScreenChanges::Note(); }
  void OnDisable() override { ScreenChanges::Note(); }
};

}  // namespace engine::ui
