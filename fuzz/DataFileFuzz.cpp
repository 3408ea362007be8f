// Fuzzes the data-file reader: the input is one data file (a scene, a template or an
// asset) beside the sample data, which it may refer to. The reader builds its objects
// and reads every field; the objects are then dropped without being started, since
// the components' own behaviour is not the reader's.
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/runtime/World.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/serialization/DataFiles.h"
#include "presentation/RegisterTypes.h"

#ifndef GAME_ASSETS_DIR
#error "GAME_ASSETS_DIR names the sample data"
#endif

namespace {

namespace fs = std::filesystem;

// An assets root with the sample data's folders linked in and a folder of its own.
fs::path Root() {
  static const fs::path root = [] {
    fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path made = base / ("hotel-data-fuzz-" + std::to_string(::getpid()));
    fs::remove_all(made);
    fs::create_directories(made / "Fuzz");
    for (const auto& entry : fs::directory_iterator(GAME_ASSETS_DIR))
      if (entry.is_directory()) fs::create_directory_symlink(entry.path(), made / entry.path().filename());
    presentation::RegisterTypes();
    engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
    // Kept apart from the static, which is gone by the time exit handlers run.
    static const fs::path* const removeAtExit = new fs::path(made);
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(*removeAtExit, ec);
    });
    return made;
  }();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path root = Root();
  std::ofstream(root / "Fuzz" / "Input.json", std::ios::binary) << std::string(reinterpret_cast<const char*>(data), size);

  engine::WorldSettings settings;
  settings.assetsRoot = root;
  engine::World world(settings);
  engine::DataFiles files(world);
  try {
    files.LoadReferenced("Fuzz/Input");  // an asset or a template
  } catch (const engine::SerializationError&) {
  }
  engine::Scene& scene = world.CreateScene("Fuzz");
  try {
    files.LoadSceneInto("Fuzz/Input", scene);
    for (engine::GameObject* object : std::vector<engine::GameObject*>(scene.RootObjects()))
      engine::Object::DestroyImmediate(object);
    world.CommitBatch();
  } catch (const engine::SerializationError&) {
  }
  return 0;
}
