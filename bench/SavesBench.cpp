// Reading a save store whose inventory file holds many containers (one key each),
// with the inventory's converter configured: every key is looked up once and its value
// parsed, as the inventory does at start; beside it the bare parse of the same bytes
// and of each value. One container change saved, beside the bare write and rename of
// the same bytes (and the same with the file and folder synced, as every save once
// did, and with the names exchanged as the store does). And parsing one JSON object
// with many members.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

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

const std::string kContainerValue = R"({"$type":"Dictionary[[String],[Implementations.Economy.Item, Economy]]"})";

// The inventory file's text: `containers` keys, each holding an empty container.
std::string InventoryText(int containers) {
  engine::Json table = engine::Json::object();
  for (int i = 0; i < containers; ++i) table["Container" + std::to_string(i)] = kContainerValue;
  return table.dump();
}

// A temporary data folder holding the inventory file, and a world saving into it.
struct InventoryFolder {
  explicit InventoryFolder(int containers)
      : folder(fs::temp_directory_path() / ("hotel-saves-bench-" + std::to_string(::getpid()))),
        text((fs::create_directories(folder), InventoryText(containers))),
        world(Settings(folder)),
        quiet(engine::Log::SetSink([](engine::LogLevel, std::string_view) {})) {
    std::ofstream(folder / "InventorySavesAlias.save") << text;
    frame::RegisterTypes();
    engine::RegisterClass<CopyConverter>("Bench.CopyConverter, Bench");
    configAsset._savesConverters.push_back(std::make_shared<CopyConverter>());
  }
  ~InventoryFolder() {
    engine::Log::SetSink(quiet);
    fs::remove_all(folder);
  }
  static engine::WorldSettings Settings(const fs::path& folder) {
    engine::WorldSettings settings;
    settings.dataDir = folder;
    return settings;
  }
  std::shared_ptr<frame::SavesManager> NewStore(std::shared_ptr<engine::di::IObjectResolver>& keep) {
    frame::SaveManagerInstaller installer;
    installer._savesConfig = engine::Ref<frame::SavesConfig>(&configAsset);
    engine::di::ContainerBuilder builder;
    installer.Install(builder);
    keep = builder.Build();
    return keep->Resolve<frame::SavesManager>();
  }

  fs::path folder;
  std::string text;
  engine::World world;
  engine::Log::Sink quiet;
  frame::SavesConfig configAsset;
};

void BM_SaveStoreReadsEveryContainerOnce(benchmark::State& state) {
  const int containers = static_cast<int>(state.range(0));
  InventoryFolder files(containers);
  for (auto _ : state) {
    std::shared_ptr<engine::di::IObjectResolver> container;
    auto saves = files.NewStore(container);
    for (int i = 0; i < containers; ++i)
      benchmark::DoNotOptimize(engine::ParseJson(saves->LoadKeyData<frame::InventorySavesAlias>("Container" + std::to_string(i))));
  }
}
BENCHMARK(BM_SaveStoreReadsEveryContainerOnce)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The least a read can do: the same bytes parsed, and each stored value parsed once.
void BM_SaveReadReferenceBareParse(benchmark::State& state) {
  const std::string text = InventoryText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    engine::Json table = engine::ParseJson(text);
    for (const auto& [key, value] : table.items()) benchmark::DoNotOptimize(engine::ParseJson(value.get<std::string>()));
  }
}
BENCHMARK(BM_SaveReadReferenceBareParse)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

// One container of the inventory changed and saved: the whole file is rewritten.
void BM_SaveWriteOfOneContainerChange(benchmark::State& state) {
  const int containers = static_cast<int>(state.range(0));
  InventoryFolder files(containers);
  std::shared_ptr<engine::di::IObjectResolver> container;
  auto saves = files.NewStore(container);
  benchmark::DoNotOptimize(saves->LoadKeyData<frame::InventorySavesAlias>("Container0"));
  int i = 0;
  for (auto _ : state) {
    if (!saves->SaveKeyData<frame::InventorySavesAlias>("Container" + std::to_string(i++ % containers), kContainerValue))
      state.SkipWithError("the save failed");
  }
}
BENCHMARK(BM_SaveWriteOfOneContainerChange)->Arg(200)->Unit(benchmark::kMicrosecond);

// The same bytes written to a temporary file and renamed over the file; with the
// argument 1, the file and its folder are also synced to the device first; with 2, the
// names are exchanged and the old file removed, as the store replaces a file (ext4
// starts writing a file renamed over another to the device at once).
void BM_SaveWriteReferenceBareWriteAndRename(benchmark::State& state) {
  const bool synced = state.range(1) == 1;
  const bool exchanged = state.range(1) == 2;
  InventoryFolder files(static_cast<int>(state.range(0)));
  const fs::path target = files.folder / "InventorySavesAlias.save";
  const fs::path temporary = files.folder / ".InventorySavesAlias.save.tmp";
  for (auto _ : state) {
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, files.text.data(), files.text.size()) != static_cast<ssize_t>(files.text.size()))
      state.SkipWithError("the write failed");
    if (synced) ::fsync(fd);
    ::close(fd);
    if (exchanged) {
      if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0 ||
          ::unlink(temporary.c_str()) != 0)
        state.SkipWithError("the exchange failed");
    } else if (std::rename(temporary.c_str(), target.c_str()) != 0) {
      state.SkipWithError("the rename failed");
    }
    if (synced) {
      int folder = ::open(files.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      ::fsync(folder);
      ::close(folder);
    }
  }
}
BENCHMARK(BM_SaveWriteReferenceBareWriteAndRename)->ArgsProduct({{200}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);

void BM_ParseObjectWithManyMembers(benchmark::State& state) {
  std::string text = "{";
  for (int i = 0; i < state.range(0); ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":1";
  text += "}";
  for (auto _ : state) benchmark::DoNotOptimize(engine::ParseJson(text));
}
BENCHMARK(BM_ParseObjectWithManyMembers)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
