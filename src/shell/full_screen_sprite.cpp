/*
 * Compares the camera's view with the sprite's unscaled size and applies one factor to both axes.
 */
#include "shell/full_screen_sprite.h"

#include <algorithm>

#include "platform/engine/camera.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/media/sprite_renderer.h"

namespace khela {

void FullScreenSprite::ScaleToMatchScreen() {
  SpriteRenderer* sprite = gameObject().GetComponent<SpriteRenderer>();
  Camera* camera = engine().mainCamera();
  if (!sprite || !camera || sprite->size.x <= 0 || sprite->size.y <= 0) return;
  transform().SetLocalScale({1, 1});
  float height = 2 * camera->orthographicSize;
  float width = height * camera->aspect();
  // With a view 5 wide and 10 high and a 4 by 5 sprite, the ratios are 1.25 and 2; taking 2 gives
  // 8 by 10, which leaves no gap.
  float k = std::max(width / sprite->size.x, height / sprite->size.y);
  transform().SetLocalScale({k, k});
}

}  // namespace khela
