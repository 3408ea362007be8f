#pragma once
// Timers owned and driven by their owners: StopWatch and MyTimer change only when
// ticked (usually with the frame time, each frame); PassiveStopWatch reads the
// engine's scaled time whenever asked.

namespace fundamentals {

// An interval timer: accumulates ticks while active.
class StopWatch {
 public:
  explicit StopWatch(float startTime = 0, bool active = true) : Time(startTime), IsActive(active) {}

  float Time;  // accumulated seconds
  bool IsActive;

  void Start() { IsActive = true; }
  void Stop() { IsActive = false; }
  void Tick(float val) {
    if (IsActive) Time += val;
  }
  bool Check(float val) const { return val <= Time; }
  // Back to 0; running or stopped as before.
  void Reset() { Time = 0; }
};

// Time since its last reset, measured on the engine's scaled clock.
class PassiveStopWatch {
 public:
  PassiveStopWatch();
  explicit PassiveStopWatch(float startTime) : _startTime(startTime) {}

  float CurrentTime() const;
  bool CheckTime(float time) const;
  void ResetTime();

 private:
  float _startTime;
};

// A cool-down timer: ticks add up until the cool-down is reached (the last tick may
// overshoot it); later ticks add nothing.
class MyTimer {
 public:
  explicit MyTimer(float coolDown, float startTime = 0, bool active = true)
      : coolDown(coolDown), isActive(active), _time(startTime) {}

  float coolDown;
  bool isActive;

  float Time() const { return _time; }
  void SetTime(float time) { _time = time; }
  bool Finished() const { return _time >= coolDown; }

  void Start() { isActive = true; }
  void Stop() { isActive = false; }
  void Tick(float val) {
    if (isActive && _time < coolDown) _time += val;
  }
  void Reset() { _time = 0; }

 private:
  float _time;
};

}  // namespace fundamentals
