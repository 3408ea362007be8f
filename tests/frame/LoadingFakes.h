#pragma once
// Fakes shared by the loading and level tests: a loading screen that runs its
// operations in order with unscaled waits and keeps a journal, and an asset service
// that hands out that screen and records revoked contracts.
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/async/Wait.h"
#include "engine/core/Time.h"
#include "engine/runtime/World.h"
#include "frame/assets/IAssetsService.h"
#include "frame/loading/ILoadingScreen.h"
#include "fundamentals/attributes/GameObjectInstance.h"

namespace loading_fakes {

struct Step {
  std::string description;
  std::int64_t startFrame = 0;
  std::int64_t endFrame = 0;
  std::vector<float> reports;
};

class FakeLoadingScreen : public fundamentals::GameObjectInstance, public frame::ILoadingScreen {
 public:
  std::vector<Step> journal;
  int releases = 0;
  // Called as each operation starts, with its description.
  std::function<void(const std::string&)> onStart;
  // Whether the manager still reported loading when the screen's last wait ended.
  std::function<bool()> probe;
  bool probedAtEnd = false;

  std::vector<std::string> Descriptions() const {
    std::vector<std::string> out;
    for (const Step& step : journal) out.push_back(step.description);
    return out;
  }

  engine::Task<void> Load(std::deque<std::shared_ptr<frame::ILoadingOperation>> operations) override {
    for (; !operations.empty(); operations.pop_front()) {
      std::shared_ptr<frame::ILoadingOperation> operation = operations.front();
      journal.push_back({operation->Description(), engine::Time::FrameCount(), 0, {}});
      if (onStart) onStart(operation->Description());
      engine::Task<bool> running = operation->Load(frame::ProgressReceiver::Bind<&FakeLoadingScreen::OnProgress>(this));
      co_await running;
      journal.back().endFrame = engine::Time::FrameCount();
      co_await engine::UnscaledSeconds(0.15f);
    }
    if (probe) probedAtEnd = probe();
  }

  void Release() override {
    ++releases;
    GameObjectInstance::Release();
  }

 private:
  void OnProgress(float progress) { journal.back().reports.push_back(progress); }
};

// Makes the screen once, kept across scene loads like the real one.
inline FakeLoadingScreen* MakeScreen() {
  engine::GameObject* object = engine::World::Current().CreateObject("LoadingScreen");
  engine::World::Current().DontDestroyOnLoad(*object);
  return object->AddComponent<FakeLoadingScreen>();
}

struct FakeAssetsService : frame::IAssetsService {
  engine::Ref<FakeLoadingScreen> screen;
  bool fail = false;
  int requests = 0;
  std::vector<const void*> revoked;

  engine::Task<engine::Ref<engine::Trackable>> GetAsset(frame::ContractRef, engine::Ref<engine::Transform>,
                                                        frame::ProgressCallback, frame::AssetClass asked) override {
    ++requests;
    co_await engine::NextFrame();
    if (fail) throw std::runtime_error("no such template");
    co_return engine::Ref<engine::Trackable>(asked.cast(screen.Get()));
  }
  void RevokeAsset(frame::ContractRef contract) override { revoked.push_back(contract.Get()); }
};

}  // namespace loading_fakes
