// Item views: the counter's text and visibility, price colours, the item cell, the
// received-item pop-up's single release, and world canvases turned to the camera.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "economy/purchases/Purchases.h"
#include "engine/core/Log.h"
#include "engine/scene/Camera.h"
#include "fundamentals/attributes/ReferenceAttributes.h"
#include "presentation/RegisterTypes.h"
#include "presentation/views/ItemViews.h"
#include "tests/economy/EconomyTestSupport.h"

namespace {

using economy::testing::Definitions;
using economy::testing::Session;
using engine::GameObject;
using engine::Ref;
using presentation::SimpleItemView;

// Drives the views through the state they watch and reads the result back from labels, images,
// animators and transforms. The counter and price tests change a container of the session's and
// compare the text or colour that follows; the pop-up tests move the world's clock and count
// releases. Views that need services are injected before use, and the counter is also kept
// inactive until then. Many checks first write a marker value, so that an unchanged view can be
// told from one that wrote the same result again.
constexpr engine::Color kGreen{0, 1, 0, 1};
constexpr engine::Color kRed{1, 0, 0, 1};
constexpr engine::Color kGrey{0.5f, 0.5f, 0.5f, 1};

// Fixture for views that take their services from a session's scope. The types are registered once
// for the suite, before a test adds its first component.
class ItemViews : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { presentation::RegisterTypes(); }

  // A counter made as a scene makes it: injected while inactive, then enabled.
  SimpleItemView& Counter(const std::string& containerId, bool disableIfEmpty) {
    auto* object = GameObject::Create("Counter");
    object->SetActive(false);
    // The panel that gets hidden is a child, not the counter's own object. Hiding it leaves the
    // view enabled, so the view still hears the container and can show the panel again.
    auto* panel = GameObject::Create("Panel", &object->GetTransform());
    auto* label = GameObject::Create("Text", &panel->GetTransform())->AddComponent<engine::ui::TextLabel>();
    auto* view = object->AddComponent<SimpleItemView>();
    view->_itemsContainerId = containerId;
    view->_itemDataId = "Money";
    view->_moneyText = label;
    view->_container = panel;
    view->_disableIfEmpty = disableIfEmpty;
    session.scope->Inject(*view);
    object->SetActive(true);
    return *view;
  }
  static std::string Text(SimpleItemView& view) { return view._moneyText->Text(); }
  static bool Shown(SimpleItemView& view) { return view._container->ActiveSelf(); }

  // Members are built in this order and destroyed in reverse: the session is constructed from the
  // folder and the definitions, so both must come before it.
  economy::testing::DataFolder folder{"views"};
  Definitions definitions;
  Session session{folder, definitions};
};

// Covers the text format and the hiding rule in one table. From 1000 on, the amount is divided by
// 1000 and shown with up to two decimals and no trailing zeros: 1234 gives 1.23k and 1500 gives
// 1.5k. With hiding asked for, 0 and -3 both hide the panel, but their text is still written.
TEST_F(ItemViews, TheCounterShowsTheStackInThousandsAndHidesOnlyWhenAsked) {
  economy::MonoItemsContainer& wallet = session.Mono("Wallet");
  const struct {
    int amount;
    bool disableIfEmpty;
    const char* text;
    bool shown;
  } cases[] = {
      {999, false, "999", true}, {1500, true, "1.5k", true}, {1234, false, "1.23k", true},
      {0, false, "0", true},     {0, true, "0", false},      {-3, true, "-3", false},
  };
  for (const auto& c : cases) {
    wallet.Items().clear();
    // A stack of 0 is added so that GetItem has a stack to return; the amount is then applied as a
    // change from 0.
    wallet.AddItem("Money", 0, true);
    wallet.GetItem("Money")->ChangeAmount(c.amount);  // a negative stack can only be made so
    SimpleItemView& view = Counter("Wallet", c.disableIfEmpty);
    session.World().Step();
    EXPECT_EQ(Text(view), c.text) << c.amount;
    EXPECT_EQ(Shown(view), c.shown) << c.amount;
  }
}

