/*
 * Measures elapsed time by subtracting a stored start from the engine clock, so no ticking is
 * needed; a reset only moves that start.
 */
#include "fundamentals/utilities/Timers.h"

#include "engine/core/Time.h"

namespace fundamentals {

PassiveStopWatch::PassiveStopWatch() : _startTime(engine::Time::TimeSinceStart()) {}

float PassiveStopWatch::CurrentTime() const { return engine::Time::TimeSinceStart() - _startTime; }

bool PassiveStopWatch::CheckTime(float time) const { return time <= engine::Time::TimeSinceStart() - _startTime; }

void PassiveStopWatch::ResetTime() { _startTime = engine::Time::TimeSinceStart(); }

}  // namespace fundamentals
