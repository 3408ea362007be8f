/*
 * Runs loading operations in one coroutine while a second one moves the bar. The two meet in
 * `_targetProgress`: reports from the operations set it, BarRoutine steps the fill toward it frame
 * by frame, and WaitForBarFill holds the batch until the fill has caught up. `_barRunning` is on
 * for the length of a batch; clearing it ends BarRoutine and releases the wait.
 */
#include "presentation/screens/LoadingScreen.h"

#include <algorithm>
#include <exception>

#include "engine/async/Wait.h"
#include "engine/core/Time.h"
#include "engine/runtime/World.h"
#include "engine/serialization/Archive.h"

namespace presentation {

void LoadingScreen::Awake() {
  UiElement::Awake();
  // Lets a batch that changes scenes keep its screen.
  engine::World::Current().DontDestroyOnLoad(GetGameObject());
}

void LoadingScreen::OnDisable() {
  // Routines end with the deactivation: nothing fills the bar any more, so the waits
  // must not wait for it.
  _barRunning = false;
  AbstractScreen::OnDisable();
}

float LoadingScreen::Fill() const {
  if (engine::ui::Image* bar = _progressFill.Get()) return bar->FillAmount();
  return _targetProgress;
}

void LoadingScreen::OnProgress(float progress) {
  // Shares outside 0..1 (NaN included) would push the bar past its operation's part.
  float share = progress >= 0.0f ? std::min(progress, 1.0f) : 0.0f;
  // With four operations `_barScale` is 0.25, so a report of 0.5 from the third (index 2) gives (2
  // + 0.5) x 0.25 = 0.625. The cap covers a report arriving after the last operation, when the
  // index is already 4.
  _targetProgress = std::min(1.0f, (static_cast<float>(_operationIndex) + share) * _barScale);
}

void LoadingScreen::ResetFill() {
  if (engine::ui::Image* bar = _progressFill.Get()) bar->SetFillAmount(0);
  _targetProgress = 0;
}

void LoadingScreen::ShowContainer(bool shown) {
  if (engine::GameObject* container = _screenContainer.Get()) container->SetActive(shown);
}

engine::Task<void> LoadingScreen::Load(std::deque<std::shared_ptr<frame::ILoadingOperation>> operations) {
  // Becomes empty when the screen is destroyed, so it is tested after a wait before members are
  // touched. The operations are a parameter held by the coroutine itself and outlive the screen.
  engine::Ref<LoadingScreen> self(this);
  ShowContainer(true);
  _operationIndex = 0;
  ResetFill();
  _barScale = operations.empty() ? 1.0f : 1.0f / static_cast<float>(operations.size());
  _barRunning = true;
  StartRoutine(BarRoutine());
  // On an inactive object no routine would step the bar and the fill wait would never end. With
  // the flag off only the fixed pause remains.
  if (!GetGameObject().ActiveInHierarchy()) _barRunning = false;

  try {
    while (!operations.empty()) {
      std::shared_ptr<frame::ILoadingOperation> operation = std::move(operations.front());
      operations.pop_front();
      if (!operation) continue;
      frame::ProgressReceiver receiver;
      if (self) {
        if (engine::ui::TextLabel* info = _loadingInfo.Get()) info->SetText(operation->Description());
        receiver = frame::ProgressReceiver::Bind<&LoadingScreen::OnProgress>(this);
      }
      engine::Task<bool> loading = operation->Load(receiver);
      // The result is not examined: an operation returning false does not stop the batch, only an
      // exception does.
      co_await loading;
      // A screen destroyed meanwhile (not expected: it survives scene changes) leaves
      // the rest of the batch to run without it.
      if (!self) continue;
      // Completes the share even if the operation never reported. It must precede the increment:
      // at index 0 of four it sets 0.25, after it 0.5.
      OnProgress(1.0f);
      ++_operationIndex;
      engine::Task<void> filling = WaitForBarFill();
      co_await filling;
    }
  } catch (...) {
    // The remaining operations are dropped; the screen is put away before the caller sees the
    // exception.
    if (self) {
      _barRunning = false;
      ShowContainer(false);
    }
    throw;
  }
  if (!self) co_return;
  _barRunning = false;
  ShowContainer(false);
}

engine::Task<void> LoadingScreen::WaitForBarFill() {
  engine::Ref<LoadingScreen> self(this);
  auto filling = [self] {
    LoadingScreen* screen = self.Get();
    return screen && screen->_barRunning && screen->Fill() < screen->_targetProgress;
  };
  co_await engine::While(filling);
  co_await engine::UnscaledSeconds(kWaitAfterOperation);
}

engine::Task<void> LoadingScreen::BarRoutine() {
  while (_barRunning) {
    co_await engine::NextFrame();
    // The batch may have ended during the frame wait.
    if (!_barRunning) break;
    StepBar(engine::Time::UnscaledDeltaTime());
  }
}

void LoadingScreen::StepBar(float deltaTime) {
  engine::ui::Image* bar = _progressFill.Get();
  if (!bar) return;
  float fill = bar->FillAmount();
  // The bar never moves backward here; a lower target just leaves it standing.
  if (fill >= _targetProgress) return;
  // A bar without speed would never fill: it jumps to the target.
  float next = _barSpeed > 0 ? fill + deltaTime * _barSpeed : _targetProgress;
  // At speed 1, a fill of 0.24 and a step of 0.02 s give 0.26, which a target of 0.25 cuts to
  // 0.25.
  bar->SetFillAmount(std::min(next, _targetProgress));
}

void LoadingScreen::Serialize(engine::Archive& archive) {
  AbstractScreen::Serialize(archive);
  archive.Field("_screenContainer", _screenContainer);
  archive.Field("_progressFill", _progressFill);
  archive.Field("_loadingInfo", _loadingInfo);
  archive.Field("_barSpeed", _barSpeed);
  // Load overwrites this value and the next, so what is read here lasts only until the first
  // batch.
  archive.Field("_targetProgress", _targetProgress);
  archive.Field("_barScale", _barScale);
}

}  // namespace presentation
