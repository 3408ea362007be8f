#pragma once
// Layout groups place the RectTransforms of their active children in order: in a row,
// in a column or in a grid, from the top-left corner inside the padding, with spacing.
// Children without a RectTransform or inactive are skipped. A placed child gets
// anchors at the group's top-left corner (0, 1) and keeps its size and pivot (grid
// children take the cell size). The group lays out when enabled and after every
// frame's updates (LateUpdate); Rebuild() does it at once.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine::ui {

class RectTransform;

class LayoutGroup : public Component {
 public:
  // Left, right, top, bottom, in canvas units.
  Vector4 Padding() const { return padding_; }
  void SetPadding(const Vector4& padding) { padding_ = padding; }

  virtual void Rebuild() = 0;
  // The size the children take, padding included.
  virtual Vector2 PreferredSize() const = 0;

  void Serialize(Archive& archive) override;

 protected:
  void OnEnable() override { Rebuild(); }
  void LateUpdate() override { Rebuild(); }
  static void PlaceAt(RectTransform& child, const Vector2& topLeft, const Vector2& size);

  Vector4 padding_{0.0f};
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float Spacing() const { return spacing_; }
  void SetSpacing(float spacing) { spacing_ = spacing; }

  void Rebuild() override;
  Vector2 PreferredSize() const override;
  void Serialize(Archive& archive) override;

 protected:
  explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

 private:
  bool vertical_;
  float spacing_ = 0;
};

class HorizontalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
 public:
  HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
 public:
  VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

// Cells fill rows left to right, rows top to bottom. Flexible: as many columns as fit
// the group's width (at least one); FixedColumnCount / FixedRowCount: that many.
class GridLayoutGroup final : public LayoutGroup {
 public:
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

  Vector2 CellSize() const { return cellSize_; }
  void SetCellSize(const Vector2& size) { cellSize_ = size; }
  Vector2 Spacing() const { return spacing_; }
  void SetSpacing(const Vector2& spacing) { spacing_ = spacing; }
  Constraint GetConstraint() const { return constraint_; }
  void SetConstraint(Constraint constraint) { constraint_ = constraint; }
  int ConstraintCount() const { return constraintCount_; }
  void SetConstraintCount(int count) { constraintCount_ = count < 1 ? 1 : count; }

  // The columns for `childCount` children.
  int ColumnCount(int childCount) const;
  void Rebuild() override;
  Vector2 PreferredSize() const override;
  void Serialize(Archive& archive) override;

 private:
  Vector2 cellSize_{100.0f, 100.0f};
  Vector2 spacing_{0.0f};
  Constraint constraint_ = Constraint::Flexible;
  int constraintCount_ = 2;
};

}  // namespace engine::ui
