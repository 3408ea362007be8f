#include "app/Game.h"

#include <exception>
#include <system_error>
#include <vector>

#include "engine/assets/Addressables.h"
#include "engine/core/Log.h"
#include "engine/runtime/World.h"
#include "engine/serialization/DataFiles.h"
#include "engine/async/Task.h"
#include "engine/di/LifetimeScope.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "frame/levels/LevelsManager.h"
#include "units/units/FloatingJoystick.h"
#include "presentation/RegisterTypes.h"

namespace app {

namespace {

constexpr int kStickFirstFrame = 10;
constexpr int kStickTouchId = 1;

// Where a finger presses the joystick area, and the drag for one unit of stick, in
// screen pixels.
struct StickTouch {
  engine::Vector2 press{0.0f};
  float pixelRadius = 0.0f;
  bool found = false;
};

StickTouch FindStickTouch(engine::World& world) {
  StickTouch touch;
  engine::GameObject* object = world.FindObject("Joystick");
  auto* joystick = object ? object->GetComponent<units::FloatingJoystick>() : nullptr;
  auto* rect = object ? object->GetComponent<engine::ui::RectTransform>() : nullptr;
  if (!joystick || !rect) return touch;
  touch.press = rect->GetScreenRect().Center();
  // A screen in front of it (the loading screen) would take the press.
  std::vector<engine::ui::RaycastResult> hits = engine::ui::EventSystem::RaycastScreen(touch.press);
  if (hits.empty() || hits.front().gameObject.Get() != object) return touch;
  float scale = 1.0f;
  if (auto* canvas = object->GetComponentInParent<engine::ui::Canvas>())
    if (engine::ui::Canvas* root = canvas->RootCanvas()) scale = root->ScaleFactor();
  touch.pixelRadius = joystick->Radius() * scale;
  touch.found = true;
  return touch;
}

}  // namespace

int RunGame(const GameOptions& options) {
  std::error_code ec;
  std::filesystem::create_directories(options.dataDir, ec);
  if (ec) {
    engine::Log::Error("Cannot create the data folder {}: {}", options.dataDir.string(), ec.message());
    return 1;
  }
  presentation::RegisterTypes();

  engine::WorldSettings settings;
  settings.assetsRoot = options.assets;
  settings.dataDir = options.dataDir;
  settings.seed = options.seed;
  engine::World world(settings);
  engine::DataFiles data(world);

  try {
    engine::Addressables::LoadSceneNow(options.firstScene, engine::LoadSceneMode::Single);
  } catch (const std::exception& e) {
    engine::Log::Error("Cannot start: {}", e.what());
    return 1;
  }
  int frames = options.seconds ? static_cast<int>(*options.seconds / settings.frameTime + 0.5) : options.frames;
  bool nextLevelAsked = false;
  StickTouch stickTouch;
  bool stickPressed = false;
  for (int i = 0; i < frames; ++i) {
    if (options.stick && i >= kStickFirstFrame) {
      // Pressed once the joystick is there and uncovered (its scene loads later behind
      // the loading screen), then dragged on
      // every later frame so the drag outlives the event system's drag threshold.
      if (!stickPressed) {
        stickTouch = FindStickTouch(world);
        if (stickTouch.found) {
          stickPressed = true;
          engine::input::InputSystem::QueueTouch(kStickTouchId, engine::input::TouchPhase::Began, stickTouch.press);
        }
      } else {
        engine::Vector2 offset(options.stick->first, options.stick->second);
        engine::input::InputSystem::QueueTouch(kStickTouchId, engine::input::TouchPhase::Moved,
                                               stickTouch.press + offset * stickTouch.pixelRadius);
      }
    }
    world.Step();
    if (options.nextLevel && !nextLevelAsked) {
      auto* scope = engine::di::LifetimeScope::Root();
      if (scope && scope->IsBuilt()) {
        nextLevelAsked = true;
        if (auto levels = scope->Container()->TryResolve<frame::LevelsManager>())
          levels->LoadNextLevel().Forget();
        else
          engine::Log::Warning("--next-level: the game has no levels manager");
      }
    }
  }
  if (engine::GameObject* player = world.FindObject("Player")) {
    engine::Vector3 at = player->GetTransform().Position();
    engine::Log::Info("Player ended at ({:.2f}, {:.2f}, {:.2f})", at.x, at.y, at.z);
  }
  world.Quit();
  engine::Log::Info("Ran {} frames ({:.2f} s of game time).", engine::Time::FrameCount(), engine::Time::TimeAsDouble());
  return 0;
}

}  // namespace app
