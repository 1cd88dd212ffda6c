#include "scenes/dismiss_control.h"

#include <memory>

#include "platform/engine/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/layer.h"
#include "scenes/ui_kit.h"

namespace khela::ui_kit {

Button& DismissControl(Engine& engine, GameObject& window, const char* name, std::function<void()> onDismiss,
                       Layer* escapeLayer) {
  // One handler shared by the X and the layer's Escape: whichever the player uses, the
  // window's own close logic runs once.
  auto handler = std::make_shared<std::function<void()>>(std::move(onDismiss));
  Button& x = IconButton(engine, window, name, Icon::Close, {-kDismissInset, -kDismissInset},
                         [handler] { if (*handler) (*handler)(); }, {1, 1}, theme::kMinTouch, ButtonKind::Quiet);
  Layer* layer = escapeLayer ? escapeLayer : window.GetComponent<Layer>();
  if (layer) {
    layer->closesOnEscape = true;
    layer->onEscape = [handler] { if (*handler) (*handler)(); };
  }
  return x;
}

}  // namespace khela::ui_kit
