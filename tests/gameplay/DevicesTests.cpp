// Devices: the family's answers to each command, the held and preset devices and
// their handlers, and the give-back.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/runtime/World.h"
#include "engine/serialization/TypeRegistry.h"
#include "fundamentals/attributes/Tags.h"
#include "gameplay/RegisterTypes.h"
#include "gameplay/devices/DeviceAttributes.h"
#include "gameplay/devices/DeviceHandlers.h"
#include "gameplay/devices/Devices.h"
#include "units/units/Unit.h"

using namespace gameplay;
using engine::GameObject;
using engine::Ref;
using fundamentals::EffectsTag;
using fundamentals::IAttributable;

namespace {

// The class names of the markers an attributable holds under the effects tag.
std::set<std::string> Markers(IAttributable& a) {
  // Being a set, the result ignores the order in which markers were added and shows two markers of
  // one class as a single name.
  std::set<std::string> out;
  for (const auto& m : a.GetAttributes<EffectsTag, fundamentals::IAttribute>()) {
    // "Implementations.Gameplay.<class>, Gameplay"
    std::string name = engine::TypeRegistry::DisplayName(typeid(*m));
    // The 9 is the length of "Gameplay.". For "Implementations.Gameplay.MapDevice, Gameplay" the
    // search stops at the namespace part, since the trailing assembly name has no dot after it,
    // and the substring up to the comma is "MapDevice".
    std::size_t start = name.find("Gameplay.") + 9;
    out.insert(name.substr(start, name.find(',') - start));
  }
  return out;
}

class Devices : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gameplay::RegisterTypes(); }

 public:
  template <class D>
  D& MakeDevice(const std::string& name) {
    // The object is switched off before the device is added, so a test can set ammunition first
    // and the device becomes active through Activate, not by being created.
    auto* object = GameObject::Create(name);
    object->SetActive(false);
    return *object->AddComponent<D>();
  }
  // A handler bound to `attributable`, on an object of its own, enabled.
  template <class H>
  H& Bind(IAttributable& attributable, const std::function<void(H&)>& setup = {}) {
    auto* object = GameObject::Create("Handler");
    // Inactive while it is being set up: the handler's enabling must find the attributable and
    // whatever `setup` assigns already in place, so SetActive(true) comes last.
    object->SetActive(false);
    auto* handler = object->AddComponent<H>();
    handler->SetAttributable(Ref<IAttributable>(&attributable));
    if (setup) setup(*handler);
    object->SetActive(true);
    return *handler;
  }
  // Gives the unit a device slot and returns it, so that the test can change its value later. The
  // attribute type is the same in both cases; only the tag tells them apart, Parameters for the
  // preset device and Variables for the held one.
  std::shared_ptr<ActiveDeviceAttribute> Slot(units::Unit& u, bool preset) {
    auto slot = std::make_shared<ActiveDeviceAttribute>();
    if (preset)
      u.AddAttribute<fundamentals::ParametersTag, ActiveDeviceAttribute>(nullptr, slot);
    else
      u.AddAttribute<fundamentals::VariablesTag, ActiveDeviceAttribute>(nullptr, slot);
    return slot;
  }

  // Declared before `owner`, whose initializer already creates a game object: members are
  // initialised in the order of declaration and destroyed in reverse.
  engine::World world;
  units::Unit& owner = *GameObject::Create("Owner")->AddComponent<units::Unit>();
};

