#pragma once
// DrawList: what one frame shows, in screen pixels (origin top-left, y down), in paint
// order. The engine turns sprites and widgets into coloured or textured triangles and
// text runs; a backend only has to paint them. Headless runs never build one.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/math.h"

namespace khela {

class Image;

struct DrawVertex {
  Vec2 pos;    // screen pixels
  Color color;
  Vec2 uv;     // texture coordinates, 0..1, for textured triangles
};

enum class TextAlign { Left, Center, Right };
enum class TextVAlign { Top, Middle, Bottom };

struct DrawCommand {
  enum class Kind { Triangles, Text } kind = Kind::Triangles;
  // Triangles: every three vertices make one triangle.
  std::vector<DrawVertex> vertices;
  std::shared_ptr<const Image> texture;  // null: untextured
  // Text: laid out inside `rect` (screen pixels, min = top-left corner).
  std::string text;
  float fontSize = 0;  // pixels
  Color color;
  Rect rect;
  TextAlign align = TextAlign::Left;
  TextVAlign valign = TextVAlign::Middle;
  bool wrap = true;
  bool bold = false;
  bool display = false;  // the display face (titles, the logo) instead of the interface face
  std::optional<Rect> clip;  // screen rectangle outside which nothing is painted
  // Triangles: a convex polygon (screen pixels) that masks them; empty: no mask. The
  // triangles show inside it, or only outside it when maskOutside is set.
  std::vector<Vec2> mask;
  bool maskOutside = false;
};

class DrawList {
 public:
  Color clearColor{0.1f, 0.1f, 0.12f, 1};
  std::vector<DrawCommand> commands;

  void Clear() {
    commands.clear();
    sealed_ = false;
  }
  // Untextured triangles drawn next start a command of their own instead of joining the
  // last one (the engine seals between draw orders, so what changes every frame, a
  // moving token, stays apart from what does not, the board under it).
  void Seal() { sealed_ = true; }

  // Shape helpers; points are screen pixels.
  void FillTriangles(std::vector<DrawVertex> vertices, std::shared_ptr<const Image> texture = nullptr);
  void FillQuad(const Vec2 corners[4], Color color);  // corners in order round the quad
  void FillRect(Rect screenRect, Color color);        // min = top-left corner
  void FillPolygon(const std::vector<Vec2>& convexPoints, Color color);
  void FillCircle(Vec2 center, float radius, Color color);
  // A pie slice from `startDeg` sweeping `sweepDeg` counter-clockwise on screen.
  void FillWedge(Vec2 center, float radius, float startDeg, float sweepDeg, Color color);
  void FillImage(const Vec2 corners[4], std::shared_ptr<const Image> image, Color tint);
  void Text(std::string text, Rect screenRect, float fontSize, Color color, TextAlign align,
            TextVAlign valign = TextVAlign::Middle, bool wrap = true);

 private:
  bool sealed_ = false;
};

}  // namespace khela
