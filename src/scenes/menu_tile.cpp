/*
 * Builds one menu tile by restyling a standard button and adding an icon to it.
 */
#include "scenes/menu_tile.h"

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace khela {

using namespace ui_kit;

// A tile of the play menu: a big button with an icon over its caption.
Button& MenuTile(Engine& engine, GameObject& parent, const char* name, const char* caption, Icon icon, ButtonKind kind,
                 std::function<void()> onClick) {
  Button& tile = ButtonWith(engine, parent, name, caption, {0, 0}, std::move(onClick), {310, 240}, kind);
  tile.style.cornerRadius = theme::kRadiusL;
  Text& text = *tile.gameObject().GetComponentInChildren<Text>();
  text.fontSize = theme::kTypeBody;
  // The icon spans 22 to 118 units from the top, so an inset of 120 keeps the caption below it.
  RectTransform::Of(text.gameObject()).Stretch(theme::kSpaceS, theme::kSpaceS, theme::kSpaceS, 120);
  GameObject& iconObject = engine.CreateObject("Icon", tile.gameObject());
  RectTransform::Of(iconObject).Place({0.5f, 1}, {0, -70}, {96, 96});
  // The icon takes the caption's colour, so it follows the button kind.
  iconObject.AddComponent<IconWidget>(icon, text.color);
  return tile;
}


}  // namespace khela
