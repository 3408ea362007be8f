/*
 * Works out where the children of row, column and grid groups go. Rebuild lists the children with
 * LaidOutChildren, computes a top-left offset for each, measured right and down, and gives it to
 * PlaceAt, which turns it into anchors, size and anchored position. PreferredSize uses the same
 * spacing rules to measure the group without moving anything.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/serialization/Archive.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {
namespace {

std::vector<RectTransform*> LaidOutChildren(const Component& group) {
  std::vector<RectTransform*> out;
  for (Transform* child : group.GetTransform().Children()) {
    GameObject& o = child->GetGameObject();
    // Only the child's own switch counts, not whether its parents are active.
    if (!o.ActiveSelf()) continue;
    if (auto* rt = o.GetComponent<RectTransform>()) out.push_back(rt);
  }
  return out;
}

// Left, right, top, bottom.
float Left(const Vector4& p) { return p.x; }
float Right(const Vector4& p) { return p.y; }
float Top(const Vector4& p) { return p.z; }
float Bottom(const Vector4& p) { return p.w; }

}  // namespace

void LayoutGroup::PlaceAt(RectTransform& child, const Vector2& topLeft, const Vector2& size) {
  child.SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
  child.SetSizeDelta(size);
  // Example: top-left (10, 20), size (100, 40) and pivot (0.5, 0.5) give the position (60, -40).
  Vector2 pivot = child.Pivot();
  // The anchor is the group's top-left corner; y grows upward, so down is negative.
  child.SetAnchoredPosition({topLeft.x + pivot.x * size.x, -topLeft.y - (1.0f - pivot.y) * size.y});
}

void LayoutGroup::Serialize(Archive& archive) {
  Component::Serialize(archive);
  archive.Field("padding", padding_);
}

void HorizontalOrVerticalLayoutGroup::Rebuild() {
  float cursor = vertical_ ? Top(padding_) : Left(padding_);
  for (RectTransform* child : LaidOutChildren(*this)) {
    Vector2 size = child->SizeDelta();
    Vector2 topLeft = vertical_ ? Vector2(Left(padding_), cursor) : Vector2(cursor, Top(padding_));
    PlaceAt(*child, topLeft, size);
    // With left padding 5, spacing 10 and widths 50 and 30, a row puts its children at 5 and 65.
    cursor += (vertical_ ? size.y : size.x) + spacing_;
  }
}

Vector2 HorizontalOrVerticalLayoutGroup::PreferredSize() const {
  float along = 0, across = 0;
  std::vector<RectTransform*> children = LaidOutChildren(*this);
  for (RectTransform* child : children) {
    Vector2 size = child->SizeDelta();
    along += vertical_ ? size.y : size.x;
    across = std::max(across, vertical_ ? size.x : size.y);
  }
  // Spacing lies only between children; the check also keeps the unsigned size() - 1 from wrapping
  // when there are none.
  if (children.size() > 1) along += spacing_ * static_cast<float>(children.size() - 1);
  Vector2 pad{Left(padding_) + Right(padding_), Top(padding_) + Bottom(padding_)};
  return (vertical_ ? Vector2(across, along) : Vector2(along, across)) + pad;
}

void HorizontalOrVerticalLayoutGroup::Serialize(Archive& archive) {
  LayoutGroup::Serialize(archive);
  archive.Field("spacing", spacing_);
}

int GridLayoutGroup::ColumnCount(int childCount) const {
  if (childCount < 1) childCount = 1;
  switch (constraint_) {
    case Constraint::FixedColumnCount:
      return constraintCount_;
    case Constraint::FixedRowCount:
      // Rounds up: 7 children in 3 rows need (7 + 2) / 3 = 3 columns.
      return (childCount + constraintCount_ - 1) / constraintCount_;
    case Constraint::Flexible:
      break;
  }
  float width = RectTransform::CanvasRectOf(GetGameObject()).Width() - Left(padding_) - Right(padding_);
  float step = cellSize_.x + spacing_.x;
  // The last column has no spacing after it, so one is added to the width: 320 wide, cells 100 and
  // spacing 10 give 330 / 110 = 3. The small constant keeps float error from flooring an exact fit
  // to one less.
  int columns = step > 0 ? static_cast<int>(std::floor((width + spacing_.x) / step + 1e-4f)) : 1;
  return std::max(1, columns);
}

void GridLayoutGroup::Rebuild() {
  std::vector<RectTransform*> children = LaidOutChildren(*this);
  int columns = ColumnCount(static_cast<int>(children.size()));
  for (std::size_t i = 0; i < children.size(); ++i) {
    int column = static_cast<int>(i) % columns;
    int row = static_cast<int>(i) / columns;
    Vector2 topLeft{Left(padding_) + static_cast<float>(column) * (cellSize_.x + spacing_.x),
                    Top(padding_) + static_cast<float>(row) * (cellSize_.y + spacing_.y)};
    PlaceAt(*children[i], topLeft, cellSize_);
  }
}

Vector2 GridLayoutGroup::PreferredSize() const {
  int count = static_cast<int>(LaidOutChildren(*this).size());
  Vector2 pad{Left(padding_) + Right(padding_), Top(padding_) + Bottom(padding_)};
  if (count == 0) return pad;
  // Measures only the columns in use: if 5 fit but there are 3 children, the width is 3 cells. The
  // return above keeps this from being zero, which the next line divides by.
  int columns = std::min(ColumnCount(count), count);
  int rows = (count + columns - 1) / columns;
  return pad + Vector2(static_cast<float>(columns) * cellSize_.x + static_cast<float>(columns - 1) * spacing_.x,
                       static_cast<float>(rows) * cellSize_.y + static_cast<float>(rows - 1) * spacing_.y);
}

void GridLayoutGroup::Serialize(Archive& archive) {
  LayoutGroup::Serialize(archive);
  archive.Field("cellSize", cellSize_);
  archive.Field("spacing", spacing_);
  archive.Field("constraint", constraint_);
  archive.Field("constraintCount", constraintCount_);
  // Reading fills the field directly, so the setter is run to restore the minimum of 1 that
  // ColumnCount relies on when dividing.
  if (archive.IsReading()) SetConstraintCount(constraintCount_);
}

}  // namespace engine::ui
