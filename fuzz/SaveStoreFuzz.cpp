// Fuzzes the save store's reader: the input is a save file; every key it holds is read
// as each kind of value the game stores, and the store then saves once.
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "economy/containers/IItemsContainer.h"
#include "economy/items/Item.h"
#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/runtime/World.h"
#include "engine/serialization/OrderedMap.h"
#include "frame/saves/IAlias.h"
#include "frame/saves/SaveManagerInstaller.h"
#include "frame/saves/SavesManager.h"
#include "presentation/RegisterTypes.h"

namespace {

namespace fs = std::filesystem;
using frame::InventorySavesAlias;

fs::path Folder() {
  static const fs::path folder = [] {
    fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path made = base / ("hotel-save-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(made);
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
  return folder;
}

template <class T>
void ReadAs(frame::SavesManager& saves, const std::string& key, engine::TypeNames names) {
  (void)saves.LoadKeyValue<T, InventorySavesAlias>(key, names);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path folder = Folder();
  for (const auto& entry : fs::directory_iterator(folder)) fs::remove(entry.path());
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::ofstream(folder / frame::SaveFileName<InventorySavesAlias>(), std::ios::binary) << text;

  engine::WorldSettings settings;
  settings.dataDir = folder;
  engine::World world(settings);
  frame::SaveManagerInstaller installer;
  engine::di::ContainerBuilder builder;
  installer.Install(builder);
  auto container = builder.Build();
  auto saves = container->Resolve<frame::SavesManager>();

  // The keys, as the store's own reader sees them (nothing when it refuses the file).
  std::vector<std::string> keys;
  try {
    engine::Json table = engine::ParseJson(text);
    if (table.is_object())
      for (auto it = table.begin(); it != table.end() && keys.size() < 16; ++it) keys.push_back(it.key());
  } catch (const engine::SerializationError&) {
  }
  keys.push_back("PlayerBackpack");
  for (const std::string& key : keys) {
    ReadAs<std::vector<int>>(*saves, key, engine::TypeNames::All);
    ReadAs<std::vector<std::string>>(*saves, key, engine::TypeNames::Auto);
    ReadAs<std::optional<bool>>(*saves, key, engine::TypeNames::Auto);
    ReadAs<std::optional<engine::OrderedMap<std::string, int>>>(*saves, key, engine::TypeNames::Auto);
    ReadAs<std::optional<engine::OrderedMap<std::string, std::string>>>(*saves, key, engine::TypeNames::All);
    auto items = saves->LoadKeyValue<std::optional<economy::ItemsDictionary>, InventorySavesAlias>(
        key, engine::TypeNames::All);
    // What was read is written again, as the inventory does.
    if (items) {
      try {
        (void)engine::ToJsonText(*items, engine::TypeNames::All);
      } catch (const engine::SerializationError&) {
        // Refused, as the inventory refuses it: nothing is saved.
      }
    }
  }
  saves->SaveKeyData<InventorySavesAlias>("PlayerBackpack", "{}");
  return 0;
}
