/*
 * Builds the closing report of a run by reading the live game objects. SummaryLines passes one
 * list through a fixed series of functions, which append finished text to it and share no other
 * state. They get their data from managers resolved out of the container, from components searched
 * for in the loaded scenes, from objects found by name, and from the tallies and route in the
 * context. Where a source is missing, a function usually adds no line, so a run that stopped early
 * gives a shorter report.
 */
#include "app/Summary.h"

#include <memory>

#include <fmt/format.h>

#include "app/LevelTally.h"
#include "app/MoneyTally.h"
#include "app/RouteDriver.h"
#include "app/TutorialTally.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/cameras/VirtualCamera.h"
#include "engine/di/Container.h"
#include "engine/scene/GameObject.h"
#include "economy/inventory/InventoryManager.h"
#include "economy/upgrades/Upgrades.h"
#include "engine/core/NumberText.h"
#include "fundamentals/attributes/IntAttribute.h"
#include "fundamentals/attributes/Tags.h"
#include "frame/levels/LevelsManager.h"
#include "fundamentals/services/DataManager.h"
#include "gameplay/customizations/Customizations.h"
#include "gameplay/devices/Devices.h"
#include "gameplay/discovering/DiscoverableObject.h"
#include "gameplay/elevator/Elevator.h"
#include "gameplay/hotels/Hotel.h"
#include "gameplay/stations/ItemsHeapContainer.h"
#include "gameplay/pickups/CollectableItemContainer.h"
#include "presentation/views/ItemViews.h"
#include "presentation/quests/QuestsManager.h"
#include "presentation/tutorial/TutorialManager.h"
#include "presentation/ui/TextMeshProTyper.h"
#include "presentation/views/LevelViews.h"
#include "units/characters/Characters.h"
#include "units/destinations/DestinationsManager.h"
#include "units/units/Unit.h"
#include "units/units/UnitAttributes.h"

