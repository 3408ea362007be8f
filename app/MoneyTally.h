#pragma once
// Counts what the player's money container ("PlayerMoney", item "Money") gains and
// loses during a run, from its own events, so a run can be checked against its saves:
// at the end the container holds start + earned - spent.
#include <memory>
#include <optional>
#include <string>

#include "economy/containers/IItemsContainer.h"
#include "engine/core/Trackable.h"

namespace engine::di {
class Container;
}

namespace app {

class MoneyTally {
 public:
  static constexpr const char* kContainerId = "PlayerMoney";
  static constexpr const char* kItemId = "Money";

  MoneyTally() = default;
  MoneyTally(const MoneyTally&) = delete;
  MoneyTally& operator=(const MoneyTally&) = delete;
  ~MoneyTally();

  // Subscribes once the game scope's inventory has the container; call every frame.
  void Attach(engine::di::Container* container);
  bool Attached() const { return static_cast<bool>(start_); }
  int Start() const { return start_.value_or(0); }
  long long Earned() const { return earned_; }
  long long Spent() const { return spent_; }

 private:
  void Subscribe(economy::IItemsContainer& money);

  bool requested_ = false;
  engine::Ref<economy::IItemsContainer> money_;
  economy::ItemEvent::Handler added_;
  economy::ItemEvent::Handler removed_;
  std::optional<int> start_;
  long long earned_ = 0;
  long long spent_ = 0;
};

}  // namespace app
