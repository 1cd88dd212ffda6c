#pragma once
// The game's visual language in one place: palette, type scale, spacing, corner radii,
// shadows and touch sizes. Sizes are canvas units of the 1080 x 1920 portrait canvas.
//
// A density-independent pixel (dp) is taken as the reference canvas width over a
// 411 dp wide phone: 1 dp = 2.625 canvas units, so the 48 dp minimum touch target is
// 126 units.
#include "platform/engine/math.h"

namespace khela::theme {

// --- palette ---
// The table: deep green felt, darker towards the bottom.
inline constexpr Color kBackdropTop = Color::RGB8(0x1f, 0x5c, 0x45);
inline constexpr Color kBackdropBottom = Color::RGB8(0x0c, 0x2a, 0x22);
inline constexpr Color kBackdropPattern = Color::RGB8(0xff, 0xff, 0xff, 0x0c);
// Cards and panels: warm cream paper.
inline constexpr Color kSurface = Color::RGB8(0xfb, 0xf6, 0xea);
inline constexpr Color kSurfaceSunken = Color::RGB8(0xef, 0xe7, 0xd4);
inline constexpr Color kSurfaceEdge = Color::RGB8(0xdc, 0xcf, 0xb0);
// Text.
inline constexpr Color kInk = Color::RGB8(0x1c, 0x2a, 0x33);
inline constexpr Color kInkMuted = Color::RGB8(0x5a, 0x60, 0x5e);  // 4.5:1 or more on every surface
inline constexpr Color kInkOnDark = Color::RGB8(0xfb, 0xf6, 0xea);
inline constexpr Color kInkOnGold = Color::RGB8(0x3a, 0x22, 0x05);
// The coin-gold accent and its shades.
inline constexpr Color kGold = Color::RGB8(0xf5, 0xb7, 0x2a);
inline constexpr Color kGoldLight = Color::RGB8(0xff, 0xd8, 0x6b);
inline constexpr Color kGoldDark = Color::RGB8(0xc0, 0x80, 0x10);
inline constexpr Color kGoldDeep = Color::RGB8(0x8a, 0x55, 0x08);
// Secondary actions: teal; quiet actions: the sunken surface.
inline constexpr Color kTeal = Color::RGB8(0x1f, 0x8a, 0x7a);
inline constexpr Color kTealDark = Color::RGB8(0x15, 0x63, 0x58);
// States.
inline constexpr Color kDanger = Color::RGB8(0xc6, 0x32, 0x2c);
inline constexpr Color kSuccess = Color::RGB8(0x2e, 0x9e, 0x5b);
inline constexpr Color kFocus = Color::RGB8(0xf5, 0xb7, 0x2a);
inline constexpr Color kDisabledFill = Color::RGB8(0xc9, 0xc3, 0xb4);
inline constexpr Color kDisabledInk = Color::RGB8(0x8d, 0x88, 0x7d);
// Fields.
inline constexpr Color kFieldFill = Color::RGB8(0xff, 0xff, 0xff);
inline constexpr Color kFieldBorder = Color::RGB8(0xcf, 0xc4, 0xa8);
inline constexpr Color kPlaceholder = Color::RGB8(0x6e, 0x6a, 0x62);  // readable (4.5:1) on the field's white
// What covers a screen under an open panel.
inline constexpr Color kScrim = Color(0.02f, 0.06f, 0.05f, 0.62f);
inline constexpr Color kShadow = Color(0, 0, 0, 0.30f);

// --- type scale (font sizes) ---
inline constexpr float kTypeDisplay = 150;  // the logo
inline constexpr float kTypeTitle = 68;     // a screen's or panel's title
inline constexpr float kTypeHeading = 50;
inline constexpr float kTypeBody = 42;
inline constexpr float kTypeLabel = 36;
inline constexpr float kTypeCaption = 30;

// --- spacing ---
inline constexpr float kSpaceXS = 8;
inline constexpr float kSpaceS = 16;
inline constexpr float kSpaceM = 24;
inline constexpr float kSpaceL = 40;
inline constexpr float kSpaceXL = 64;

// --- shapes ---
inline constexpr float kRadiusS = 16;
inline constexpr float kRadiusM = 28;
inline constexpr float kRadiusL = 44;
inline constexpr float kRadiusPill = 999;  // limited to half the height: a pill
inline constexpr float kShadowBlur = 30;
inline constexpr float kShadowOffset = 10;  // shadows fall this far below their box
inline constexpr float kBorder = 3;
inline constexpr float kFocusRing = 6;

// --- touch ---
inline constexpr float kDp = 1080.0f / 411.43f;
inline constexpr float kMinTouch = 48 * kDp;  // 126 canvas units

// Darker / lighter versions of a colour (k = 0 leaves it, 1 gives black / white).
constexpr Color Darker(Color c, float k) { return {c.r * (1 - k), c.g * (1 - k), c.b * (1 - k), c.a}; }
constexpr Color Lighter(Color c, float k) { return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a}; }

}  // namespace khela::theme