namespace app {
namespace {

using Lines = std::vector<std::string>;

// Null covers both a container that is not built yet and a type it cannot resolve, so callers test
// one pointer. Their local shared_ptr keeps the manager alive while they read from it.
template <class T>
std::shared_ptr<T> Find(const SummaryContext& context) {
  return context.container ? context.container->TryResolve<T>() : nullptr;
}

// The player as the data registry knows it, found without searching the scenes. The registry
// handle is released on return, so use the raw pointer at once and do not store it.
fundamentals::IAttributable* Player(const SummaryContext& context) {
  auto registry = Find<fundamentals::DataManager>(context);
  return registry ? registry->GetDataAs<fundamentals::IAttributable>("PlayerAttributable") : nullptr;
}

// ---------------------------------------------------------------- frame

void LevelLines(const SummaryContext& context, Lines& lines) {
  auto levels = Find<frame::LevelsManager>(context);
  if (!levels) return;
  lines.push_back(fmt::format("Level {} (highest reached {})", levels->CurrentLevel(), levels->AvailableLevel()));
}

// ---------------------------------------------------------------- units

// "Parent/Child" from the scene root.
std::string PathOf(const engine::Transform& transform) {
  // Starts with the object's own name and puts each ancestor in front: for C under B under A the
  // text grows from "C" to "B/C" to "A/B/C". A root object gives its bare name.
  std::string path = transform.GetGameObject().Name();
  for (const engine::Transform* t = transform.Parent(); t; t = t->Parent()) path = t->GetGameObject().Name() + "/" + path;
  return path;
}

// The live camera is static state of its class, so the context goes unused. Having none is worth
// reporting and still gives a line.
void CameraLines(const SummaryContext&, Lines& lines) {
  const engine::VirtualCamera* live = engine::VirtualCamera::Live();
  if (!live) {
    lines.push_back("Live camera: none");
    return;
  }
  // The scene pointer can be null, so it is tested before its name is read.
  const engine::Scene* scene = live->GetGameObject().GetScene();
  lines.push_back(fmt::format("Live camera: {} ({})", live->GetGameObject().Name(), scene ? scene->Name() : "no scene"));
}

// The manager holds pointers of several kinds, and the cast picks out the player's arrows. One
// without a target leaves the text alone, so "none" stays if no arrow is aimed; if several are,
// the last one wins.
void ArrowLines(const SummaryContext& context, Lines& lines) {
  auto destinations = Find<units::DestinationsManager>(context);
  if (!destinations) return;
  std::string target = "none";
  for (const auto& pointer : destinations->Pointers())
    if (const auto* arrow = dynamic_cast<const units::PlayerDirectionPointer*>(pointer.Get()); arrow && arrow->Target())
      target = PathOf(*arrow->Target());
  lines.push_back("Arrow points at: " + target);
}

// Every live component of class T in the loaded scenes, inactive objects included.
template <class T>
std::vector<T*> AllOf(const SummaryContext& context) {
  // Goes scene by scene and root by root. The pointers are borrowed from the scenes, so use them
  // before the world steps again or a scene unloads.
  std::vector<T*> out;
  for (engine::Scene* scene : context.world.Scenes())
    for (engine::GameObject* root : scene->RootObjects())
      for (T* found : root->GetComponentsInChildren<T>(true)) out.push_back(found);
  return out;
}

// ---------------------------------------------------------------- economy

// What the player carries and owns.
void PlayerItemsLines(const SummaryContext& context, Lines& lines) {
  auto inventory = Find<economy::InventoryManager>(context);
  if (!inventory) return;
  // Money and backpack are looked up separately, so a missing money container drops only the money
  // lines.
  if (economy::IItemsContainer* money = inventory->GetItemContainer("PlayerMoney").Get()) {
    // The text the money view displays, printed beside the real amount so that a view lagging
    // behind shows as two different numbers. If several views match, the last one's text is kept.
    std::string counter;
    for (presentation::SimpleItemView* view : AllOf<presentation::SimpleItemView>(context))
      if (view->_itemsContainerId == "PlayerMoney" && view->_moneyText)
        counter = fmt::format(" (counter \"{}\")", view->_moneyText->Text());
    lines.push_back(fmt::format("Money: {}{}", money->GetItemAmount("Money"), counter));
    // A tally that never attached has collected nothing, so the line is left out instead of
    // printing its figures.
    if (context.money && context.money->Attached())
      lines.push_back(fmt::format("Money this run: {} at the start, {} earned, {} spent", context.money->Start(),
                                  context.money->Earned(), context.money->Spent()));
  }
  if (economy::IItemsContainer* backpack = inventory->GetItemContainer("PlayerBackpack").Get()) {
    std::string items;
    // Null and zero stacks are skipped, and if that leaves nothing the line reads "nothing". The
    // comma depends on the text so far, not on the position, so a skipped first stack leaves no
    // stray separator.
    for (const auto& [id, stack] : backpack->Items())
      if (stack && stack->Amount() != 0) items += fmt::format("{}{} {}", items.empty() ? "" : ", ", id, stack->Amount());
    lines.push_back("Carried: " + (items.empty() ? std::string("nothing") : items));
  }
}

// The level of each upgrade ladder and the value it acts on: the player's speed and
// building speed, the backpack's capacity.
void UpgradeLines(const SummaryContext& context, Lines& lines) {
  auto upgrades = Find<economy::UpgradesManager>(context);
  if (!upgrades) return;
  // Speeds come from the Unit on the scene object, not from the registry entry that Player()
  // returns. Without it they read "none", but the line is still written.
  engine::GameObject* player = FindPlayer(context.world);
  auto* unit = player ? player->GetComponent<units::Unit>() : nullptr;
  auto inventory = Find<economy::InventoryManager>(context);
  economy::IItemsContainer* backpack = inventory ? inventory->GetItemContainer("PlayerBackpack").Get() : nullptr;
  // The upgrade data is cast across to see whether it also carries attributes. An unknown key,
  // data without attributes and a missing level all end as "none", since a dynamic_cast of null is
  // null.
  auto levelOf = [&](const std::string& key) {
    auto* data = dynamic_cast<fundamentals::IAttributable*>(upgrades->GetUpgradeData(key).Get());
    auto level = data ? data->GetAttribute<fundamentals::StaticsTag, fundamentals::LevelAttribute>() : nullptr;
    return level ? std::to_string(level->Value()) : std::string("none");
  };
  // Takes auto because movement speed and building speed are different attribute types. It also
  // handles a unit that lacks the attribute.
  auto valueOf = [](auto attribute) {
    return attribute ? engine::TwoDecimalsText(attribute->Value()) : std::string("none");
  };
  using fundamentals::CharacteristicsTag;
  const std::string speed = unit ? valueOf(unit->GetAttribute<CharacteristicsTag, units::MovementSpeedAttribute>()) : "none";
  const std::string building = unit ? valueOf(unit->GetAttribute<CharacteristicsTag, units::BuildingSpeedMultiplier>()) : "none";
  // The report uses this attribute's maximum, not its current value.
  auto capacity = backpack ? backpack->GetAttribute<CharacteristicsTag, fundamentals::CapacityAttribute>() : nullptr;
  lines.push_back(fmt::format("Upgrades: MovementSpeed {} (speed {}), BuildingSpeed {} (building speed x{}), Capacity {} "
                              "(capacity {})",
                              levelOf("MovementSpeed"), speed, levelOf("BuildingSpeed"), building, levelOf("Capacity"),
                              capacity ? std::to_string(capacity->MaxValue()) : std::string("none")));
}

// ---------------------------------------------------------------- gameplay

void HotelLines(const SummaryContext& context, Lines& lines) {
  // Floors are summed over the hotels of the loaded scenes. Without a hotel there is no line;
  // hotels without floors give "0 of 0".
  std::vector<gameplay::Hotel*> hotels = AllOf<gameplay::Hotel>(context);
  if (hotels.empty()) return;
  int built = 0, floors = 0;
  for (gameplay::Hotel* hotel : hotels)
    for (const auto& floor : hotel->Floors()) {
      // Counted before the null test, so an empty slot adds to the total but not to the built
      // floors: three slots, one null and one discovered, read "1 of 3".
      ++floors;
      if (floor && floor->IsDiscovered()) ++built;
    }
  lines.push_back(fmt::format("Floors built: {} of {}", built, floors));
}

// Writes one line per heap, hence none without heaps. The total is the number of spawn points, so
// it does not shrink as pickups are taken.
void MoneyHeapLines(const SummaryContext& context, Lines& lines) {
  for (gameplay::ItemsHeapContainer* heap : AllOf<gameplay::ItemsHeapContainer>(context))
    lines.push_back(fmt::format("Money heap: {} of {} pickups left{}", heap->ItemsLeft(), heap->_spawnPoints.size(),
                                heap->IsDiscovered() ? ", discovered" : ""));
}

// Inactivity is tested first, so a retired elevator is not described by its movement. HeadsToStart
// then serves twice: when true it means "going down" while moving and "at the bottom" once
// stopped.
void ElevatorLines(const SummaryContext& context, Lines& lines) {
  for (gameplay::Elevator* elevator : AllOf<gameplay::Elevator>(context)) {
    std::string state;
    if (!elevator->GetGameObject().ActiveInHierarchy())
      state = "retired";
    else if (elevator->IsMoving())
      state = elevator->HeadsToStart() ? "going down" : "going up";
    else
      state = elevator->HeadsToStart() ? "at the bottom" : "at the top";
    // Added whatever the state, a retired elevator included.
    if (elevator->Rider()) state += ", with a rider";
    lines.push_back("Elevator: " + state);
  }
}

// Pickups out in the level that nobody has taken yet.
void PickupLines(const SummaryContext& context, Lines& lines) {
  // An inactive pickup is not out in the level, and one with a receiver is already taken. The line
  // is written even for zero.
  int lying = 0;
  for (gameplay::CollectableItemContainer* pickup : AllOf<gameplay::CollectableItemContainer>(context))
    if (pickup->GetGameObject().ActiveInHierarchy() && !pickup->Receiver()) ++lying;
  lines.push_back(fmt::format("Pickups lying: {}", lying));
}

// The held device, the land plots cleared and the chosen customization options.
void DeviceLines(const SummaryContext& context, Lines& lines) {
  // The two halves are independent: without a player the device line is missing, but the plots are
  // still counted.
  if (fundamentals::IAttributable* player = Player(context)) {
    auto held = player->GetAttribute<fundamentals::VariablesTag, gameplay::ActiveDeviceAttribute>();
    // An attribute with an empty value means empty hands and prints "none"; a missing attribute
    // prints no line.
    gameplay::Device* device = held ? held->Value().Get() : nullptr;
    if (held) lines.push_back("Device held: " + (device ? device->GetGameObject().Name() : std::string("none")));
  }
  std::vector<gameplay::LandPlotDiscoverable*> plots = AllOf<gameplay::LandPlotDiscoverable>(context);
  if (plots.empty()) return;
  int cleared = 0;
  for (gameplay::LandPlotDiscoverable* plot : plots)
    if (plot->IsDiscovered()) ++cleared;
  lines.push_back(fmt::format("Plots cleared: {} of {}", cleared, plots.size()));
}

// Options appear in the order the manager yields them. A manager without options prints "none",
// while no manager means no line.
void CustomizationLines(const SummaryContext& context, Lines& lines) {
  auto customizations = Find<gameplay::CustomizationsManager>(context);
  if (!customizations) return;
  std::string options;
  for (const auto& [id, option] : customizations->Options())
    options += fmt::format("{}{} {}", options.empty() ? "" : ", ", id, option);
  lines.push_back("Customizations: " + (options.empty() ? std::string("none") : options));
}

// The name comes from the player's attribute and the arms from what is really rendered, so the
// line shows whether the two agree. Without an arms renderer it ends after the name.
void CharacterLines(const SummaryContext& context, Lines& lines) {
  fundamentals::IAttributable* player = Player(context);
  auto character = player ? player->GetAttribute<fundamentals::CharactersTag, units::CharacterAttribute>() : nullptr;
  if (!character) return;
  std::string line = "Character: " + character->Value();
  // The look as the arms renderer shows it: the character's, or the wardrobe's.
  for (units::CharacterAttributeHandler* handler : AllOf<units::CharacterAttributeHandler>(context))
    if (engine::SkinnedMeshRenderer* arms = handler->_armsMeshRenderer.Get()) {
      // Mesh and material can be missing independently, so each has its own fallback text.
      engine::Mesh* mesh = arms->SharedMesh().Get();
      engine::Material* material = arms->SharedMaterial().Get();
      line += fmt::format(", arms {} in {}", mesh ? mesh->Name() : "no mesh", material ? material->Name() : "no material");
      // Stops at the first handler with an arms renderer; going on would append a second "arms"
      // part to the same line.
      break;
    }
  lines.push_back(line);
}

// Over the run's levels: the vehicles the level controllers sent and the visitors
// paid for in their hotels.
void VisitorLines(const SummaryContext& context, Lines& lines) {
  // Taken from the tally because a scene search would find only the levels still loaded, not those
  // left earlier in the run.
  if (!context.levels) return;
  lines.push_back(fmt::format("Vehicles sent: {}, visitors served: {}", context.levels->VehiclesSent(),
                              context.levels->VisitorsServed()));
}

// ---------------------------------------------------------------- presentation

void QuestLines(const SummaryContext& context, Lines& lines) {
  auto quests = Find<presentation::QuestsManager>(context);
  if (!quests) return;
  std::string states;
  for (const auto& [id, quest] : quests->Quests()) {
    // Completed is tested first, so a quest with both flags set reads "completed". "new" means
    // neither is set.
    const char* state = quest->IsCompleted() ? "completed" : quest->IsActivated() ? "active" : "new";
    states += fmt::format("{}{} {}", states.empty() ? "" : ", ", id, state);
  }
  lines.push_back("Quests: " + (states.empty() ? std::string("none") : states));
}

// The passed sequences in the order passed, then each running one at its step.
void TutorialLines(const SummaryContext& context, Lines& lines) {
  auto tutorial = Find<presentation::TutorialManager>(context);
  if (!tutorial) return;
  std::string passed, running;
  for (const std::string& id : tutorial->PassedTutorialSequences()) passed += (passed.empty() ? "" : ", ") + id;
  // A running sequence whose asset reference is empty has no id to print and is skipped.
  for (const auto& sequence : tutorial->RunningSequences())
    if (const presentation::TutorialSequence* asset = sequence.sequence.Get())
      running += fmt::format("{}{} at {}", running.empty() ? "" : ", ", asset->Id(), sequence.step);
  lines.push_back(fmt::format("Tutorial: passed {}; running {}", passed.empty() ? "none" : passed,
                              running.empty() ? "none" : running));
  // Tells "not counted", which gives no line, from "counted but nothing applied", which gives
  // "none".
  if (!context.tutorial || !context.tutorial->Attached()) return;
  std::string applied;
  for (const auto& [kind, times] : context.tutorial->Applied())
    applied += fmt::format("{}{} {}", applied.empty() ? "" : ", ", kind, times);
  lines.push_back("Tutorial step behaviours applied: " + (applied.empty() ? std::string("none") : applied));
}

// The HUD's level counter as it reads.
void LevelProgressLines(const SummaryContext& context, Lines& lines) {
  // Reads the labels, not the levels manager, so the line shows what is on screen. A missing label
  // prints as empty quotes.
  engine::GameObject* object = context.world.FindObject("LevelProgress");
  auto* view = object ? object->GetComponent<presentation::LevelProgressView>() : nullptr;
  if (!view) return;
  const engine::ui::TextLabel* level = view->_levelLabel.Get();
  const engine::ui::TextLabel* progress = view->_progressLabel.Get();
  lines.push_back(fmt::format("Level progress: \"{}\", \"{}\"", level ? level->Text() : "", progress ? progress->Text() : ""));
}

// The floors' stay rings that show now, with what is left of their fill.
void StayRingLines(const SummaryContext& context, Lines& lines) {
  std::vector<presentation::OccupieFloorTimeView*> views = AllOf<presentation::OccupieFloorTimeView>(context);
  if (views.empty()) return;
  std::string shown;
  for (presentation::OccupieFloorTimeView* view : views) {
    const engine::GameObject* container = view->_container.Get();
    // The container decides whether a ring shows, as it can be hidden while the view's own object
    // stays active.
    if (!container || !container->ActiveInHierarchy()) continue;
    const engine::ui::Image* ring = view->_recoverFillImage.Get();
    // A view without a ring image is still listed, with a fill of zero.
    shown += fmt::format("{}{} {}", shown.empty() ? "" : ", ", view->GetGameObject().Name(),
                         engine::TwoDecimalsText(ring ? ring->FillAmount() : 0.0f));
  }
  lines.push_back("Stay rings shown: " + (shown.empty() ? std::string("none") : shown));
}

// The world-space panels that turn with the camera: how many have a camera to face.
void FacingPanelLines(const SummaryContext& context, Lines& lines) {
  // A panel counts as facing once its canvas has a camera; its actual rotation is not measured.
  // Five panels with one lacking a camera read "4 of 5".
  std::vector<presentation::WorldCanvasRotation*> panels = AllOf<presentation::WorldCanvasRotation>(context);
  if (panels.empty()) return;
  int facing = 0;
  for (presentation::WorldCanvasRotation* panel : panels) {
    const engine::ui::Canvas* canvas = panel->_canvas.Get();
    if (canvas && canvas->WorldCamera().Get()) ++facing;
  }
  lines.push_back(fmt::format("Panels facing the camera: {} of {}", facing, panels.size()));
}

// Each typed label: its text and how much of it shows, or that it is hidden.
void TypedLabelLines(const SummaryContext& context, Lines& lines) {
  for (presentation::TextMeshProTyper* typer : AllOf<presentation::TextMeshProTyper>(context)) {
    const engine::ui::TextLabel* label = typer->TextComponent().Get();
    if (!label) continue;
    const std::string name = typer->GetGameObject().Name();
    // Tests the label's own object, which need not be the typer's. A hidden label gives neither
    // text nor counts.
    if (!label->GetGameObject().ActiveInHierarchy()) {
      lines.push_back(fmt::format("Typed label {}: hidden", name));
      continue;
    }
    // The two counts tell how far the typing got: with 2 of 5 characters out, the line ends "2 of
    // 5 shown".
    lines.push_back(fmt::format("Typed label {}: \"{}\", {} of {} shown", name, label->Text(),
                                label->VisibleCharacterCount(), label->CharacterCount()));
  }
}

// The base scene's music: its clip and whether it plays.
void MusicLines(const SummaryContext& context, Lines& lines) {
  // Clip and playback are reported apart, since a stopped source can still hold its clip.
  engine::GameObject* music = context.world.FindObject("Music");
  auto* source = music ? music->GetComponent<engine::AudioSource>() : nullptr;
  if (!source) return;
  const engine::AudioClip* clip = source->Clip().Get();
  lines.push_back(fmt::format("Music: {} ({})", clip ? clip->Name() : std::string("no clip"),
                              source->IsPlaying() ? "playing" : "not playing"));
}

// The player's animator: the state of its base layer.
void PlayerAnimatorLines(const SummaryContext& context, Lines& lines) {
  engine::GameObject* player = context.world.FindObject("Player");
  auto* animator = player ? player->GetComponent<engine::Animator>() : nullptr;
  // Layer 0 is read next, so an animator without layers has to stop here.
  if (!animator || animator->LayerCount() == 0) return;
  const std::string& state = animator->CurrentStateName(0);
  lines.push_back("Player animator: " + (state.empty() ? std::string("no state") : state));
}

// ---------------------------------------------------------------- the run

void RouteLines(const SummaryContext& context, Lines& lines) {
  // The list of level routes and the single route are separate inputs; either can be absent
  // without affecting the other's lines.
  if (const std::vector<std::string>* started = context.levelRoutes) {
    // Repeats in a row counted: "Level1, Level2, LoopLevel1 x3".
    std::string names;
    // j runs to the first different name, so j - i is the length of the repeat, at least 1. For A,
    // B, B, B, A the index i goes 0, 1, 4, 5 and the text is "A, B x3, A".
    for (std::size_t i = 0; i < started->size();) {
      std::size_t j = i;
      while (j < started->size() && (*started)[j] == (*started)[i]) ++j;
      names += fmt::format("{}{}{}", names.empty() ? "" : ", ", (*started)[i], j - i > 1 ? fmt::format(" x{}", j - i) : "");
      i = j;
    }
    // The number counts repeats too: that example reads 5, not 3. An empty list prints 0 without
    // brackets.
    lines.push_back(fmt::format("Level routes started: {}{}", started->size(), names.empty() ? "" : " (" + names + ")"));
  }
  const RouteDriver* route = context.route;
  if (!route) return;
  // Counts point steps only, because PointsReached holds no taps. A route of three points and two
  // taps with two points reached reads "2 of 3".
  std::size_t points = 0;
  for (const RouteStep& step : route->Steps())
    if (step.kind == RouteStep::Kind::Point) ++points;
  std::string reached;
  // The g format drops trailing zeros, so 1.5 and 4.0 print as "(1.5, 4)".
  for (const RouteStep& step : route->PointsReached()) reached += fmt::format(" ({:g}, {:g})", step.x, step.z);
  lines.push_back(fmt::format("Route points reached: {} of {}{}", route->PointsReached().size(), points,
                              reached.empty() ? "" : ":" + reached));
  // Taps count here, so steps can remain after the last point is reached; the status says what the
  // route waits for.
  lines.push_back(fmt::format("Route steps done: {} of {} ({})", route->StepsDone(), route->Steps().size(),
                              route->Status()));
}

}  // namespace

// The order of calls is the order of the printed lines. Call this while the world and the
// container are still alive, as the functions read live objects; the returned text does not depend
// on them.
std::vector<std::string> SummaryLines(const SummaryContext& context) {
  Lines lines;
  LevelLines(context, lines);
  CameraLines(context, lines);
  ArrowLines(context, lines);
  HotelLines(context, lines);
  PickupLines(context, lines);
  VisitorLines(context, lines);
  PlayerItemsLines(context, lines);
  UpgradeLines(context, lines);
  MoneyHeapLines(context, lines);
  ElevatorLines(context, lines);
  DeviceLines(context, lines);
  CustomizationLines(context, lines);
  CharacterLines(context, lines);
  QuestLines(context, lines);
  TutorialLines(context, lines);
  LevelProgressLines(context, lines);
  StayRingLines(context, lines);
  FacingPanelLines(context, lines);
  TypedLabelLines(context, lines);
  MusicLines(context, lines);
  PlayerAnimatorLines(context, lines);
  RouteLines(context, lines);
  return lines;
}

}  // namespace app
