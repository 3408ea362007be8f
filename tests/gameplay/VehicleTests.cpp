// Vehicles: the visitor templates of consecutive seats, the trip along the road (one
// stop, a second's wait, the end of the road), seats filled before any stop, and the
// visitors riding under their seats.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "LevelTestSupport.h"
#include "gameplay/vehicles/PathMovementHandler.h"
#include "gameplay/vehicles/Vehicle.h"
#include "gameplay/visitors/VisitorUnit.h"
#include "units/movement/MovementStrategies.h"

using namespace gameplay;
using namespace gameplay::testing;
using engine::GameObject;
using engine::Ref;

namespace {

std::shared_ptr<VisitorTemplate> Template(const char* key = "Prefabs/Visitors/VisitorA") {
  return std::make_shared<VisitorTemplate>(fundamentals::ComponentReference<VisitorUnit>(key));
}

class Vehicles : public ::testing::Test {
 protected:
  Vehicles() {
    world.Settle();
    world.Restore({"hotel-0", "hotel-1", "hotel-2", "hotel-3"});
    hotel = &world.MakeHotel(4, 20.0f);
    world.Controller();  // publishes the road and the leave point
  }

  Vehicle& MakeVehicle(int seats, std::vector<std::shared_ptr<VisitorTemplate>> templates, float speed = 10) {
    GameObject* object = world.level->Make("Vehicle");
    auto* vehicle = object->AddComponent<Vehicle>();
    vehicle->_visitorsContract = std::move(templates);
    vehicle->AddAttribute<CharacteristicsTag, units::MovementSpeedAttribute>(
        nullptr, std::make_shared<units::MovementSpeedAttribute>(speed, 0.0f, 0.0f));
    vehicle->AddAttribute<CharacteristicsTag, units::RotationSpeedAttribute>(
        nullptr, std::make_shared<units::RotationSpeedAttribute>(10.0f, 0.0f, 0.0f));
    auto& points = vehicle->Attributes()[vehicle->GetTag<PointsTag>()];
    for (int i = 0; i < seats; ++i) {
      GameObject* seat = world.level->Make("Seat", &object->GetTransform());
      seat->GetTransform().SetLocalPosition({static_cast<float>(i) - 0.5f, 0.3f, 0});
      points.push_back(std::make_shared<SpawnPointAttribute>(Ref<engine::Transform>(&seat->GetTransform())));
    }
    auto* handler = object->AddComponent<PathMovementHandler>();
    handler->SetAttributable(Ref<fundamentals::IAttributable>(vehicle));
    handler->_transform = Ref<engine::Transform>(&object->GetTransform());
    handler->_movementBehaviour = std::make_shared<units::TransformMovement>(Ref<engine::Transform>(&object->GetTransform()));
    vehicle->OnAttributeAdded.Subscribe([this](const fundamentals::TagPtr&, const fundamentals::AttributePtr& a) {
      if (dynamic_cast<units::DestinationReachedEffect*>(a.get())) ++reached;
    });
    vehicle->OnReleased.Subscribe([this](fundamentals::IAssetInstance&) { ++released; });
    world.level->Activate(*object);
    return *vehicle;
  }

  // Starts a trip and steps until its seats are filled; the template of each seat. A
  // seat's template is picked when the previous visitor has arrived (the first within
  // Initiailize), and a visitor takes at least a frame to arrive.
  std::vector<VisitorTemplate*> Fill(Vehicle& vehicle) {
    vehicle.Initiailize(*hotel);
    std::vector<VisitorTemplate*> picks;
    if (vehicle.LastContract() && !vehicle.TripInitialized()) picks.push_back(vehicle.LastContract().get());
    for (int i = 0; i < 600 && !vehicle.TripInitialized(); ++i) {
      const std::size_t before = vehicle.Visitors().size();
      world.Step();
      if (vehicle.Visitors().size() > before && !vehicle.TripInitialized()) picks.push_back(vehicle.LastContract().get());
    }
    EXPECT_TRUE(vehicle.TripInitialized());
    return picks;
  }

  static float Value(Vehicle& vehicle, auto attribute) {
    using A = std::remove_pointer_t<decltype(attribute)>;
    return vehicle.GetAttribute<VariablesTag, A>()->Value();
  }
  static bool Riding(VisitorUnit& visitor) { return visitor.ContainAttribute<EffectsTag, DrivingEffectAttribute>(); }

