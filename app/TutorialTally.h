#pragma once
// Counts the tutorial step behaviours that the run's anchors applied, by kind, from
// the long-lived manager's activations, so levels unloaded since still count.
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Trackable.h"
#include "presentation/tutorial/TutorialManager.h"

namespace engine::di {
class Container;
}

namespace app {

class TutorialTally {
 public:
  TutorialTally() = default;
  TutorialTally(const TutorialTally&) = delete;
  TutorialTally& operator=(const TutorialTally&) = delete;
  ~TutorialTally();

  // Subscribes once the game scope has the tutorial; call every frame.
  void Attach(engine::di::Container* container);
  bool Attached() const { return attached_; }
  // Kind ("ChangeTimescale") and times applied, in the order first applied.
  const std::vector<std::pair<std::string, std::size_t>>& Applied() const { return applied_; }

  void Count(const presentation::TutorialStepAnchor& anchor);

 private:
  // Not kept alive: the game scope owns it.
  std::weak_ptr<presentation::TutorialManager> manager_;
  bool attached_ = false;
  engine::Event<presentation::TutorialStepAnchor&>::Handler activating_;
  std::vector<std::pair<std::string, std::size_t>> applied_;
};

}  // namespace app
