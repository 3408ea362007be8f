#pragma once
// Moving characters. Game logic commands a unit through its attributes (the
// destination point and the speed multiplier under the variables tag); a destination
// handler on the same object moves it.
#include "economy/interplay/IInterplayObject.h"
#include "engine/scene/Component.h"
#include "fundamentals/attributes/Attributable.h"

namespace units {

// The player and the visitors; interplay controllers react to it.
class Unit : public fundamentals::AttributableMonoBehaviour, public virtual economy::IInterplayObject {};

// The base of the components that steer a unit.
class UnitController : public engine::Component {};

}  // namespace units
