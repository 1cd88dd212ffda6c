#pragma once
// Ease: how a tween's progress (0..1 of its duration) maps to the fraction of the way
// travelled. Every ease maps 0 to 0 and 1 to 1; the Back and Elastic kinds overshoot.
namespace khela {

enum class Ease {
  Linear,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InSine, OutSine, InOutSine,
  InBack, OutBack, InOutBack,
  OutBounce,
  OutElastic,
};

float ApplyEase(Ease ease, float t);  // t is clamped to 0..1

}  // namespace khela
