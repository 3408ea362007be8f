/*
 * Computes the size a layout container needs and writes it to the rectangle's size delta. The grid
 * version derives it from an element count given by the caller, the vertical one by measuring the
 * children. Neither watches for changes, so FitToContent must be called again whenever the content
 * changes.
 */
#include "presentation/ui/LayoutFitters.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/serialization/Archive.h"

namespace presentation {

using engine::ui::GridLayoutGroup;

void GridLayoutSizeFitter::FitToContent(int elementsCount) {
  GridLayoutGroup* grid = _gridLayout.Get();
  engine::ui::RectTransform* target = _gridTransform.Get();
  if (elementsCount < 0 || !grid || !target) return;
  // The division is done in float because integer division would drop a partly filled line: 10
  // elements at 3 per line give 4 lines, not 3. With cell height 100, spacing 10 and padding 5
  // above and below, a fixed column count gives 400 + 40 + 10 = 450.
  const auto lines = static_cast<float>(
      static_cast<int>(std::ceil(static_cast<float>(elementsCount) / static_cast<float>(grid->ConstraintCount()))));
  const engine::Vector4 padding = grid->Padding();  // left, right, top, bottom
  engine::Vector2 size = target->SizeDelta();
  switch (grid->GetConstraint()) {
    case GridLayoutGroup::Constraint::FixedRowCount:
      size.x = grid->CellSize().x * lines + grid->Spacing().x * lines + padding.x + padding.y;
      break;
    case GridLayoutGroup::Constraint::FixedColumnCount:
      size.y = grid->CellSize().y * lines + grid->Spacing().y * lines + padding.z + padding.w;
      break;
    case GridLayoutGroup::Constraint::Flexible:
      engine::Log::Error("GridLayoutSizeFitter on \"{}\": a flexible grid cannot be fitted", GetGameObject().Name());
      // Returns instead of breaking, so the size delta is not written.
      return;
  }
  target->SetSizeDelta(size);
}

void GridLayoutSizeFitter::Serialize(engine::Archive& archive) {
  engine::Component::Serialize(archive);
  archive.Field("_gridLayout", _gridLayout);
  archive.Field("_gridTransform", _gridTransform);
}

void VerticalLayoutSizeFitter::FitToContent() {
  engine::ui::VerticalLayoutGroup* group = _layoutGroup.Get();
  engine::ui::RectTransform* target = _layoutTransform.Get();
  if (!group || !target) return;
  float height = 0;
  int count = 0;
  for (engine::Transform* child : target->GetTransform().Children()) {
    engine::GameObject& object = child->GetGameObject();
    if (!object.ActiveSelf()) continue;
    if (auto* rect = object.GetComponent<engine::ui::RectTransform>()) {
      height += rect->SizeDelta().y;
      ++count;
    }
  }
  const engine::Vector4 padding = group->Padding();
  engine::Vector2 size = target->SizeDelta();
  // Children of 40, 60 and 50 with spacing 10 and padding 8 above and below give 150 + 30 + 16 =
  // 196. With no counted child only the padding remains.
  size.y = height + group->Spacing() * static_cast<float>(count) + padding.z + padding.w;
  target->SetSizeDelta(size);
}

void VerticalLayoutSizeFitter::Serialize(engine::Archive& archive) {
  engine::Component::Serialize(archive);
  archive.Field("_layoutGroup", _layoutGroup);
  archive.Field("_layoutTransform", _layoutTransform);
}

}  // namespace presentation
