#pragma once
// Easing presets: maps of the elapsed share of a tween (0 to 1) to its progress.
namespace engine {

enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,  // the default of tweens
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
};

// Every preset gives 0 at 0 and 1 at 1.
float ApplyEase(Ease ease, float t);

}  // namespace engine
