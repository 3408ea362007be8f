#pragma once
// The loading screen: runs a batch of loading operations one after another behind a
// progress bar and the running operation's description.
//
// The bar covers the whole batch: every operation owns an equal share
// (`_barScale` = 1 / count), and a report p of the operation at index i sets the
// target to (i + p) x `_barScale` (p clamped to 0..1). Each batch starts from an
// empty bar. The bar grows toward the target at `_barSpeed` fill units per second of
// unscaled time and never passes it; after each operation the screen waits until the
// bar has reached the target, then 0.15 s more. Every wait runs on frames or
// unscaled time, so a time scale of 0 cannot stop a batch.
#include <deque>
#include <memory>

#include "engine/async/Task.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "frame/loading/ILoadingScreen.h"
#include "presentation/screens/AbstractScreen.h"

namespace presentation {

class LoadingScreen : public AbstractScreen, public virtual frame::ILoadingScreen {
 public:
  static constexpr float kWaitAfterOperation = 0.15f;

  engine::Task<void> Load(std::deque<std::shared_ptr<frame::ILoadingOperation>> operations) override;
  void Release() override { UiElement::Release(); }

  // The progress receiver of the running operation.
  void OnProgress(float progress);
  engine::Task<void> WaitForBarFill();
  void ResetFill();

  float TargetProgress() const { return _targetProgress; }
  float BarScale() const { return _barScale; }
  // The bar's fill; without a bar, the target (an absent bar is always full).
  float Fill() const;

  void Serialize(engine::Archive& archive) override;

 protected:
  void Awake() override;
  void OnDisable() override;

  engine::Ref<engine::GameObject> _screenContainer;
  engine::Ref<engine::ui::Image> _progressFill;
  engine::Ref<engine::ui::TextLabel> _loadingInfo;
  float _barSpeed = 1;
  float _targetProgress = 0;
  float _barScale = 1;

 private:
  engine::Task<void> BarRoutine();
  void StepBar(float deltaTime);
  void ShowContainer(bool shown);

  int _operationIndex = 0;
  bool _barRunning = false;
};

}  // namespace presentation
