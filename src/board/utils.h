#pragma once
// Utils: debug drawing of probes. The lines go to an optional debug sink (a test or a
// developer overlay may attach one); they never appear in the game's picture.
#include <functional>

#include "platform/engine/math.h"

namespace khela {

class Utils {
 public:
  struct Box {
    Vec2 p1, p2, p3, p4;  // top left, top right, bottom left, bottom right before rotation
  };
  using LineSink = std::function<void(Vec2 from, Vec2 to, Color color)>;

  static void DrawBoxCast2D(Vec2 origin, Vec2 size, float angle, Vec2 dir, float dist, Color color);
  static void DrawBox(const Box& box, Color color);
  static void DrawLine(Vec2 from, Vec2 to, Color color);

  // Null by default: debug lines are then dropped.
  static inline LineSink debugSink;

  Utils() = delete;
};

}  // namespace khela
