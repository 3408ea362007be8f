#pragma once
// Notices, from outside the game, each level whose load has ended: the first level
// once the first batch is done, and every level loaded after it.
#include <optional>
#include <string>

namespace engine::di {
class Container;
}

namespace app {

struct ReadyLevel {
  int number = 0;
  // The name of the level's active scene ("Level1"): the name its route goes by.
  std::string scene;
};

class LevelWatch {
 public:
  // Called after every frame with the game scope's container (null before it is
  // built); answers the level whose load ended since the last answer.
  std::optional<ReadyLevel> Poll(engine::di::Container* container);
  int ReadyCount() const { return readyCount_; }

 private:
  bool changing_ = true;  // nothing is ready before the first batch has ended
  int readyCount_ = 0;
};

}  // namespace app
