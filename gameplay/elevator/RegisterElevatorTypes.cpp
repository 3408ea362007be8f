/*
 * Registers the elevator component, its moving handler and the floor reaction, each under a name
 * equal to its class name.
 */
#include "gameplay/elevator/RegisterElevatorTypes.h"

#include "gameplay/RegisterClass.h"
#include "gameplay/elevator/Elevator.h"
#include "gameplay/elevator/ElevatorBehaviours.h"

namespace gameplay {

void RegisterElevatorTypes() {
  Add<Elevator>("Elevator");
  Add<ElevatorHandleMovingAttribute>("ElevatorHandleMovingAttribute");
  Add<AppendElevatorToFloor>("AppendElevatorToFloor");
}

}  // namespace gameplay
