#pragma once
// Small builders for the account scenes' widgets: panels, labels, fields and buttons,
// each on an object with the given name, placed against its parent.
#include <functional>
#include <string>

#include "platform/engine/math.h"
#include "platform/ui/content_type.h"

namespace khela {

class Button;
class Engine;
class GameObject;
class InputField;
class Text;

namespace ui_kit {

inline constexpr Color kBackground = Color::RGB8(0x16, 0x3a, 0x2e);
inline constexpr Color kPanel = Color::RGB8(0xf6, 0xf1, 0xe3);
inline constexpr Color kAccent = Color::RGB8(0xe8, 0x8a, 0x1a);
inline constexpr Color kAccentPressed = Color::RGB8(0xb8, 0x6a, 0x10);
inline constexpr Color kInk = Color::RGB8(0x1d, 0x2b, 0x3a);
inline constexpr Color kWarning = Color::RGB8(0xc0, 0x28, 0x28);

// A container that fills its parent and paints nothing (keeps names apart).
GameObject& Group(Engine& engine, GameObject& parent, const char* name);
// A coloured panel: `size` at `position` from the parent's `anchor`; a zero size fills.
GameObject& Panel(Engine& engine, GameObject& parent, const char* name, Color color, Vec2 anchor = {0.5f, 0.5f},
                  Vec2 position = {0, 0}, Vec2 size = {0, 0});
Text& Label(Engine& engine, GameObject& parent, const char* name, std::string text, float fontSize, Vec2 position,
            Vec2 size, Color color = kInk);
InputField& Field(Engine& engine, GameObject& parent, const char* name, std::string placeholder, Vec2 position,
                  ContentType type = ContentType::Standard);
Button& ButtonWith(Engine& engine, GameObject& parent, const char* name, std::string caption, Vec2 position,
                   std::function<void()> onClick, Vec2 size = {600, 110});

}  // namespace ui_kit
}  // namespace khela