// Events of the container reach the text without a step once the counter is running. The counter
// shows the whole stack, so 15 reserved out of 20 still reads as 20.
TEST_F(ItemViews, TheCounterFollowsItsItemOnlyAndCountsReservedStock) {
  economy::MonoItemsContainer& wallet = session.Mono("Wallet");
  wallet.AddItem("Money", 20, true);
  SimpleItemView& view = Counter("Wallet", true);
  session.World().Step();
  EXPECT_EQ(Text(view), "20");

  // The marker would be overwritten by any refresh, even one that wrote 20 again.
  view._moneyText->SetText("untouched");
  wallet.AddItem("Bricks", 3, true);
  EXPECT_EQ(Text(view), "untouched");
  const std::string request = wallet.RequestProviding("Money", 15);
  ASSERT_FALSE(request.empty());
  EXPECT_EQ(Text(view), "untouched");  // a reservation changes no stack
  // Gives the 15 back first, so that all 20 are free to be removed.
  wallet.CancelProviding(request);
  wallet.RemoveItem("Money", 20);
  EXPECT_EQ(Text(view), "0");
  EXPECT_FALSE(Shown(view));
  wallet.AddItem("Money", 2500, true);
  EXPECT_EQ(Text(view), "2.5k");
  EXPECT_TRUE(Shown(view));

  // A disabled counter must stop listening: 2501 in stock leaves the old text in place.
  view.SetEnabled(false);
  wallet.AddItem("Money", 1, true);
  EXPECT_EQ(Text(view), "2.5k");
}

// Enabling twice while the container is missing could start two waits and so two subscriptions.
// The text alone would not show that, since both handlers would write the same number; the last
// disabling reveals it.
TEST_F(ItemViews, ACounterWaitsForALateContainerAndSubscribesOncePerEnabling) {
  SimpleItemView& view = Counter("Late", false);
  session.World().Step();
  EXPECT_EQ(Text(view), "");  // no container yet
  view.SetEnabled(false);
  view.SetEnabled(true);  // enabled again during the wait

  economy::MonoItemsContainer& late = session.Mono("Late");
  late.AddItem("Money", 7, true);
  // The wait notices the new container while frames run, and the counter then shows the 7 already
  // in stock.
  session.World().StepFrames(2);
  EXPECT_EQ(Text(view), "7");
  EXPECT_TRUE(Shown(view));
  late.AddItem("Money", 1, true);
  EXPECT_EQ(Text(view), "8");

  // A second handler would survive this single disabling and turn the text into 9.
  view.SetEnabled(false);  // one disabling leaves no handler behind
  late.AddItem("Money", 1, true);
  EXPECT_EQ(Text(view), "8");
}

// The price is compared with stock minus reservations: 15 in stock with 6 reserved leaves 9, which
// does not cover 10. The text is set in every case, even when the container is unknown and the
// colour cannot be decided.
TEST_F(ItemViews, APriceIsColouredByTheUnreservedStockOfItsContainer) {
  economy::MonoItemsContainer& wallet = session.Mono("Wallet");
  auto* label = GameObject::Create("Price")->AddComponent<engine::ui::TextLabel>();
  auto* view = label->GetGameObject().AddComponent<presentation::PriceView>();
  view->_priceLabel = label;
  view->_availableColor = kGreen;
  view->_unavailableColor = kRed;
  session.scope->Inject(*view);

  // Makes item data whose price is the given amount of Money, to be paid from the named container.
  auto priced = [](const std::string& container, int amount) {
    auto data = std::make_shared<economy::ItemData>();
    data->AddAttribute<fundamentals::StaticsTag, economy::PriceAttribute>(
        nullptr, std::make_shared<economy::PriceAttribute>(std::make_shared<economy::ItemPrice>(container, "Money", amount)));
    return data;
  };
  const struct {
    int stock, reserved;
    std::string container;
    const char* text;
    engine::Color colour;
  } cases[] = {
      {15, 0, "Wallet", "10", kGreen},
      {15, 6, "Wallet", "10", kRed},  // only 9 are free
      {5, 0, "Wallet", "10", kRed},
      {50, 0, "Nowhere", "10", kGrey},  // not registered: the colour stays
  };
  for (const auto& c : cases) {
    wallet.Items().clear();
    wallet.AddItem("Money", c.stock, true);
    if (c.reserved) {
      ASSERT_FALSE(wallet.RequestProviding("Money", c.reserved).empty());
    }
    label->SetText("");
    // Grey is neither of the view's two colours, so finding it afterwards proves that no colour
    // was set.
    label->SetColor(kGrey);
    engine::LogCapture log;
    // Held in a local because the view is given a raw pointer, which must stay valid through the
    // checks.
    auto data = priced(c.container, 10);
    view->Initialize(data.get());
    EXPECT_EQ(label->Text(), c.text) << c.container << c.stock;
    EXPECT_EQ(label->GetColor(), c.colour) << c.container << c.stock << "/" << c.reserved;
    EXPECT_EQ(log.Count("Requested item container doesn't exist!"), c.container == "Nowhere" ? 1u : 0u);
    // The requests are copied into a vector before the loop, so a cancellation that removes
    // entries cannot invalidate the iteration. Clearing them keeps one case's reservation from
    // reducing the free stock of the next.
    for (const auto& [request, _] : std::vector(wallet.ProvidingRequests().begin(), wallet.ProvidingRequests().end()))
      wallet.CancelProviding(request);
  }

  economy::ItemData plain;  // no price: nothing changes
  view->Initialize(&plain);
  EXPECT_EQ(label->Text(), "10");
  // The second overload takes a ready text and the availability directly, with no container
  // involved.
  view->Initialize("MAX", true);
  EXPECT_EQ(label->Text(), "MAX");
  EXPECT_EQ(label->GetColor(), kGreen);
}

