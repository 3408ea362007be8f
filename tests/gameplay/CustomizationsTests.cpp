// The customizations manager: the first start, the stored table and its form, the
// lookups, the two setters and the clean-up with the other gameplay keys.
#include <gtest/gtest.h>

#include <optional>

#include "GameplayTestSupport.h"
#include "engine/core/Log.h"
#include "fundamentals/contracts/InstantiateContractAttribute.h"
#include "gameplay/customizations/Customizations.h"

using namespace gameplay;
using namespace gameplay::testing;

namespace {

// Starts the game one or more times on the same save folder and checks which option the manager
// reports for each kind of object. The fixture holds the config and the data assets, and a Run
// stands for one start: it builds the services, lets the manager load or create its table, and
// disposes of them at the end. Scoping one Run inside a block and opening another afterwards
// imitates a restart, with the folder as the link between them. This helper makes an option,
// leaving the id attribute off when the given id is empty.
std::shared_ptr<CustomizationOptionData> Option(const std::string& id) {
  auto option = std::make_shared<CustomizationOptionData>();
  if (!id.empty())
    option->AddAttribute<StaticsTag, fundamentals::IdAttribute>(nullptr, std::make_shared<fundamentals::IdAttribute>(id));
  return option;
}

struct Customizations : ::testing::Test {
  // Belongs to the fixture and not to a Run, so saves written by one start are there for the next.
  Folder folder{"customizations"};
  frame::SavesConfig savesConfig;
  CustomizationsConfig config;
  // Handed to the config as references to fixture members, so they live longer than a Run that
  // uses them. The third gets no id attribute.
  CustomizationData sofa, lamp, unnamed;
  std::shared_ptr<CustomizationOptionData> red = Option("Red"), blue = Option("Blue"), noId = Option("");

  Customizations() {
    config._customizationDatabaseKey = "Customizations";
    config._customizationsInitOptions = {{"Sofa", "Red"}};
    sofa.AddAttribute<StaticsTag, fundamentals::IdAttribute>(nullptr, std::make_shared<fundamentals::IdAttribute>("Sofa"));
    lamp.AddAttribute<StaticsTag, fundamentals::IdAttribute>(nullptr, std::make_shared<fundamentals::IdAttribute>("Lamp"));
    // As a data file lists them: several options under one tag.
    auto& statics = sofa.Attributes()[sofa.GetTag<StaticsTag>()];
    // The option without an id stands first, so a lookup has to pass over it to reach the others.
    for (const auto& option : {noId, red, blue}) statics.push_back(option);
    config._customizationsData = {engine::Ref<fundamentals::IData>(&sofa), engine::Ref<fundamentals::IData>(&lamp),
                                  engine::Ref<fundamentals::IData>(&unnamed)};
  }

  // One start of the game: the save store and the manager, initialized.
  struct Run {
    engine::World world;
    std::shared_ptr<engine::di::Container> scope;
    std::shared_ptr<frame::SavesManager> saves;
    std::shared_ptr<CustomizationsManager> manager;

