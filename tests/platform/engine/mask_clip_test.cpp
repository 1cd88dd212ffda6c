/*
 * Clips a 10 x 10 textured square against polygon masks and checks what is left, first by total
 * area and then by the texture coordinates along a cut. Area is the measure because it does not
 * depend on how the clipper divides the remainder into triangles. Each call to ClipToMask gets a
 * fresh square, so the cases share no state.
 */
#include "platform/engine/mask_clip.h"

#include <gtest/gtest.h>

#include <cmath>

namespace khela {
namespace {

// Takes half the absolute cross product of two edges per triangle, so winding does not matter.
// Overlapping triangles would count twice, and an empty list gives 0.
float Area(const std::vector<DrawVertex>& t) {
  float sum = 0;
  for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
    Vec2 a = t[i].pos, b = t[i + 1].pos, c = t[i + 2].pos;
    sum += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
  }
  return sum;
}

// A 10 x 10 square as two triangles, uv 0..1 across it.
std::vector<DrawVertex> Square() {
  Color w = Color::White();
  DrawVertex a{{0, 0}, w, {0, 0}}, b{{10, 0}, w, {1, 0}}, c{{10, 10}, w, {1, 1}}, d{{0, 10}, w, {0, 1}};
  return {a, b, c, a, c, d};
}

TEST(MaskClipTest, KeepsTheRightSideOfConvexMasks) {
  const std::vector<Vec2> inner = {{2, 2}, {8, 2}, {8, 8}, {2, 8}};
  const std::vector<Vec2> innerReversed = {{2, 8}, {8, 8}, {8, 2}, {2, 2}};
  // Both diagonals are 10 long, so the diamond covers 10 * 10 / 2 = 50 and leaves 50 outside.
  const std::vector<Vec2> diamond = {{5, 0}, {10, 5}, {5, 10}, {0, 5}};
  const std::vector<Vec2> beyond = {{20, 20}, {30, 20}, {30, 30}};
  const std::vector<Vec2> covering = {{-5, -5}, {15, -5}, {15, 15}, {-5, 15}};
  struct Case {
    const char* what;
    std::vector<Vec2> mask;
    MaskSide side;
    float area;
  };
  const Case cases[] = {
      {"inside a square hole", inner, MaskSide::Inside, 36},
      {"outside a square hole", inner, MaskSide::Outside, 64},
      {"outside, other winding", innerReversed, MaskSide::Outside, 64},
      {"inside a diamond", diamond, MaskSide::Inside, 50},
      {"outside a diamond", diamond, MaskSide::Outside, 50},
      {"inside a mask elsewhere", beyond, MaskSide::Inside, 0},
      {"outside a mask elsewhere", beyond, MaskSide::Outside, 100},
      {"outside a covering mask", covering, MaskSide::Outside, 0},
      {"no mask", {{1, 1}, {2, 2}}, MaskSide::Outside, 100},
  };
  for (const Case& c : cases) EXPECT_NEAR(Area(ClipToMask(Square(), c.mask, c.side)), c.area, 1e-3) << c.what;
}

TEST(MaskClipTest, CutEdgesCarryTheirTextureCoordinates) {
  auto out = ClipToMask(Square(), {{2, -1}, {20, -1}, {20, 20}, {2, 20}}, MaskSide::Inside);
  // Without this check an empty result would pass, since the loop below would test nothing.
  ASSERT_FALSE(out.empty());
  for (const DrawVertex& v : out) {
    EXPECT_GE(v.pos.x, 2 - 1e-4);
    // u runs 0..1 over 10 units, so a vertex cut at x = 2 must carry u = 0.2.
    EXPECT_NEAR(v.uv.x, v.pos.x / 10, 1e-4);
    EXPECT_NEAR(v.uv.y, v.pos.y / 10, 1e-4);
  }
}

}  // namespace
}  // namespace khela
