#pragma once
// The kit every screen is built from: one call per piece, each on an object with the
// given name, placed against its parent, dressed in the theme (platform/ui/theme.h).
// Positions are canvas units from the parent's anchor; most pieces hang from the top
// centre of their parent ({0.5, 1}), so a column of them is a list of y offsets.
// How to build a screen with it: docs/client.md, "Building a screen".
#include <functional>
#include <string>

#include "platform/engine/math.h"
#include "platform/ui/content_type.h"
#include "platform/ui/icon.h"
#include "platform/ui/theme.h"

namespace khela {

class Button;
class Engine;
class GameObject;
class InputField;
class Layer;
class RoundedBox;
class Text;
class Toggle;

namespace ui_kit {

// Colours older screens name; the theme holds the whole palette.
inline constexpr Color kBackground = theme::kBackdropBottom;
inline constexpr Color kPanel = theme::kSurface;
inline constexpr Color kAccent = theme::kGold;
inline constexpr Color kAccentPressed = theme::kGoldDark;
inline constexpr Color kInk = theme::kInk;
inline constexpr Color kWarning = theme::kDanger;

// A screen's root: a camera with the backdrop colour and a canvas holding the felt
// backdrop (named "Background"). Returns the canvas object.
GameObject& Screen(Engine& engine);
// The felt backdrop filling `parent` (a full-screen panel of its own over a screen).
GameObject& Felt(Engine& engine, GameObject& parent, const char* name);

// A container that fills its parent and paints nothing (keeps names apart).
GameObject& Group(Engine& engine, GameObject& parent, const char* name);
// A panel: `size` at `position` from the parent's `anchor`; a zero size fills the parent.
// Sized panels are rounded (an ImageWidget with corners) with a soft shadow when opaque;
// filling ones are flat.
GameObject& Panel(Engine& engine, GameObject& parent, const char* name, Color color, Vec2 anchor = {0.5f, 0.5f},
                  Vec2 position = {0, 0}, Vec2 size = {0, 0});
// A cream card (rounded, shadowed) hanging from the parent's top centre by default.
GameObject& Card(Engine& engine, GameObject& parent, const char* name, Vec2 position, Vec2 size,
                 Vec2 anchor = {0.5f, 1});
// A card that opens over the screen as a layer: drawn above everything, takes every press
// and key while open, eases in and out; Escape closes it (or runs `onEscape`).
Layer& Dialog(Engine& engine, GameObject& parent, const char* name, Vec2 size, Vec2 position = {0, 0},
              std::function<void()> onEscape = {});
// A full-screen layer (busy and no-network screens): dark scrim, no card, not closed by
// Escape.
Layer& Overlay(Engine& engine, GameObject& parent, const char* name);

Text& Label(Engine& engine, GameObject& parent, const char* name, std::string text, float fontSize, Vec2 position,
            Vec2 size, Color color = theme::kInk);
// A title in the display face.
Text& Title(Engine& engine, GameObject& parent, const char* name, std::string text, Vec2 position, Vec2 size,
            float fontSize = theme::kTypeTitle, Color color = theme::kInk);
// The game's logo: a coin with the name beside it in the display face.
GameObject& Logo(Engine& engine, GameObject& parent, const char* name, Vec2 position, float height);
InputField& Field(Engine& engine, GameObject& parent, const char* name, std::string placeholder, Vec2 position,
                  ContentType type = ContentType::Standard);

// A square tick box (a field's white with its border); ticked, it fills with `check`.
Toggle& CheckBox(Engine& engine, GameObject& parent, const char* name, Vec2 position, float size, Color check,
                 Vec2 anchor = {0.5f, 1});

enum class ButtonKind {
  Primary,    // coin gold: the screen's main action
  Secondary,  // teal
  Quiet,      // sunken cream: back, cancel, less used entries
  Danger,     // red: signing out, quitting
  Destructive = Danger,
};
// Filled buttons (Primary, Secondary, Danger) stand on a darker lip that a press pushes
// them down onto; Quiet ones lie flat on the surface.
// A button with its caption in a child named "Text". Heights under the 48 dp touch
// target (theme::kMinTouch) are raised to it.
Button& ButtonWith(Engine& engine, GameObject& parent, const char* name, std::string caption, Vec2 position,
                   std::function<void()> onClick, Vec2 size = {640, 132}, ButtonKind kind = ButtonKind::Primary);
// Restyles a button made by ButtonWith.
void Style(Button& button, ButtonKind kind);
// A round button showing an icon (at least the touch target big).
Button& IconButton(Engine& engine, GameObject& parent, const char* name, Icon icon, Vec2 position,
                   std::function<void()> onClick, Vec2 anchor = {0.5f, 1}, float size = theme::kMinTouch,
                   ButtonKind kind = ButtonKind::Quiet);
IconWidget& IconAt(Engine& engine, GameObject& parent, const char* name, Icon icon, Vec2 position, float size,
                   Color color, Vec2 anchor = {0.5f, 1});

// Makes Enter press `button` while `scope` (a form or a dialog) has the keys.
void SetDefaultButton(GameObject& scope, Button& button);

}  // namespace ui_kit
}  // namespace khela
