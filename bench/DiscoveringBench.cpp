// A group of a few hundred parts built one part per frame, as the builder's zone does
// it: each discovery appends the part's id and rewrites the whole saved list, so the
// cost of a build grows with the square of the parts.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "economy/items/ItemAttributes.h"
#include "engine/core/Random.h"
#include "engine/di/Container.h"
#include "engine/runtime/World.h"
#include "frame/assets/AssetsInstallers.h"
#include "frame/loading/LoadingManagerInstaller.h"
#include "frame/saves/SaveManagerInstaller.h"
#include "fundamentals/attributes/Tags.h"
#include "fundamentals/services/DataManagerInstaller.h"
#include "fundamentals/services/EventsManagerInstaller.h"
#include "gameplay/discovering/DiscoverableGroup.h"
#include "gameplay/discovering/DiscoverablesController.h"
#include "gameplay/discovering/DiscoveringAttributes.h"
#include "presentation/RegisterTypes.h"

namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using engine::Ref;

// A level with a group of `count` registered parts, over a fresh data folder.
struct GroupLevel {
  // Members are initialised in the order they are declared, so the path exists before Settings
  // wipes and recreates it, and the world starts only on that empty folder. The body then builds
  // the container before making any object, because Activate injects from it.
  explicit GroupLevel(int count)
      : folder(fs::temp_directory_path() / ("hotel-bench-group-" + std::to_string(::getpid()))),
        world(Settings(folder)) {
    engine::di::ContainerBuilder builder;
    frame::SaveManagerInstaller saves;
    // The installer gets a reference to the level's own config member, so the config has to
    // outlive whatever the container builds from it.
    saves._savesConfig = Ref<frame::SavesConfig>(&savesConfig);
    saves.Install(builder);
    fundamentals::EventsManagerInstaller().Install(builder);
    fundamentals::DataManagerInstaller().Install(builder);
    frame::AssetsServiceInstaller().Install(builder);
    frame::AssetsManagerInstaller().Install(builder);
    frame::LoadingManagerInstaller().Install(builder);
    scope = builder.Build();

    GameObject* controller = Make("Discoverables");
    controller->AddComponent<gameplay::DiscoverablesController>();
    Activate(*controller);
    GameObject* object = Make("Group");
    group = object->AddComponent<gameplay::DiscoverableGroup>();
    Describe(*group, "group");
    std::vector<Ref<gameplay::DiscoverableObject>> list;
    for (int i = 0; i < count; ++i) {
      // Each part is created under the group while the group is still inactive, so the whole
      // hierarchy is described before Activate switches it on.
      GameObject* child = GameObject::Create("Part", &object->GetTransform());
      // Parts lie in rows of 20, one unit apart: part 45 goes to x = 5, z = 2.
      child->GetTransform().SetPosition({static_cast<float>(i % 20), 0, static_cast<float>(i / 20)});
      auto* part = child->AddComponent<gameplay::DiscoverableObject>();
      Describe(*part, engine::Random::NewGuid());
      list.emplace_back(part);
      parts.push_back(part);
    }
    // The list is handed over before Activate, so the group already knows its parts when it is
    // injected and becomes active.
    group->SetParts(std::move(list));
    Activate(*object);
  }
  ~GroupLevel() {
    // The scope is disposed in the destructor's body, while the world and the config still exist,
    // and the folder is removed after it. The error_code overload keeps a failed removal from
    // throwing out of a destructor.
    scope->Dispose();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  // Static because it runs inside the constructor's initialiser list, before the world exists. The
  // folder name depends only on the process id, so successive levels share one path and each must
  // begin by clearing it.
  static engine::WorldSettings Settings(const fs::path& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    engine::WorldSettings settings;
    settings.dataDir = folder;
    return settings;
  }
  // Returned inactive so that the caller can add and fill in components first; Activate then
  // injects them and only afterwards switches the object on.
  static GameObject* Make(const std::string& name) {
    GameObject* object = GameObject::Create(name);
    object->SetActive(false);
    return object;
  }
  void Activate(GameObject& object) {
    scope->InjectGameObject(object);
    object.SetActive(true);
  }
  static void Describe(gameplay::DiscoverableObject& d, const std::string& guid) {
    d._guid = guid;
    d.AddAttribute<fundamentals::ParametersTag, economy::UniqueIdAttribute>();
    d.AddAttribute<fundamentals::VariablesTag, gameplay::ProgressAttribute>();
  }

  // The order of these members matters: the folder is needed to construct the world, and since
  // destruction runs in reverse, the config outlives both the scope and the world.
  fs::path folder;
  frame::SavesConfig savesConfig;
  engine::World world;
  std::shared_ptr<engine::di::Container> scope;
  gameplay::DiscoverableGroup* group = nullptr;
  std::vector<gameplay::DiscoverableObject*> parts;
};

// One iteration is a whole build, so 300 parts count as 300 items. The inner block ends the
// level's life while the timer is paused, which leaves setup, the check and teardown out of the
// measurement.
void BM_GroupBuiltOnePartPerFrame(benchmark::State& state) {
  presentation::RegisterTypes();
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    {
      GroupLevel level(count);
      state.ResumeTiming();
      for (gameplay::DiscoverableObject* part : level.parts) {
        part->Discover();
        level.world.Step();
      }
      state.PauseTiming();
      if (!level.group->IsDiscovered()) state.SkipWithError("the group was not built");
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_GroupBuiltOnePartPerFrame)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
