/*
 * Turns the kit's plain buttons into the menu's picture cards. Both builders let ButtonWith make
 * the button and its caption, restyle that caption, then add a disc with a MenuIconWidget on it as
 * children. The button's kind picks the picture's two tones. A grid tile keeps a fixed size, while
 * the hero card stretches over its parent and takes its breathing from the parent's changing box.
 */
#include "scenes/menu_tile.h"

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/image_widget.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "scenes/menu_motion.h"

namespace khela {

using namespace ui_kit;

namespace {

// The picture's colours on each kind of tile: a light face and a shade that reads on it.
struct IconTones {
  Color face, shade;
};

// Primary leaves the switch for the last return, and so does a kind without a case, such as
// Destructive; both get the pale face over deep gold.
IconTones TonesOn(ButtonKind kind) {
  switch (kind) {
    case ButtonKind::Secondary: return {theme::Lighter(theme::kTeal, 0.55f), theme::kTealDark};
    case ButtonKind::Quiet: return {theme::kTeal, theme::kTealDark};
    case ButtonKind::Danger: return {theme::Lighter(theme::kDanger, 0.5f), theme::Darker(theme::kDanger, 0.3f)};
    case ButtonKind::Primary: break;
  }
  return {theme::kSurface, theme::kGoldDeep};
}

MenuIconWidget& Picture(Engine& engine, GameObject& parent, MenuIcon icon, ButtonKind kind, Vec2 anchor, Vec2 at,
                        float size) {
  GameObject& object = engine.CreateObject("Icon", parent);
  RectTransform::Of(object).Place(anchor, at, {size, size});
  IconTones tones = TonesOn(kind);
  return object.AddComponent<MenuIconWidget>(icon, tones.face, tones.shade);
}

}  // namespace

Button& MenuTile(Engine& engine, GameObject& parent, const char* name, const char* caption, MenuIcon icon,
                 ButtonKind kind, std::function<void()> onClick) {
  Button& tile = ButtonWith(engine, parent, name, caption, {0, 0}, std::move(onClick), kMenuTileSize, kind);
  tile.style.cornerRadius = theme::kRadiusL;
  // Relies on ButtonWith having made a Text child: the result is dereferenced unchecked.
  Text& text = *tile.gameObject().GetComponentInChildren<Text>();
  text.fontSize = theme::kTypeBody;
  text.alignment = TextAnchor::MiddleLeft;
  // The caption beside the picture, two lines at most.
  RectTransform::Of(text.gameObject()).Stretch(190, theme::kSpaceM, theme::kSpaceS, theme::kSpaceS);
  // In a disc of the tile's own darker colour, so the picture stands out from it.
  GameObject& disc = engine.CreateObject("IconDisc", tile.gameObject());
  // Centred 100 from the left and 150 across, the disc covers 25 to 175, which leaves 15 before
  // the caption's inset of 190. Change these numbers together.
  RectTransform::Of(disc).Place({0, 0.5f}, {100, 4}, {150, 150});
  // Read back from the finished button, so the disc follows whatever colour the kind gave the
  // tile.
  Color fill = tile.colors.normal;
  disc.AddComponent<ImageWidget>(theme::Darker(fill, 0.12f)).shape = ImageWidget::Shape::Circle;
  // A 118 square leaves 16 to the disc's rim at the middle of each side, but its corners lie about
  // 83 from the centre, outside the radius of 75.
  Picture(engine, disc, icon, kind, {0.5f, 0.5f}, {0, 0}, 118);
  return tile;
}

Button& HeroTile(Engine& engine, GameObject& parent, const char* name, const char* caption, const char* hint,
                 MenuIcon icon, std::function<void()> onClick) {
  Button& hero = ButtonWith(engine, parent, name, caption, {0, 0}, std::move(onClick), kHeroTileSize,
                            ButtonKind::Primary);
  // Replaces the place and size given to ButtonWith: the card must follow its parent's box,
  // because Breathing resizes the parent and not the button.
  RectTransform::Of(hero.gameObject()).Stretch();
  hero.style.cornerRadius = theme::kRadiusL;
  hero.style.gradient = 0.5f;
  Text& title = *hero.gameObject().GetComponentInChildren<Text>();
  title.display = true;
  title.bold = false;
  title.fontSize = 92;
  title.wrap = false;
  title.shrinkToFit = true;
  title.alignment = TextAnchor::MiddleLeft;
  // Title, hint and chip share a left edge at 370: the title's centre is 370 + 290 and its width
  // 580, so it ends at 950 of 980. The disc ends at 330, 40 short of the text.
  RectTransform::Of(title.gameObject()).Place({0, 1}, {370 + 290, -120}, {580, 120});
  Text& line = Label(engine, hero.gameObject(), "Hint", hint, theme::kTypeLabel, {0, 0}, {580, 56}, theme::kInkOnGold);
  RectTransform::Of(line.gameObject()).Place({0, 1}, {370 + 290, -210}, {580, 56});
  line.alignment = TextAnchor::MiddleLeft;
  line.wrap = false;
  line.shrinkToFit = true;
  // The chip says what a press does; the whole card takes it.
  GameObject& chip = engine.CreateObject("PlayChip", hero.gameObject());
  RectTransform::Of(chip).Place({0, 1}, {370 + 140, -300}, {280, 84});
  ImageWidget& chipFill = chip.AddComponent<ImageWidget>(theme::kGoldDeep);
  // Half the chip's height of 84, so its ends are full half circles.
  chipFill.cornerRadius = 42;
  chipFill.raycastTarget = false;
  Text& chipText = Label(engine, chip, "PlayChipText", "Play now", theme::kTypeLabel, {0, -42}, {260, 70},
                         theme::kInkOnDark);
  chipText.bold = true;
  chipText.wrap = false;
  chipText.shrinkToFit = true;
  GameObject& disc = engine.CreateObject("IconDisc", hero.gameObject());
  RectTransform::Of(disc).Place({0, 0.5f}, {185, 4}, {290, 290});
  disc.AddComponent<ImageWidget>(theme::kGoldDark).shape = ImageWidget::Shape::Circle;
  Picture(engine, disc, icon, ButtonKind::Primary, {0.5f, 0.5f}, {0, 0}, 230);
  // Idle motion: the card breathes and a band of light sweeps it now and then.
  parent.AddComponent<Breathing>();
  // Created after the caption, chip and picture so the light passes over them. Its radius matches
  // the card's, which keeps the band off the rounded corners.
  GameObject& shine = engine.CreateObject("Shimmer", hero.gameObject());
  RectTransform::Of(shine).Stretch();
  shine.AddComponent<Shimmer>().cornerRadius = theme::kRadiusL;
  return hero;
}

}  // namespace khela
