#pragma once
// Resize a layout container to fit its content. Each sits on the object of its layout
// group; only the axis the layout grows along changes (the rectangle's size delta).
#include "engine/scene/Component.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"

namespace presentation {

// lines = ceil(count / the grid's constraint count), in single precision; a fixed row
// count sets the width to lines x (cell width + spacing x) + left and right padding, a
// fixed column count the height to lines x (cell height + spacing y) + top and bottom
// padding. Spacing counts once per line. A negative count does nothing; a flexible grid
// cannot be fitted (an error is logged and nothing changes).
class GridLayoutSizeFitter : public engine::Component {
 public:
  void FitToContent(int elementsCount);

  void SetTargets(engine::Ref<engine::ui::GridLayoutGroup> grid, engine::Ref<engine::ui::RectTransform> transform) {
    _gridLayout = std::move(grid);
    _gridTransform = std::move(transform);
  }
  void Serialize(engine::Archive& archive) override;

 private:
  engine::Ref<engine::ui::GridLayoutGroup> _gridLayout;
  engine::Ref<engine::ui::RectTransform> _gridTransform;
};

// The height becomes the sum of the heights of the rectangle's direct active children
// that have a rectangle (the ones the layout group places), plus the spacing once per
// child, plus the top and bottom padding.
class VerticalLayoutSizeFitter : public engine::Component {
 public:
  void FitToContent();

  void SetTargets(engine::Ref<engine::ui::VerticalLayoutGroup> group, engine::Ref<engine::ui::RectTransform> transform) {
    _layoutGroup = std::move(group);
    _layoutTransform = std::move(transform);
  }
  void Serialize(engine::Archive& archive) override;

 private:
  engine::Ref<engine::ui::VerticalLayoutGroup> _layoutGroup;
  engine::Ref<engine::ui::RectTransform> _layoutTransform;
};

}  // namespace presentation
