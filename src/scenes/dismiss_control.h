#pragma once
// The one way every window is dismissed: a round X in its top-right corner, and the
// Back gesture / Escape running the same handler. A window that is a layer (a Dialog,
// the wallet's frames' layer) gets the handler as its Escape action, so the X, Escape
// and the phone's back button always do the same thing.
#include <functional>

#include "platform/engine/math.h"

namespace khela {

class Button;
class Engine;
class GameObject;
class Layer;

namespace ui_kit {

// How far the X's centre sits in from the window's top and right edges.
inline constexpr float kDismissInset = 80;

// Places the X on `window` (named `name`) and, when `escapeLayer` is given (or the window
// itself carries a Layer), makes Escape / Back on that layer run `onDismiss` too.
Button& DismissControl(Engine& engine, GameObject& window, const char* name, std::function<void()> onDismiss,
                       Layer* escapeLayer = nullptr);

}  // namespace ui_kit
}  // namespace khela
