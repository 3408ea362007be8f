// Asset addressing: operations complete on a later frame, injection precedes Awake,
// missing keys fail with a log line, scenes load single and additive.
#include <gtest/gtest.h>

#include "engine/assets/Addressables.h"
#include "engine/assets/AssetReference.h"
#include "engine/async/Task.h"
#include "engine/core/Log.h"
#include "engine/serialization/DataFiles.h"
#include "engine/serialization/EngineTypes.h"
#include "engine/serialization/TypeRegistry.h"

using namespace engine;

namespace {

// Awake copies one flag into the other, so injectedBeforeAwake keeps what was true at that moment.
// Setting injected afterwards can't change it, which is how the test tells the two orders apart.
class AwakeProbe : public Component {
 public:
  bool injected = false;
  bool injectedBeforeAwake = false;

 protected:
  void Awake() override { injectedBeforeAwake = injected; }
};

class AddressablesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterEngineTypes();
    TypeRegistry::Register<AwakeProbe>("Tests.Assets.AwakeProbe, EngineTests");
  }
  static WorldSettings Settings() {
    WorldSettings s;
    s.assetsRoot = std::string(GAME_TEST_DATA_DIR) + "/assets";
    return s;
  }
  World world{Settings()};
  // Declared after world because it is built from it; members are destroyed in reverse, so it also
  // goes before world does.
  DataFiles data{world};
};

TEST_F(AddressablesTest, InstantiationCompletesOnALaterFrameAndInjectsBeforeAwake) {
  // The callback uses the component without a null check, so the Marker prefab must carry an
  // AwakeProbe on its root.
  auto op = Addressables::InstantiateAsync("Prefabs/Marker", nullptr, false, [](GameObject& root) {
    root.GetComponent<AwakeProbe>()->injected = true;
  });
  EXPECT_FALSE(op.IsDone());
  EXPECT_EQ(op.Progress(), 0.0f);
  bool resumed = false;
  Ref<GameObject> seen;
  auto body = [&]() -> Task<void> {
    seen = co_await op;
    resumed = true;
  };  // named: the coroutine refers to the closure while it runs
  auto waiter = body();
  // The first step completes the operation and the second resumes the waiter, so the two checks in
  // between pin down the one-frame gap.
  world.Step();
  EXPECT_TRUE(op.IsDone());
  EXPECT_FALSE(resumed);  // awaiters see it from the next frame on
  world.Step();
  ASSERT_TRUE(resumed);
  ASSERT_TRUE(seen);
  EXPECT_TRUE(seen->GetComponent<AwakeProbe>()->injectedBeforeAwake);
  EXPECT_EQ(op.Progress(), 1.0f);
}

TEST_F(AddressablesTest, AMissingKeyFailsTheOperationWithALogLine) {
  LogCapture log;
  auto op = Addressables::InstantiateAsync("Prefabs/Nowhere");
  bool failed = false;
  auto body = [&]() -> Task<void> {
    try {
      co_await op;
    } catch (const std::exception&) {
      failed = true;
    }
  };
  auto waiter = body();
  // One frame for the operation to fail and one for the waiter to catch the exception.
  world.StepFrames(2);
  EXPECT_TRUE(op.IsFaulted());
  EXPECT_TRUE(failed);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Prefabs/Nowhere"));
}

TEST_F(AddressablesTest, SingleLoadReplacesTheScenesAdditiveAddsAndTheReferenceUnloads) {
  GameObject* keep = GameObject::Create("keep");
  world.DontDestroyOnLoad(*keep);
  // Held through a Ref, which tests false once its object is destroyed; a raw pointer could not be
  // checked after the load.
  Ref<GameObject> old(GameObject::Create("old"));
  AssetReference room("Scenes/Room");
  auto single = room.LoadSceneAsync(LoadSceneMode::Single);
  world.StepFrames(2);
  ASSERT_TRUE(single.IsDone());
  EXPECT_FALSE(old);
  EXPECT_TRUE(Ref<GameObject>(keep));
  // The operation's result is the loaded scene itself, so it can be compared with the active one.
  EXPECT_EQ(world.ActiveScene(), single.Result().Get());
  EXPECT_NE(world.FindObject("Chair"), nullptr);

  auto additive = Addressables::LoadSceneAsync("Scenes/Hall", LoadSceneMode::Additive);
  world.StepFrames(2);
  ASSERT_TRUE(additive.IsDone());
  EXPECT_EQ(world.ActiveScene(), single.Result().Get());  // additive scenes are not made active
  EXPECT_NE(world.FindObject("Sofa"), nullptr);

  // The reference remembers the scene it loaded, so no handle is passed. Chair goes and Sofa
  // stays, although the unloaded scene was the active one.
  auto unload = room.UnloadScene();
  world.StepFrames(2);
  EXPECT_TRUE(unload.IsDone());
  EXPECT_EQ(world.FindObject("Chair"), nullptr);
  EXPECT_NE(world.FindObject("Sofa"), nullptr);
}

}  // namespace