    // The data directory is fixed when the world is built, so the folder is passed in through the
    // settings.
    Run(Customizations& t) : world(Settings(t.folder)) {
      gameplay::RegisterTypes();
      engine::di::ContainerBuilder builder;
      frame::SaveManagerInstaller savesInstaller;
      savesInstaller._savesConfig = engine::Ref<frame::SavesConfig>(&t.savesConfig);
      // Puts the save store into the same container as the manager, which loads and stores its
      // table through it.
      savesInstaller.Install(builder);
      CustomizationsManagerInstaller installer;
      installer._customizationsConfig = engine::Ref<CustomizationsConfig>(&t.config);
      installer.Install(builder);
      scope = builder.Build();
      saves = scope->Resolve<frame::SavesManager>();
      manager = scope->Resolve<CustomizationsManager>();
    }
    // Disposes of the services while the world still exists; the members are destroyed after this
    // body has run.
    ~Run() { scope->Dispose(); }
    static engine::WorldSettings Settings(const fs::path& data) {
      engine::WorldSettings settings;
      settings.dataDir = data;
      return settings;
    }
    // Reads the saved text and not the manager's table, so a test can tell a change in memory from
    // one that was stored.
    std::string Stored() { return saves->LoadKeyData<frame::GameplaySavesAlias>("Customizations"); }
  };
};

TEST_F(Customizations, TheFirstStartStoresTheInitialOptionsAndLaterStartsTakeTheStoredTableUnchanged) {
  {
    Run run(*this);
    EXPECT_EQ(run.manager->Options(), (CustomizationsOptions{{"Sofa", "Red"}}));
    EXPECT_EQ(run.Stored(), R"({"$type":"Dictionary[[String],[String]]","Sofa":"Red"})");
    // Writes to the store without raising the event; the second start below finds this entry.
    run.manager->SetCustomizationOptionSilent("Lamp", "Off");
  }
  config._customizationsInitOptions = {{"Sofa", "Blue"}, {"Chair", "Oak"}};  // neither merged nor reapplied
  Run run(*this);
  EXPECT_EQ(run.manager->Options(), (CustomizationsOptions{{"Sofa", "Red"}, {"Lamp", "Off"}}));
}

TEST_F(Customizations, LookupsFindTheKindByIdAndTheOptionByTheStoredId) {
  Run run(*this);
  EXPECT_EQ(run.manager->GetCustomizationData("Sofa").Get(), static_cast<fundamentals::IData*>(&sofa));
  EXPECT_FALSE(run.manager->GetCustomizationData(""));  // the kind without an id is left out
  EXPECT_EQ(run.manager->GetCustomizationOptionData("Sofa").Get(), static_cast<fundamentals::IData*>(red.get()));

  struct Case {
    const char* kind;
    // Without a value the loop stores nothing, which covers a kind that has no entry in the table
    // at all.
    std::optional<std::string> stored;
    fundamentals::IData* expected;
  } cases[] = {
      {"Sofa", "Blue", blue.get()},
      {"Sofa", "Green", nullptr},  // matches no option
      {"Sofa", "", nullptr},       // the option without an id never matches
      {"Lamp", "Red", nullptr},    // a kind without options
      {"Chair", "Oak", nullptr},   // no such kind
      {"Table", std::nullopt, nullptr},
  };
  // The cases share one manager and run in order, so each Sofa case replaces the value of the one
  // before.
  for (const Case& c : cases) {
    if (c.stored) run.manager->SetCustomizationOptionSilent(c.kind, *c.stored);
    EXPECT_EQ(run.manager->GetCustomizationOptionData(c.kind).Get(), c.expected) << c.kind;
  }
}

TEST_F(Customizations, OnlyTheAnnouncedSetterRaisesItsEventAndBothSaveAfterIt) {
  Run run(*this);
  std::vector<std::string> heard;
  run.manager->OnCustomizationOptionChanged.Subscribe([&](const std::string& kind, const std::string& option) {
    // Reads the store while the event is being raised. The text still has Red although the event
    // says Blue, which fixes the order: event first, save second.
    heard.push_back(kind + "=" + option + " stored " + run.Stored());
  });
  run.manager->SetCustomizationOption("Sofa", "Blue");
  run.manager->SetCustomizationOptionSilent("Lamp", "On");
  // One entry, from the announced setter. Lamp is missing here but is present in the stored text
  // checked next.
  EXPECT_EQ(heard, std::vector<std::string>{R"(Sofa=Blue stored {"$type":"Dictionary[[String],[String]]","Sofa":"Red"})"});
  EXPECT_EQ(run.Stored(), R"({"$type":"Dictionary[[String],[String]]","Sofa":"Blue","Lamp":"On"})");
}

TEST_F(Customizations, CleanupDeletesTheGameplayFileAndTheInitialOptionsApplyAgainUnsaved) {
  {
    Run run(*this);
    // A key that has nothing to do with customizations, to show that the clean-up removes the
    // whole gameplay file and not just the manager's own entry.
    run.saves->SaveKeyData<frame::GameplaySavesAlias>("StartRewardReceived", "true");
    run.manager->SetCustomizationOption("Sofa", "Blue");
    run.manager->CleanupSaves();
    // As after a restart: the next level's objects show the initial options.
    EXPECT_EQ(run.manager->Options(), (CustomizationsOptions{{"Sofa", "Red"}}));
    EXPECT_FALSE(fs::exists(folder.path() / "GameplaySavesAlias.save"));
    // A key that is gone reads as empty text.
    EXPECT_EQ(run.saves->LoadKeyData<frame::GameplaySavesAlias>("StartRewardReceived"), "");
    EXPECT_EQ(run.manager->GetCustomizationOptionData("Sofa").Get(), static_cast<fundamentals::IData*>(red.get()));
  }
  // A new start after the clean-up finds no table and takes the initial options, as on the very
  // first one.
  Run run(*this);
  EXPECT_EQ(run.manager->Options(), (CustomizationsOptions{{"Sofa", "Red"}}));
}

TEST_F(Customizations, ADamagedTableIsLoggedAndReplacedByTheInitialOptions) {
  {
    Run run(*this);
    // Valid JSON of the wrong form: a number where the table needs text, and no type entry.
    run.saves->SaveKeyData<frame::GameplaySavesAlias>("Customizations", R"({"Sofa": 3})");
  }
  // Opened before the second start, because the damaged table is read while the manager is being
  // resolved.
  engine::LogCapture log;
  Run run(*this);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Customizations value \"Customizations\" cannot be read"));
  EXPECT_EQ(run.manager->Options(), (CustomizationsOptions{{"Sofa", "Red"}}));
  // The initial options also replace the damaged text in the store, so a further start would read
  // a good table.
  EXPECT_EQ(run.Stored(), R"({"$type":"Dictionary[[String],[String]]","Sofa":"Red"})");
}

TEST_F(Customizations, AnOptionAsAnAttributeIsTheSharedAssetItself) {
  fundamentals::IAttribute& attribute = *blue;
  // Copying hands back the same object, so owners that take a copy share one option and pointers
  // to it can be compared.
  EXPECT_EQ(attribute.CopyInstance().get(), blue.get());
  EXPECT_EQ(attribute.GetInstance(), attribute.CopyInstance());
  // Setting another instance has no effect: the option keeps its own id, Blue, and does not take
  // over Red.
  attribute.SetInstance(red.get());
  EXPECT_EQ(StaticId(*blue), "Blue");
  CustomizationOptionData unshared;  // not held by a shared owner: a pointer that owns nothing
  // The object lives on the stack, so the returned pointer must not delete it when released.
  EXPECT_EQ(unshared.CopyInstance().get(), &unshared);
}

}  // namespace
