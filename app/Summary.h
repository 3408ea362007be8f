#pragma once
// The lines a run prints after "Player ended at (...)": what the game's objects hold
// at the end of the run (never read back from the save files).
//
// Summary.cpp has one function per subsystem; each adds its own lines, so a new
// subsystem adds a function there and one call in SummaryLines.
#include <string>
#include <vector>

#include "engine/runtime/World.h"

namespace engine::di {
class Container;
}

namespace app {

class LevelTally;
class MoneyTally;
class TutorialTally;
class RouteDriver;

struct SummaryContext {
  engine::World& world;
  engine::di::Container* container = nullptr;  // the game scope's, once built
  const RouteDriver* route = nullptr;           // when the run follows a route
  // The level routes started so far, by scene name (--route-dir).
  const std::vector<std::string>* levelRoutes = nullptr;
  const MoneyTally* money = nullptr;
  const LevelTally* levels = nullptr;  // counts over the run's levels
  const TutorialTally* tutorial = nullptr;  // the step behaviours applied over the run
};

std::vector<std::string> SummaryLines(const SummaryContext& context);

}  // namespace app
