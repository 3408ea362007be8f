#pragma once
// Save aliases: marker types that pick a table of the save store and its file.
#include <concepts>
#include <string>
#include <string_view>

#include "engine/core/Trackable.h"

namespace frame {

class IAlias : public virtual engine::Trackable {
 public:
  // A display name; the store never reads it.
  virtual std::string Name() const = 0;
};

// C++ cannot name a type at run time, so each alias carries its simple class name,
// which makes its file name.
template <class T>
concept SaveAlias = std::derived_from<T, IAlias> && requires {
  { T::SimpleName } -> std::convertible_to<std::string_view>;
};

#define FRAME_SAVES_ALIAS(Class, DisplayName)                     \
  class Class final : public IAlias {                             \
   public:                                                        \
    static constexpr std::string_view SimpleName = #Class;        \
    std::string Name() const override { return DisplayName; }     \
  };

FRAME_SAVES_ALIAS(GameplaySavesAlias, "GameplaySaves")
FRAME_SAVES_ALIAS(GeneralSavesAlias, "GeneralSaves")
FRAME_SAVES_ALIAS(InventorySavesAlias, "InventorySaves")
FRAME_SAVES_ALIAS(LevelsSavesAlias, "LevelsSaves")
FRAME_SAVES_ALIAS(QuestsSavesAlias, "QuestSaves")
FRAME_SAVES_ALIAS(TokensSavesAlias, "TokensSaves")
FRAME_SAVES_ALIAS(TutorialSavesAlias, "TutorialSaves")
FRAME_SAVES_ALIAS(UpgradesSavesAlias, "UpgradesSaves")

#undef FRAME_SAVES_ALIAS

// "<simple name>.save", the alias's file in the persistent data folder.
template <SaveAlias T>
std::string SaveFileName() {
  return std::string(T::SimpleName) + ".save";
}

}  // namespace frame