TEST_F(Devices, EachClassAnswersItsCommandsAndDeactivationClearsTheOwner) {
  struct Case {
    const char* what;
    std::function<UsableDevice&(Devices&)> make;
    std::function<void(UsableDevice&)> steps;
    std::set<std::string> onDevice, onOwner;
  };
  // Each row runs without handlers, so the markers that the commands leave stay in place and can
  // be compared. An even number of toggling commands (light on and off, rifle aimed and lowered)
  // must leave nothing on either side.
  const std::vector<Case> cases = {
      {"flashlight used once", [](Devices& t) -> UsableDevice& { return t.MakeDevice<FlashlightDevice>("Light"); },
       [](UsableDevice& d) { d.Use(); }, {"ShineEffectAttribute"}, {"ShineEffectAttribute"}},
      {"flashlight used twice", [](Devices& t) -> UsableDevice& { return t.MakeDevice<FlashlightDevice>("Light"); },
       [](UsableDevice& d) { d.Use(); d.Use(); }, {}, {}},
      {"pistol fired, reloaded, alternative use",
       [](Devices& t) -> UsableDevice& {
         // With one round loaded, the first Use shoots, the second finds nothing to fire, and
         // Refresh reloads because 0 is below 3. The alternative use leaves its marker on the
         // pistol alone, which is why the owner's expected set is one shorter.
         auto& p = t.MakeDevice<PistolDevice>("Pistol");
         p._ammoMaxAmount = 3;
         p._ammoAmount = 1;
         return p;
       },
       [](UsableDevice& d) { d.Use(); d.Use(); d.Refresh(); d.AlternativeUse(); },
       {"ShootEffectAttribute", "ReloadEffectAttribute", "UseEffectAttribute"},
       {"ShootEffectAttribute", "ReloadEffectAttribute"}},
      {"full pistol refreshed",
       [](Devices& t) -> UsableDevice& {
         // At 2 of 2 there is nothing to reload, so Refresh must not leave a reload marker.
         auto& p = t.MakeDevice<PistolDevice>("Pistol");
         p._ammoMaxAmount = 2;
         p._ammoAmount = 2;
         return p;
       },
       [](UsableDevice& d) { d.Refresh(); }, {}, {}},
      {"rifle aimed", [](Devices& t) -> UsableDevice& { return t.MakeDevice<RifleDevice>("Rifle"); },
       [](UsableDevice& d) { d.AlternativeUse(); }, {"AimEffectAttribute"}, {"AimEffectAttribute"}},
      {"rifle aimed and lowered", [](Devices& t) -> UsableDevice& { return t.MakeDevice<RifleDevice>("Rifle"); },
       [](UsableDevice& d) { d.AlternativeUse(); d.AlternativeUse(); }, {}, {}},
      {"map", [](Devices& t) -> UsableDevice& { return t.MakeDevice<MapDevice>("Map"); },
       [](UsableDevice& d) { d.Use(); d.AlternativeUse(); d.Refresh(); }, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new unit for each row, so that markers from one device cannot turn up in the next
    // comparison.
    units::Unit& unit = *GameObject::Create("Unit")->AddComponent<units::Unit>();
    UsableDevice& device = c.make(*this);
    device.Activate(&unit);
    EXPECT_TRUE(device.GetGameObject().ActiveSelf());
    c.steps(device);
    EXPECT_EQ(Markers(device), c.onDevice);
    EXPECT_EQ(Markers(unit), c.onOwner);
    // The markers were compared before this call because deactivating takes the device's markers
    // off the owner again.
    device.Deactivate();
    EXPECT_TRUE(Markers(unit).empty());
    EXPECT_EQ(device.Owner(), nullptr);
    EXPECT_FALSE(device.GetGameObject().ActiveSelf());
  }
}

TEST_F(Devices, WeaponHandlersConsumeTheirMarkersAndTheLightFollowsTheShine) {
  auto& pistol = MakeDevice<PistolDevice>("Pistol");
  pistol._ammoMaxAmount = 2;
  pistol._ammoAmount = 1;
  pistol.Activate(&owner);
  Bind<ShootAttributeHandler>(pistol);
  Bind<ReloadAttributeHandler>(pistol);
  // Capturing starts after the handlers are bound, so the two lines expected below come from the
  // commands alone.
  engine::LogCapture log;
  pistol.Use();
  pistol.Use();  // no ammunition left: nothing
  // The ammunition goes 1, 0, 0 and then back to the maximum of 2. The refused second shot logs
  // nothing, hence two lines and not three.
  pistol.Refresh();
  EXPECT_EQ(pistol._ammoAmount, 2);
  EXPECT_TRUE(Markers(pistol).empty());
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(log.Lines()[0].text, "Shoot");
  EXPECT_EQ(log.Lines()[1].text, "Reloaded");
  EXPECT_EQ(log.Lines()[1].level, engine::LogLevel::Info);

  auto& light = MakeDevice<FlashlightDevice>("Light");
  auto* bulb = GameObject::Create("Bulb");
  bulb->SetActive(false);
  // Bound to the owner, not to the light: the flashlight puts its shine marker on both, and this
  // handler must follow the owner's copy as it comes and goes.
  Bind<FlashlightShineAttributeHandler>(owner, [&](auto& h) { h._lightObject = bulb; });
  light.Activate(&owner);
  light.Use();
  EXPECT_TRUE(bulb->ActiveSelf());
  light.Use();
  EXPECT_FALSE(bulb->ActiveSelf());

  auto& rifle = MakeDevice<RifleDevice>("Rifle");
  auto* weapon = &GameObject::Create("Weapon")->GetTransform();
  // This handler listens to the rifle itself. Aiming adds the marker and moves the weapon to the
  // aim position; lowering removes it and brings back the hip position.
  Bind<AimAttributeHandler>(rifle, [&](auto& h) {
    h._weaponTransform = weapon;
    h._hipShootingPosition = {0, 1, 0};
    h._aimShootingPosition = {0, 1.5f, 0.5f};
  });
  rifle.Activate(&owner);
  rifle.AlternativeUse();
  EXPECT_EQ(weapon->Position(), engine::Vector3(0, 1.5f, 0.5f));
  rifle.AlternativeUse();
  EXPECT_EQ(weapon->Position(), engine::Vector3(0, 1, 0));
}

TEST_F(Devices, TheHeldDeviceIsActivatedReplacedKeptAndGivenBack) {
  auto held = Slot(owner, false);
  auto& light = MakeDevice<FlashlightDevice>("Light");
  auto& map = MakeDevice<MapDevice>("Map");
  held->SetValue(&light);  // held before the handler is enabled
  auto& handler = Bind<ActiveDeviceAttributeHandler>(owner);
  EXPECT_EQ(light.Owner(), &owner);  // activated at once
  EXPECT_TRUE(light.GetGameObject().ActiveSelf());

  // Replacing the value does both halves of the swap: the old device is switched off and the new
  // one receives the owner.
  held->SetValue(&map);
  EXPECT_FALSE(light.GetGameObject().ActiveSelf());
  EXPECT_EQ(map.Owner(), &owner);

  int changes = 0;
  held->OnChanged.Subscribe([&](fundamentals::IAttribute&) { ++changes; });
  // Deactivated behind the slot's back, so the slot still holds the map. If setting the same value
  // were treated as a change, the map would come back on and the counter would move.
  map.Deactivate();
  held->SetValue(&map);  // the same device: nothing, not even a reactivation
  EXPECT_EQ(changes, 0);
  EXPECT_FALSE(map.GetGameObject().ActiveSelf());
  // Switched on again by hand, so that the give-back below has an active device to put away.
  map.Activate(&owner);

  // One marker on the owner triggers the whole give-back: the handler removes the marker, empties
  // the slot and deactivates the map, and listeners hear of it as a single change.
  owner.AddAttribute<EffectsTag, DeactivateDeviceAttribute>();
  EXPECT_TRUE(Markers(owner).empty());
  EXPECT_FALSE(held->Value());
  EXPECT_FALSE(map.GetGameObject().ActiveSelf());
  EXPECT_EQ(handler.ActiveDevice(), nullptr);
  EXPECT_EQ(changes, 1);

  // A destroyed device equals none.
  Ref<Device> gone(&MakeDevice<MapDevice>("Gone"));
  // The slot is already empty at this point, so assigning a reference to a destroyed object is no
  // change and the count stays at 1.
  engine::Object::DestroyImmediate(&gone->GetGameObject());
  held->SetValue(gone);
  EXPECT_EQ(changes, 1);
}

TEST_F(Devices, CommandsGoToThePresetDeviceAndAreRemovedEitherWay) {
  auto preset = Slot(owner, true);
  Bind<UseAttributeHandler>(owner);
  Bind<AlternativeUseAttributeHandler>(owner);
  Bind<RefreshAttributeHandler>(owner);
  auto& controller = *GameObject::Create("Controller")->AddComponent<ActiveDeviceController>();
  controller._attributable = Ref<IAttributable>(&owner);
  // The controller was added to an active object before it had an attributable. Switching it off
  // and on runs its enabling again, this time with the owner set.
  controller.GetGameObject().SetActive(false);
  controller.GetGameObject().SetActive(true);

  owner.AddAttribute<EffectsTag, UseEffectAttribute>();  // no preset device: only removed
  EXPECT_TRUE(Markers(owner).empty());

  auto& rifle = MakeDevice<RifleDevice>("Rifle");
  rifle._ammoMaxAmount = 5;
  rifle._ammoAmount = 5;
  preset->SetValue(&rifle);
  EXPECT_EQ(rifle.Owner(), &owner);  // the controller activates it
  owner.AddAttribute<EffectsTag, UseEffectAttribute>();
  owner.AddAttribute<EffectsTag, AlternativeUseEffectAttribute>();
  owner.AddAttribute<EffectsTag, RefreshEffectAttribute>();
  // Only the Use spends a round, 5 to 4. That also makes the Refresh count as a reload, but with
  // no reload handler bound here the ammunition is not filled up.
  EXPECT_EQ(rifle._ammoAmount, 4);
  // The three command markers are gone, and what remains are the rifle's own effects copied to its
  // owner.
  EXPECT_EQ(Markers(owner), (std::set<std::string>{"ShootEffectAttribute", "AimEffectAttribute", "ReloadEffectAttribute"}));

  auto& light = MakeDevice<FlashlightDevice>("Light");
  // Replacing the preset deactivates the rifle, which in turn clears the three effects it had left
  // on the owner.
  preset->SetValue(&light);
  EXPECT_FALSE(rifle.GetGameObject().ActiveSelf());
  EXPECT_TRUE(Markers(owner).empty());
  EXPECT_EQ(light.Owner(), &owner);
}

}  // namespace
