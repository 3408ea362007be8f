// Reading a save store whose inventory file holds many containers (one key each),
// with the inventory's converter configured: every key is looked up once, as the
// inventory does at start. And parsing one JSON object with many members.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/di/RegisterClass.h"
#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/runtime/World.h"
#include "frame/RegisterTypes.h"
#include "frame/saves/SaveManagerInstaller.h"
#include "frame/saves/SavesManager.h"

namespace {

namespace fs = std::filesystem;

// Passes values through, as a converter does with values in the current form.
class CopyConverter : public frame::SavesConverter {
 public:
  std::string Convert(const std::string& text) override { return text; }
  std::type_index AliasType() const override { return typeid(frame::InventorySavesAlias); }
};

void BM_SaveStoreReadsEveryContainerOnce(benchmark::State& state) {
  frame::RegisterTypes();
  engine::RegisterClass<CopyConverter>("Bench.CopyConverter, Bench");
  const int containers = static_cast<int>(state.range(0));
  fs::path folder = fs::temp_directory_path() / ("hotel-saves-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  engine::Json table = engine::Json::object();
  const std::string value = R"({"$type":"Dictionary[[String],[Implementations.Economy.Item, Economy]]"})";
  for (int i = 0; i < containers; ++i) table["Container" + std::to_string(i)] = value;
  std::ofstream(folder / "InventorySavesAlias.save") << table.dump();

  engine::WorldSettings settings;
  settings.dataDir = folder;
  engine::World world(settings);
  engine::Log::Sink quiet = engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
  frame::SavesConfig configAsset;
  configAsset._savesConverters.push_back(std::make_shared<CopyConverter>());
  for (auto _ : state) {
    frame::SaveManagerInstaller installer;
    installer._savesConfig = engine::Ref<frame::SavesConfig>(&configAsset);
    engine::di::ContainerBuilder builder;
    installer.Install(builder);
    auto container = builder.Build();
    auto saves = container->Resolve<frame::SavesManager>();
    for (int i = 0; i < containers; ++i)
      benchmark::DoNotOptimize(saves->LoadKeyData<frame::InventorySavesAlias>("Container" + std::to_string(i)));
  }
  engine::Log::SetSink(quiet);
  fs::remove_all(folder);
}
BENCHMARK(BM_SaveStoreReadsEveryContainerOnce)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_ParseObjectWithManyMembers(benchmark::State& state) {
  std::string text = "{";
  for (int i = 0; i < state.range(0); ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":1";
  text += "}";
  for (auto _ : state) benchmark::DoNotOptimize(engine::ParseJson(text));
}
BENCHMARK(BM_ParseObjectWithManyMembers)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
