#pragma once
// Utils: debug drawing of probes. The lines go to the engine's optional debug sink (a
// test or a developer overlay may attach one); they never appear in the game's picture.
#include <functional>

#include "platform/engine/math.h"

namespace khela {

class Engine;

class Utils {
 public:
  struct Box {
    Vec2 p1, p2, p3, p4;  // top left, top right, bottom left, bottom right before rotation
  };
  using LineSink = std::function<void(Vec2 from, Vec2 to, Color color)>;

  // Where one engine's debug lines go (engine.Get<Utils::DebugLines>().sink).
  struct DebugLines {
    explicit DebugLines(Engine&) {}
    LineSink sink;  // null by default: debug lines are then dropped
  };

  static void DrawBoxCast2D(Engine& engine, Vec2 origin, Vec2 size, float angle, Vec2 dir, float dist, Color color);
  static void DrawBox(Engine& engine, const Box& box, Color color);
  static void DrawLine(Engine& engine, Vec2 from, Vec2 to, Color color);

  Utils() = delete;
};

}  // namespace khela
