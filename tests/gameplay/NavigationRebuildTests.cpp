// The navigation rebuild after surface changes: one rebuild per delay window.
#include <gtest/gtest.h>

#include "GameplayTestSupport.h"
#include "engine/core/Time.h"
#include "engine/navigation/NavMesh.h"
#include "gameplay/levels/NavMeshController.h"

using namespace gameplay;
using namespace gameplay::testing;

namespace {

TEST(NavigationRebuild, SurfaceChangesWithinTheDelayFoldIntoOneRebuildAtItsEnd) {
  Folder folder("navigation");
  {
    Level level(folder);
    engine::GameObject* ground = level.Make("Ground");
    ground->GetTransform().SetLocalScale({20, 1, 20});
    auto* surface = ground->AddComponent<engine::NavMeshSurface>();
    auto* controller = ground->AddComponent<NavMeshController>();
    controller->_surface = engine::Ref<engine::NavMeshSurface>(surface);
    level.Activate(*ground);
    // The version is read only after these frames, so that a build made at activation is not taken
    // for the one awaited.
    level.World().StepFrames(3);

    const auto version = engine::NavMesh::Version();
    const double first = engine::Time::TimeAsDouble();
    controller->BakeSurface();
    EXPECT_TRUE(controller->IsBuildingArea());
    level.World().StepSeconds(0.2);
    level.events->Fire<fundamentals::SurfaceChangedEvent>();
    level.StepUntil([&] { return engine::NavMesh::Version() != version; });
    // The window runs from the first request and the event does not extend it: the rebuild is due
    // at 0.5 s, not at 0.2 + 0.5 = 0.7 s. The tolerance is one frame of 1/60 s.
    EXPECT_NEAR(engine::Time::TimeAsDouble() - first, 0.5, 1.0 / 60 + 1e-6);
    EXPECT_TRUE(engine::NavMesh::IsBuilt());
    EXPECT_FALSE(controller->IsBuildingArea());
    const auto rebuilt = engine::NavMesh::Version();
    // Long enough for a second rebuild, had the event scheduled one of its own, to show up as a
    // new version.
    level.World().StepSeconds(1);
    EXPECT_EQ(engine::NavMesh::Version(), rebuilt);
  }
}

}  // namespace
