#pragma once
// Checks of a laid-out screen that the eye cannot make reliably, measured on what the
// engine paints (its DrawList) and on its widgets:
// - every painted text has a contrast of at least 4.5:1 against what lies under it;
// - every control the player can work is at least the 48 dp touch target (126 units)
//   both ways;
// - no two painted texts overlap.
// Texts and controls under an open layer's scrim are left out: the layer covers them.
#include <string>
#include <vector>

#include "platform/engine/draw_list.h"
#include "platform/ui/contrast.h"

namespace khela {

class Engine;

namespace layout_checks {

inline constexpr double kMinContrast = contrast::kReadableContrast;

// WCAG's contrast ratio of two opaque colours (1 .. 21).
double Contrast(Color a, Color b);
// The colour painted at `point` (screen pixels) by the untextured triangles of
// commands [0, end), composited over `clear`.
Color PaintedAt(const DrawList& list, size_t end, Vec2 point, Color clear);

struct Finding {
  std::string what;  // a sentence naming the text or control and the figure found
};

// Each returns what breaks its rule on the engine's current frame (empty: nothing).
std::vector<Finding> LowContrastTexts(Engine& engine);
std::vector<Finding> SmallTouchTargets(Engine& engine);
std::vector<Finding> OverlappingTexts(Engine& engine);
// Button captions that would break onto a second line (widths by the text metrics, in
// the reader's language); tiles, tall enough for three lines, may set theirs on two.
std::vector<Finding> WrappingCaptions(Engine& engine);

}  // namespace layout_checks
}  // namespace khela
