#pragma once
// Time of the current frame, read by game code and waits. The engine's frame loop
// owns the values: headless runs advance a fixed frame time (default 1/60 s) and a
// fixed physics step (0.02 s), so a run is deterministic.
//
// Promises: Time() (scaled time since start) is constant within a frame; DeltaTime()
// is the frame time times the time scale; a time scale of 0 freezes scaled time,
// scaled waits and the physics steps, while unscaled time goes on.
#include <cstdint>

namespace engine {

struct TimeState {
  double time = 0;             // scaled seconds since start
  double unscaledTime = 0;     // real seconds since start
  double fixedTime = 0;        // scaled time of the physics steps done
  float deltaTime = 0;         // scaled frame time
  double deltaTimeAsDouble = 0; // the same unrounded: sums of frames stay exact enough
  float unscaledDeltaTime = 0; // real frame time
  float fixedDeltaTime = 0.02f;
  float timeScale = 1;
  std::int64_t frameCount = 0;
  bool inFixedStep = false;
};

class Time {
 public:
  static float TimeSinceStart() { return static_cast<float>(State().time); }
  static double TimeAsDouble() { return State().time; }
  static float UnscaledTime() { return static_cast<float>(State().unscaledTime); }
  static double UnscaledTimeAsDouble() { return State().unscaledTime; }
  // Inside a physics step, the physics step time; otherwise the scaled frame time.
  static float DeltaTime() { return State().inFixedStep ? State().fixedDeltaTime : State().deltaTime; }
  // DeltaTime without the rounding to float, for times summed over many frames (30
  // frames of 1/60 s add up to 0.5 s within 1e-15 here, not within 3e-8).
  static double DeltaTimeAsDouble() {
    return State().inFixedStep ? static_cast<double>(State().fixedDeltaTime) : State().deltaTimeAsDouble;
  }
  static float UnscaledDeltaTime() { return State().unscaledDeltaTime; }
  static float FixedDeltaTime() { return State().fixedDeltaTime; }
  static float TimeScale() { return State().timeScale; }
  static void SetTimeScale(float scale) { State().timeScale = scale < 0 ? 0 : scale; }
  static std::int64_t FrameCount() { return State().frameCount; }
  static bool InFixedStep() { return State().inFixedStep; }

  // The state the frame loop advances. One per process; the loop resets it.
  static TimeState& State();
};

}  // namespace engine
