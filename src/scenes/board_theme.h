#pragma once
// The board's colours and type sizes in one place, so the board follows the game's
// theme with one edit here.
#include "platform/engine/math.h"
#include "platform/ui/theme.h"
#include "scenes/ui_kit.h"

namespace khela::board_theme {

// Per colour, indexed by Token::TokenType: the main tone, a dark tone for rims and
// finishing squares, and a light tone for a pawn's head.
inline constexpr Color kColours[4] = {Color::RGB8(0x2f, 0x6f, 0xd8), Color::RGB8(0xd8, 0x3a, 0x34),
                                      Color::RGB8(0x2f, 0xa8, 0x4f), Color::RGB8(0xf0, 0xc0, 0x20)};
inline constexpr Color kDark[4] = {Color::RGB8(0x1a, 0x3f, 0x80), Color::RGB8(0x80, 0x1e, 0x1b),
                                   Color::RGB8(0x1a, 0x60, 0x2c), Color::RGB8(0x8c, 0x6e, 0x0e)};
inline constexpr Color kLight[4] = {Color::RGB8(0x7f, 0xa9, 0xf0), Color::RGB8(0xf0, 0x85, 0x80),
                                    Color::RGB8(0x7c, 0xd6, 0x94), Color::RGB8(0xff, 0xe0, 0x7a)};
// The table is the menus' felt; the camera's own colour shows only past its edge.
inline constexpr Color kTable = theme::kBackdropBottom;
inline constexpr Color kSquare = Color::RGB8(0xfb, 0xf8, 0xf0);
// The lines between the squares: a warm grey printed on the board.
inline constexpr Color kLine = Color::RGB8(0xb8, 0xac, 0x94);
// The star printed on a plain safe square.
inline constexpr Color kStar = Color::RGB8(0xc9, 0x9a, 0x2e);
// The frame's wood: its face, the lit bevel and the bevel in shade.
inline constexpr Color kWood = Color::RGB8(0x7a, 0x4a, 0x26);
inline constexpr Color kWoodLight = Color::RGB8(0xb7, 0x7e, 0x48);
inline constexpr Color kWoodDark = Color::RGB8(0x3e, 0x24, 0x12);
// A player's plate: deep ink under the light words.
inline constexpr Color kPlate = Color::RGB8(0x14, 0x22, 0x2a, 0xe8);
inline constexpr Color kShadow = Color::RGB8(0x00, 0x00, 0x00, 0x60);
inline constexpr Color kDieFace = Color::RGB8(0xfd, 0xfb, 0xf5);
inline constexpr Color kDieShade = Color::RGB8(0xc9, 0xc3, 0xb6);
inline constexpr Color kPip = Color::RGB8(0x22, 0x22, 0x2a);
inline constexpr Color kGlow = Color::RGB8(0xff, 0xf0, 0x80);
// Panels, ink and the accent are the app's own (the account screens' kit).
inline constexpr Color kPanel = ui_kit::kPanel;
inline constexpr Color kInk = ui_kit::kInk;
inline constexpr Color kAccent = ui_kit::kAccent;
inline constexpr Color kBar = Color::RGB8(0x00, 0x00, 0x00, 0x70);

inline constexpr float kBannerFont = 56;
inline constexpr float kTitleFont = 80;
inline constexpr float kBodyFont = 48;
inline constexpr float kButtonFont = 48;

}  // namespace khela::board_theme
