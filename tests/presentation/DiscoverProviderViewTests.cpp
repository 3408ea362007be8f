// The requirement panel over a construction site.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "presentation/RegisterTypes.h"
#include "presentation/world/DiscoverProviderView.h"
#include "tests/gameplay/GameplayTestSupport.h"

namespace {

using engine::GameObject;
using engine::Ref;
using namespace gameplay::testing;

// Builds a site that lacks 4 Bricks and 2 Wood, puts a panel with its cells under it, and checks
// what the panel shows as stock arrives in the site's container. Adding an item changes the
// labels, the visible cells and the background width at once, with no step in between. The
// interaction zone drives a separate path, which ends in the animator's flag. References are set
// before the site is activated, and one world step runs before the first check.
TEST(DiscoverProviderView, OneCellPerMissingRequirementAndTheLastStateKeptOnceNothingIsMissing) {
  presentation::RegisterTypes();
  Folder folder("panel");
  Level level(folder);
  economy::MonoItemsContainer& container = level.Container("SiteItems", 100);
  GameObject* site = level.Make("Site");
  auto* discoverable = site->AddComponent<gameplay::DiscoverableObject>();
  Level::Describe(*discoverable, "", "SiteItems", {Requirement("Bricks", 4), Requirement("Wood", 2)});
  auto* zone = site->AddComponent<economy::InteractionZone>();
  GameObject* panel = level.Make("Panel", &site->GetTransform());
  auto* animator = panel->AddComponent<engine::Animator>();
  auto* background = panel->AddComponent<engine::ui::RectTransform>();
  background->SetSizeDelta({100, 40});
  auto* view = panel->AddComponent<presentation::DiscoverProviderView>();
  view->_discoverable = Ref<gameplay::DiscoverableObject>(discoverable);
  view->_background = Ref<engine::ui::RectTransform>(background);
  view->_animator = Ref<engine::Animator>(animator);
  view->_interactable = Ref<economy::InteractionZone>(zone);
  view->_viewWidth = 50;
  std::vector<engine::ui::TextLabel*> labels;
  // One cell more than there are requirements, so that a spare one has to be found hidden.
  for (int i = 0; i < 3; ++i) {
    GameObject* cell = level.Make("Cell", &panel->GetTransform());
    auto* item = cell->AddComponent<presentation::ItemParameterView>();
    labels.push_back(cell->AddComponent<engine::ui::TextLabel>());
    item->_amountLabel = Ref<engine::ui::TextLabel>(labels.back());
    view->_views.emplace_back(item);
  }
  level.Activate(*site);
  level.World().Step();
  auto cellShown = [&](int i) { return view->_views[static_cast<std::size_t>(i)]->GetGameObject().ActiveSelf(); };

  // Two cells give 150 here and one gives 100 below, so the second cell adds the view width of 50.
  EXPECT_FLOAT_EQ(background->GetLocalRect().Width(), 150);
  EXPECT_EQ(labels[0]->Text(), "4");
  EXPECT_EQ(labels[1]->Text(), "2");
  EXPECT_TRUE(cellShown(0) && cellShown(1));
  EXPECT_FALSE(cellShown(2));

  // Wood is now complete and Bricks lacks 4 - 1 = 3, so Bricks alone remains, in the first cell.
  container.AddItem("Wood", 2, false);
  container.AddItem("Bricks", 1, false);
  EXPECT_FLOAT_EQ(background->GetLocalRect().Width(), 100);
  EXPECT_EQ(labels[0]->Text(), "3");
  EXPECT_FALSE(cellShown(1));

  // These 3 complete Bricks, yet the label still reads 3 and not 0.
  container.AddItem("Bricks", 3, false);
  EXPECT_FLOAT_EQ(background->GetLocalRect().Width(), 100);
  EXPECT_EQ(labels[0]->Text(), "3");
  EXPECT_TRUE(cellShown(0));

  zone->OnInteractionStarted.Raise();
  EXPECT_TRUE(animator->GetBool("Entered"));
  zone->OnInteractionStopped.Raise();
  EXPECT_FALSE(animator->GetBool("Entered"));
}

}  // namespace
