#pragma once
// The tag classes. None has data.
#include "fundamentals/attributes/ITag.h"

namespace fundamentals {

// Fixed identity and configuration: ids, names, levels, sprites, prices, rewards.
class StaticsTag : public ITag {
  FUNDAMENTALS_EQUAL_BY_CLASS(StaticsTag)
};
// Run-time state of an item stack: amount, unique id, flight anchors.
class DynamicsTag : public ITag {
  FUNDAMENTALS_EQUAL_BY_CLASS(DynamicsTag)
};
// Changing state of world objects and units.
class VariablesTag : public ITag {
  FUNDAMENTALS_EQUAL_BY_CLASS(VariablesTag)
};
// Settings of devices, receivers and discoverables.
class ParametersTag : public ITag {
  FUNDAMENTALS_EQUAL_BY_CLASS(ParametersTag)
};
// Upgradable stats.
class CharacteristicsTag : public ITag {
  FUNDAMENTALS_EQUAL_BY_CLASS(CharacteristicsTag)
};
// Anchor transforms.
class PointsTag : public ITag {
  FUNDAMENTALS_EQUAL_BY_CLASS(PointsTag)
};
// Markers added and removed as one-shot commands or as states.
class EffectsTag : public ITag {
  FUNDAMENTALS_EQUAL_BY_CLASS(EffectsTag)
};
// Component references of a unit.
class ComponentsTag : public ITag {
  FUNDAMENTALS_EQUAL_BY_CLASS(ComponentsTag)
};
class UpgradesTag : public ITag {
  FUNDAMENTALS_EQUAL_BY_CLASS(UpgradesTag)
};
// The look of a character.
class CharactersTag : public ITag {
  FUNDAMENTALS_EQUAL_BY_CLASS(CharactersTag)
};

}  // namespace fundamentals
