/*
 * Translates SDL key codes into engine keys, by offset for letters and digits and by a switch for
 * the others.
 */
#include "platform/sdl/keys.h"

#include <SDL.h>

namespace khela {

Key KeyFromKeycode(int32_t keycode) {
  // The offset needs Key::A and the letters after it to be consecutive and in order: 'c' is SDLK_a
  // + 2, so it gives Key::A + 2. The digits need the same from Key::Num0.
  if (keycode >= SDLK_a && keycode <= SDLK_z)
    return static_cast<Key>(static_cast<int>(Key::A) + (keycode - SDLK_a));
  if (keycode >= SDLK_0 && keycode <= SDLK_9)
    return static_cast<Key>(static_cast<int>(Key::Num0) + (keycode - SDLK_0));
  switch (keycode) {
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_AC_BACK: return Key::Escape;  // a phone's back button
    case SDLK_RETURN: return Key::Return;
    case SDLK_KP_ENTER: return Key::Return;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_TAB: return Key::Tab;
    case SDLK_SPACE: return Key::Space;
    case SDLK_DELETE: return Key::Delete;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_HOME: return Key::Home;
    case SDLK_END: return Key::End;
    // Both shift keys give one value, so callers cannot tell left from right.
    case SDLK_LSHIFT: return Key::Shift;
    case SDLK_RSHIFT: return Key::Shift;
    case SDLK_PAGEUP: return Key::PageUp;
    case SDLK_PAGEDOWN: return Key::PageDown;
    default: return Key::Unknown;
  }
}

}  // namespace khela