  HotelWorld world{"vehicles"};
  Hotel* hotel = nullptr;
  int reached = 0, released = 0;
};

TEST_F(Vehicles, ConsecutiveVisitorsNeverShareATemplateAlsoFromOneTripToTheNext) {
  std::vector<std::shared_ptr<VisitorTemplate>> templates{Template(), Template(), Template()};
  Vehicle& vehicle = MakeVehicle(3, templates);
  std::vector<VisitorTemplate*> picks;
  for (int trip = 0; trip < 6; ++trip) {
    std::vector<VisitorTemplate*> seats = Fill(vehicle);
    ASSERT_EQ(seats.size(), 3u);
    picks.insert(picks.end(), seats.begin(), seats.end());
    vehicle.Release();
  }
  for (std::size_t i = 1; i < picks.size(); ++i) EXPECT_NE(picks[i], picks[i - 1]) << "seat " << i;
  for (const auto& t : templates) EXPECT_NE(std::find(picks.begin(), picks.end(), t.get()), picks.end());
}

// With one template it is used again for every seat; without any the trip carries no one.
TEST_F(Vehicles, OneTemplateFillsEverySeatAndNoneFillsNone) {
  auto only = Template();
  Vehicle& single = MakeVehicle(2, {only});
  EXPECT_EQ(Fill(single), (std::vector<VisitorTemplate*>{only.get(), only.get()}));
  Vehicle& empty = MakeVehicle(2, {});
  EXPECT_TRUE(Fill(empty).empty());
  EXPECT_TRUE(empty.Visitors().empty());
}

TEST_F(Vehicles, AVehicleStopsOnceWaitsASecondDrivesOnAndIsReleasedAtTheEndWithItsDistancesZeroed) {
  Vehicle& vehicle = MakeVehicle(2, {Template(), Template("Prefabs/Visitors/VisitorB")});
  Fill(vehicle);
  ASSERT_EQ(vehicle.Visitors().size(), 2u);
  EXPECT_FLOAT_EQ(Value(vehicle, (DestinationDistanceAttribute*)nullptr), 20.0f);
  // Riding under their seats, with the vehicle.
  world.Step(30);
  for (const Ref<VisitorUnit>& visitor : vehicle.Visitors()) {
    EXPECT_TRUE(Riding(*visitor));
    EXPECT_TRUE(visitor->GetTransform().IsChildOf(vehicle.GetTransform()));
  }
  EXPECT_GT(vehicle.GetTransform().Position().x, -20.0f);

  int frames = 0;
  while (Value(vehicle, (TraveledDistanceAttribute*)nullptr) < 20.0f && frames++ < 600) world.Step();
  world.Step(2);
  EXPECT_EQ(reached, 1);
  for (const Ref<VisitorUnit>& visitor : vehicle.Visitors()) {
    EXPECT_FALSE(Riding(*visitor));
    EXPECT_EQ(visitor->GetTransform().Parent(), nullptr);
  }
  const engine::Vector3 stopped = vehicle.GetTransform().Position();
  world.StepSeconds(0.9f);
  EXPECT_EQ(vehicle.GetTransform().Position(), stopped);
  world.StepSeconds(0.2f);
  EXPECT_FLOAT_EQ(Value(vehicle, (DestinationDistanceAttribute*)nullptr), 40.0f);

  for (frames = 0; released == 0 && frames < 600; ++frames) world.Step();
  EXPECT_EQ(released, 1);
  EXPECT_EQ(reached, 2);  // the stop and the end of the road
  EXPECT_FLOAT_EQ(Value(vehicle, (TraveledDistanceAttribute*)nullptr), 0.0f);
  EXPECT_FLOAT_EQ(Value(vehicle, (DestinationDistanceAttribute*)nullptr), 0.0f);
  EXPECT_FLOAT_EQ(Value(vehicle, (ProgressAttribute*)nullptr), 0.0f);
  world.Step(60);
  EXPECT_EQ(released, 1);
}

// A reused vehicle placed past its stop before its seats are filled stops only once
// they are: no visitor of the trip keeps riding.
TEST_F(Vehicles, AReusedVehicleNeverStopsBeforeItsSeatsAreFilled) {
  Vehicle& vehicle = MakeVehicle(2, {Template(), Template("Prefabs/Visitors/VisitorB")});
  Fill(vehicle);
  for (int i = 0; released == 0 && i < 1200; ++i) world.Step();
  ASSERT_EQ(released, 1);

  vehicle.Initiailize(*hotel);
  EXPECT_FALSE(vehicle.TripInitialized());
  vehicle.GetAttribute<VariablesTag, TraveledDistanceAttribute>()->SetValue(25.0f);
  for (int i = 0; i < 600 && !vehicle.TripInitialized(); ++i) world.Step();
  world.Step(3);
  ASSERT_EQ(vehicle.Visitors().size(), 2u);
  for (const Ref<VisitorUnit>& visitor : vehicle.Visitors()) {
    EXPECT_FALSE(Riding(*visitor));
    EXPECT_EQ(visitor->GetTransform().Parent(), nullptr);
  }
}

}  // namespace
