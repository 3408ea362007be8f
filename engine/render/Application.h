#pragma once
// Application-wide display settings. Headless, they are plain values that the game
// writes and tests read; nothing acts on them. One set per process.
namespace engine {

struct ApplicationSettings {
  int targetFrameRate = -1;  // -1: the platform's default rate
  int vSyncCount = 1;        // 0: vertical sync off
  int sleepTimeout = -2;     // SleepTimeout::SystemSetting
};

// Values of ApplicationSettings::sleepTimeout.
struct SleepTimeout {
  static constexpr int NeverSleep = -1;
  static constexpr int SystemSetting = -2;
};

class Application {
 public:
  static ApplicationSettings& Settings();
  // Back to the defaults (tests).
  static void Reset() { Settings() = ApplicationSettings{}; }
};

}  // namespace engine
