#pragma once
// The board's table and its printed art, all computed from shapes: the felt the board
// lies on, the bevelled wooden frame with its drop shadow, the four yards and the clean
// centre triangles, and the star printed on a safe square. World units: one square is
// one unit, the board centred on the origin.
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/drawable.h"
#include "platform/engine/math.h"
#include "platform/media/sprite.h"

namespace khela {

class Engine;
class GameObject;
class Transform;

namespace board_table {

// Half the frame's outer side: the board with its frame spans +-kFrameHalf.
inline constexpr float kFrameHalf = 7.95f;
// Half the side of the printed field (the fifteen squares and the lines between them).
inline constexpr float kFieldHalf = 7.56f;

// The felt under the board, painted over the whole screen: a vertical gradient of the
// table's greens, darker towards the corners, with the faint diamond pattern of the
// menus' felt. Plain coloured triangles drawn the same way every frame, so the software
// painter keeps their picture and copies it instead of filling them again.
class Felt : public Component, public Drawable {
 public:
  int order = 0;
  // The felt's colour at (u, v) of the screen (0..1 from the top left).
  static Color At(float u, float v);

  int DrawOrder() const override { return order; }
  void Draw(DrawList& out, const View& view) override;
};

// A rounded rectangle as a convex outline in unit space for a box of `size`: the
// corners stay round (radius in the box's units) whatever the box's proportions.
Sprite RoundedRect(Vec2 size, float radius);

// Felt, shadow, frame and field under the squares, as children of `parent`, all at
// `order` and layered by creation: still art of one order is one draw command, which the
// software painter keeps as one picture and copies with one blit.
void BuildTable(Engine& engine, Transform& parent, int order);

// A five-pointed star centred at `at` (local to `parent`), `size` across: five point
// triangles round a pentagon, each convex.
GameObject& AddStar(Engine& engine, Transform& parent, const std::string& name, Vec2 at, float size, Color color,
                    int order);

}  // namespace board_table
}  // namespace khela