// A known item replaces icon and amount and fires the trigger, even if it has no sprite; the icon
// is then cleared, so the coin of the earlier item does not stay. An unknown item leaves the
// amount at 3 and the trigger count at 2.
TEST_F(ItemViews, AnItemCellShowsAKnownItemAndIgnoresAnUnknownOne) {
  engine::Sprite coin("Coin");
  definitions.money->AddAttribute<fundamentals::StaticsTag, fundamentals::SpriteAttribute>(
      nullptr, std::make_shared<fundamentals::SpriteAttribute>(Ref<engine::Sprite>(&coin)));
  auto* object = GameObject::Create("Cell");
  auto* cell = object->AddComponent<presentation::ItemParameterView>();
  cell->_icon = object->AddComponent<engine::ui::Image>();
  cell->_amountLabel = GameObject::Create("Amount", &object->GetTransform())->AddComponent<engine::ui::TextLabel>();
  cell->_animator = object->AddComponent<engine::Animator>();
  session.scope->Inject(*cell);

  cell->Initialize(economy::ItemParameters("Money", -12));
  EXPECT_EQ(cell->_icon->GetSprite().Get(), &coin);
  EXPECT_EQ(cell->_amountLabel->Text(), "-12");
  EXPECT_EQ(cell->_animator->TriggerCount("Trigger"), 1);

  cell->Initialize("Bricks", 3);  // known, without a sprite
  EXPECT_EQ(cell->_icon->GetSprite().Get(), nullptr);
  cell->Initialize("Unknown", 9);
  EXPECT_EQ(cell->_amountLabel->Text(), "3");
  EXPECT_EQ(cell->_animator->TriggerCount("Trigger"), 2);
}

// The pop-up as its pool keeps it: a release deactivates it.
class ReceivedPopup : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { presentation::RegisterTypes(); }

  ReceivedPopup() {
    auto* object = GameObject::Create("Popup");
    // Kept inactive while its references are set; Spawn activates it.
    object->SetActive(false);
    view = object->AddComponent<presentation::ReceivedItemView>();
    auto* label = GameObject::Create("Amount", &object->GetTransform())->AddComponent<engine::ui::TextLabel>();
    // The placeholder stands twice, so the test sees whether both places are filled: 5 gives +5
    // (5).
    label->SetText("+<val> (<val>)");
    view->_amountLabel = label;
    view->_icon = object->AddComponent<engine::ui::Image>();
    view->_disableTime = 1.0f;
    Spawn();
  }
  void Show(int amount = 5) { view->Initialize(&money, amount); }
  // Plays the pool handing the element out. It subscribes anew each time because Released drops
  // the subscription.
  void Spawn() {
    view->OnReleased.Subscribe<&ReceivedPopup::Released>(this);
    view->GetGameObject().SetActive(true);
  }
  // Unsubscribes before deactivating, because deactivating an element in use raises a release too,
  // and that one must not be counted again.
  void Released(fundamentals::IAssetInstance& instance) {
    ++releases;
    instance.OnReleased.Unsubscribe<&ReceivedPopup::Released>(this);
    instance.AssetObject()->SetActive(false);
  }

  engine::World world;
  economy::ItemData money;
  presentation::ReceivedItemView* view;
  int releases = 0;
};

TEST_F(ReceivedPopup, ShowsTheAmountAndIsReleasedWhenItsTimeIsUp) {
  Show(5);
  EXPECT_EQ(view->_amountLabel->Text(), "+5 (5)");
  EXPECT_TRUE(view->_amountLabel->GetGameObject().ActiveSelf());
  world.StepSeconds(0.9);
  EXPECT_EQ(releases, 0);
  world.StepSeconds(0.2);
  EXPECT_EQ(releases, 1);
  // Spawned without Show, no time is running, so two seconds bring no further release.
  Spawn();
  world.StepSeconds(2);
  EXPECT_EQ(releases, 1);
}

