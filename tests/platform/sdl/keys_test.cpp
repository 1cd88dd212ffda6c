#include "platform/sdl/keys.h"

#include <gtest/gtest.h>

namespace khela {
namespace {

TEST(KeyFromKeycode, MapsTheKeysTheEngineNames) {
  // The window system's codes for printable keys are their characters.
  struct Case {
    int32_t code;
    Key key;
  } cases[] = {
      {'a', Key::A}, {'z', Key::Z}, {'0', Key::Num0}, {'9', Key::Num9}, {'\x1B', Key::Escape},
      {'\r', Key::Return}, {'\b', Key::Backspace}, {'\t', Key::Tab}, {' ', Key::Space},
      {'\x7F', Key::Delete}, {0x400000E1, Key::Shift}, {0x400000E5, Key::Shift}, {'?', Key::Unknown},
  };
  for (const auto& c : cases) EXPECT_EQ(KeyFromKeycode(c.code), c.key) << c.code;
}

}  // namespace
}  // namespace khela
