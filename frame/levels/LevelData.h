#pragma once
// The data of one level: its name, its scenes in load order, and its attributes (the
// settings the level controller reads).
#include <string>
#include <vector>

#include "frame/loading/LevelLoadingParameters.h"
#include "fundamentals/attributes/Attributable.h"

namespace frame {

class LevelData : public fundamentals::AttributableScriptableData {
 public:
  const std::string& Name() const { return _name; }
  const std::vector<LevelLoadingParameters>& LoadingParameters() const { return _loadingParameters; }

  std::string _name;
  std::vector<LevelLoadingParameters> _loadingParameters;

 protected:
  void SerializeMembers(engine::Archive& archive) override;
};

}  // namespace frame
