#pragma once
// The start rewards of a level, carried by its LevelData under StaticsTag, once per
// reward. Like any RewardAttribute it equals only itself, so a level holds several.
#include "economy/rewards/Rewards.h"

namespace gameplay {

class StartRewardAttribute : public economy::RewardAttribute {
 public:
  using RewardAttribute::RewardAttribute;
};

}  // namespace gameplay
