// MaskInvert as the desktop backend paints it: the image shows only outside its mask.
#include "shell/mask_invert.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/media/image.h"
#include "platform/sdl/offscreen.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace khela {
namespace {

TEST(MaskInvertTest, TheImageShowsOnlyOutsideTheMask) {
  std::string error;
  auto painter = OffscreenPainter::Create(108, 192, error);
  ASSERT_TRUE(painter) << error;
  struct Case { ImageWidget::Shape shape; bool withMask; };
  const Case cases[] = {{ImageWidget::Shape::Rectangle, true}, {ImageWidget::Shape::Circle, true},
                        {ImageWidget::Shape::Rectangle, false}};
  for (const Case& c : cases) {
    Engine e;
    e.SetScreenSize({108, 192});
    GameObject& root = e.CreateObject("Canvas");
    root.AddComponent<Canvas>();
    RectTransform::Of(root);
    // The mask: a 540-unit box in the middle (54 px at this scale); its own image is clear.
    GameObject& hole = e.CreateObject("Hole", root);
    RectTransform::Of(hole).Place({0.5f, 0.5f}, {0, 0}, {540, 540});
    hole.AddComponent<ImageWidget>(Color(0, 0, 0, 0)).shape = c.shape;
    if (c.withMask) hole.AddComponent<Mask>();
    GameObject& dim = e.CreateObject("Dim", hole);
    RectTransform::Of(dim).Place({0.5f, 0.5f}, {0, 0}, {1080, 1920});
    dim.AddComponent<MaskInvert>().color = Color(1, 0, 0, 1);
    e.Tick(1.0 / 60.0);
    DrawList list;
    list.clearColor = Color(0, 0, 1, 1);
    e.Render(list);
    Image img = painter->Paint(list);
    Color centre = img.GetPixel(54, 96), corner = img.GetPixel(5, 5), edgeOfBox = img.GetPixel(30, 72);
    EXPECT_GT(corner.r, 0.9f);  // outside the mask: red
    if (c.withMask) {
      EXPECT_LT(centre.r, 0.1f);  // inside the mask: the background
      EXPECT_GT(centre.b, 0.9f);
      // The box's corner is inside a square mask and outside a round one.
      EXPECT_EQ(edgeOfBox.r > 0.9f, c.shape == ImageWidget::Shape::Circle);
    } else {
      EXPECT_GT(centre.r, 0.9f);  // no mask above: the whole image
    }
  }
}

}  // namespace
}  // namespace khela
