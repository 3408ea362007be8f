#pragma once
#include <memory>
#include <vector>

#include "engine/scene/Object.h"
#include "frame/saves/SavesConverter.h"

namespace frame {

class SavesConfig : public engine::ScriptableObject {
 public:
  // Applied, in list order, to the stored texts when they are read.
  const std::vector<std::shared_ptr<SavesConverter>>& SavesConverters() const { return _savesConverters; }

  void Serialize(engine::Archive& archive) override;

  std::vector<std::shared_ptr<SavesConverter>> _savesConverters;
};

}  // namespace frame
