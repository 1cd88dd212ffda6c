/*
 * Gives a widget its RectTransform on creation, then looks up its rectangle and root canvas at
 * each call, caching neither.
 */
#include "platform/ui/widget.h"

#include "platform/engine/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace khela {

void Widget::OnCreate() { RectTransform::Of(gameObject()); }

RectTransform& Widget::rectTransform() const { return RectTransform::Of(gameObject()); }

Rect Widget::rect() const { return rectTransform().rect(); }

Canvas* Widget::canvas() const { return Canvas::RootOf(gameObject()); }

}  // namespace khela
