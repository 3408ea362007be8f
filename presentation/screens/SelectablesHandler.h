#pragma once
// Keeps one member of a group selected: selecting a member deselects the one
// selected before. On enabling, the last member that reports IsSelected becomes the
// current one (nothing is deselected or selected for it).
#include <vector>

#include "engine/scene/Component.h"
#include "presentation/screens/ISelectable.h"

namespace presentation {

class SelectablesHandler : public engine::Component {
 public:
  const engine::Ref<ISelectable>& CurrentSelectable() const { return _currentSelectable; }

  void Serialize(engine::Archive& archive) override;

  std::vector<engine::Ref<ISelectable>> _selectables;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnSelectedHandler(ISelectable& element);

  engine::Ref<ISelectable> _currentSelectable;
};

}  // namespace presentation