TEST_F(ReceivedPopup, DisabledEarlyItIsReleasedOnceAndItsNextUseRunsItsFullTime) {
  Show();
  world.StepSeconds(0.5);
  view->GetGameObject().SetActive(false);
  EXPECT_EQ(releases, 1);
  EXPECT_FALSE(view->_amountLabel->GetGameObject().ActiveSelf());

  Spawn();  // reused at once
  Show(7);
  // A countdown left from the first use had 0.5 seconds to go and would have ended within these
  // 0.9.
  world.StepSeconds(0.9);
  EXPECT_EQ(releases, 1);  // the first use's time is long over
  world.StepSeconds(0.2);
  EXPECT_EQ(releases, 2);

  Spawn();  // the component alone disabled: the same single release
  Show();
  view->SetEnabled(false);
  EXPECT_EQ(releases, 3);
  world.StepSeconds(2);
  EXPECT_EQ(releases, 3);
}

// The second Show comes at 0.6 and moves the end from 1.0 to 1.6. At 1.2 the element is still in
// use, and at 1.7 it has been released once.
TEST_F(ReceivedPopup, ALaterUseOfTheSameElementIsNotEndedByTheEarlierOne) {
  Show(1);
  world.StepSeconds(0.6);
  Show(2);
  world.StepSeconds(0.6);
  EXPECT_EQ(releases, 0);
  EXPECT_EQ(view->_amountLabel->Text(), "+2 (2)");
  world.StepSeconds(0.5);
  EXPECT_EQ(releases, 1);
}

TEST_F(ReceivedPopup, AFailureIsLoggedAndReleasesIt) {
  // Breaks the view's label reference; the step lets the destruction take effect before Show uses
  // it.
  GameObject::Destroy(&view->_amountLabel->GetGameObject());
  world.Step();
  engine::LogCapture log;
  Show();
  EXPECT_EQ(releases, 1);
  EXPECT_EQ(log.Lines().size(), 1u);
  world.StepSeconds(2);
  EXPECT_EQ(releases, 1);
}

// The panel takes x and y from the camera plus the offset. Its z is the parent's tilt plus the
// offset, or the offset alone when frozen: 30 + 2 gives 32, frozen gives 2. Angles read back from
// 0 to 360, so a tilt of -30 is expected as 330.
TEST(WorldCanvasRotationTest, TurnsWithTheCameraAndSetsZAgainstTheParentsTilt) {
  presentation::RegisterTypes();
  engine::World world;
  auto* cameraObject = GameObject::Create("Camera");
  cameraObject->GetTransform().SetEulerAngles({50, 20, 0});
  auto* camera = cameraObject->AddComponent<engine::Camera>();
  const struct {
    float parentTilt;
    bool freeze;
    engine::Vector3 offset;
    float z;
  } cases[] = {
      {30, false, {0, 0, 0}, 30},  {30, false, {5, 10, 2}, 32}, {30, true, {0, 0, 2}, 2},
      {-30, false, {0, 0, 0}, 330}, {0, false, {0, 0, 0}, 0},
  };
  for (const auto& c : cases) {
    auto* parent = GameObject::Create("Tilted");
    parent->GetTransform().SetEulerAngles({0, 0, c.parentTilt});
    auto* object = GameObject::Create("Panel", &parent->GetTransform());
    object->SetActive(false);
    auto* canvas = object->AddComponent<engine::ui::Canvas>();
    canvas->SetRenderMode(engine::ui::RenderMode::WorldSpace);
    canvas->SetWorldCamera(camera);
    auto* rotation = object->AddComponent<presentation::WorldCanvasRotation>();
    rotation->_canvas = canvas;
    rotation->freezeRotationZ = c.freeze;
    rotation->offsetRotation = c.offset;
    object->SetActive(true);  // turned when enabled
    const engine::Vector3 angles = object->GetTransform().EulerAngles();
    EXPECT_NEAR(angles.x, 50 + c.offset.x, 1e-2f) << c.parentTilt;
    EXPECT_NEAR(angles.y, 20 + c.offset.y, 1e-2f) << c.parentTilt;
    EXPECT_NEAR(angles.z, c.z, 1e-2f) << c.parentTilt << " " << c.freeze;
    cameraObject->GetTransform().SetEulerAngles({40, 0, 0});
    world.Step();  // and after every frame's updates
    EXPECT_NEAR(object->GetTransform().EulerAngles().x, 40 + c.offset.x, 1e-2f);
    // Puts the camera back, since the next case expects 50 and 20 again.
    cameraObject->GetTransform().SetEulerAngles({50, 20, 0});
  }

  // A canvas with no camera assigned must be left as it is, so z stays 3 after a step.
  auto* lone = GameObject::Create("NoCamera");
  lone->GetTransform().SetEulerAngles({1, 2, 3});
  lone->AddComponent<engine::ui::Canvas>();
  auto* still = lone->AddComponent<presentation::WorldCanvasRotation>();
  still->_canvas = lone->GetComponent<engine::ui::Canvas>();
  world.Step();
  EXPECT_NEAR(lone->GetTransform().EulerAngles().z, 3, 1e-3f);
}

}  // namespace
