#pragma once
// Headless render assets: they keep what they are given and draw nothing. Each can be
// a data asset ({"kind": "asset", "$type": "Engine.Material, Engine", ...}) or made in
// code; a data asset takes its name from its file name.
#include "engine/core/Math.h"
#include "engine/scene/Object.h"

namespace engine {

class Material final : public ScriptableObject {
 public:
  Material() = default;
  explicit Material(std::string name, Color color = {1, 1, 1, 1}) : color_(color) { SetName(std::move(name)); }

  Color GetColor() const { return color_; }
  void SetColor(const Color& color) { color_ = color; }

  void Serialize(Archive& archive) override;

 private:
  Color color_{1, 1, 1, 1};
};

class Mesh final : public ScriptableObject {
 public:
  Mesh() = default;
  explicit Mesh(std::string name) { SetName(std::move(name)); }
};

class Sprite final : public ScriptableObject {
 public:
  Sprite() = default;
  explicit Sprite(std::string name) { SetName(std::move(name)); }
};

}  // namespace engine
