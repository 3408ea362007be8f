/*
 * Declares the one call that registers the elevator's types.
 */
#pragma once

namespace gameplay {
void RegisterElevatorTypes();
}
