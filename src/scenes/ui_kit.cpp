/*
 * Makes the themed building blocks the screens are put together from. A typical helper creates an
 * object under the given parent, places its rect, adds the component, fills in theme values and
 * returns a reference that the caller may adjust further. Larger pieces reuse smaller ones: Dialog
 * is a Card with a Layer, Title is a Label in the display face, and both button helpers take their
 * colours from LookOf through Style. Where no anchor is asked for, positions are measured from the
 * middle of the parent's top edge, so going down means a negative y. New objects start active, and
 * hiding them is up to the caller.
 */
#include "scenes/ui_kit.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/camera.h"
#include "platform/engine/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/icon.h"
#include "platform/ui/image_widget.h"
#include "platform/ui/input_field.h"
#include "platform/ui/layer.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rounded_box.h"
#include "platform/ui/shapes.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

namespace khela::ui_kit {
namespace {

// The felt: a vertical gradient with a faint pattern of diamonds, like a card table.
class Backdrop : public Graphic {
 public:
  // Takes presses itself, so one that misses the widgets ends on the backdrop.
  Backdrop() { raycastTarget = true; }
  void Paint(DrawList& out, const PaintContext& ctx) override {
    const Rect& r = ctx.screenRect;
    float a = ctx.alpha;
    shapes::FillRoundedGradient(out, r, 0, theme::kBackdropTop.WithAlpha(a), theme::kBackdropBottom.WithAlpha(a));
    // Sizes follow the canvas scale, which must be above zero because `step` is also what moves
    // both loops forward. At scale 1 the rows are 180 apart, and each diamond reaches 10 from its
    // centre.
    float step = 180 * ctx.scale, d = 10 * ctx.scale;
    // The pattern's own alpha is multiplied by the widget's, so the diamonds stay faint while the
    // whole backdrop fades.
    Color dot = theme::kBackdropPattern.WithAlpha(theme::kBackdropPattern.a * a);
    std::vector<DrawVertex> v;
    // Odd rows are shifted by half a step. At scale 1, measured from the corner, row 0 has
    // diamonds at x = 90, 270, 450 and row 1 at 180, 360, 540.
    for (float y = r.min.y + step / 2; y < r.min.y + r.size.y; y += step)
      for (float x = r.min.x + step / 2 + (static_cast<int>((y - r.min.y) / step) % 2) * step / 2; x < r.min.x + r.size.x;
           x += step) {
        const Vec2 p[4] = {{x, y - d}, {x + d, y}, {x, y + d}, {x - d, y}};
        // Two triangles per diamond, sharing the edge from its top to its bottom corner.
        for (int i : {0, 1, 2, 0, 2, 3}) v.push_back({p[i], dot, {}});
      }
    // All diamonds go out in one call instead of one call each.
    out.FillTriangles(std::move(v));
  }
};

// The lip under filled buttons, canvas units.
constexpr float kBevel = 10;

// What sets one button kind apart from another; `ink` colours the caption or the icon.
struct Look {
  Color normal, pressed, ink;
  float gradient;
};

Look LookOf(ButtonKind kind) {
  switch (kind) {
    case ButtonKind::Primary: return {theme::kGold, theme::kGoldDark, theme::kInkOnGold, 0.35f};
    // The darker teal: cream captions read on it at 4.5:1.
    case ButtonKind::Secondary: return {theme::kTealDark, theme::Darker(theme::kTealDark, 0.2f), theme::kInkOnDark, 0.15f};
    case ButtonKind::Quiet: return {theme::kSurfaceSunken, theme::Darker(theme::kSurfaceSunken, 0.12f), theme::kInk, 0.25f};
    case ButtonKind::Danger:
      return {theme::Darker(theme::kDanger, 0.1f), theme::Darker(theme::kDanger, 0.3f), theme::kInkOnDark, 0.15f};
  }
  // Reached only by a value that none of the cases names; it gets the Primary look.
  return {theme::kGold, theme::kGoldDark, theme::kInkOnGold, 0.35f};
}

}  // namespace

GameObject& Screen(Engine& engine) {
  GameObject& cameraObject = engine.CreateObject("Main Camera");
  cameraObject.SetTag("MainCamera");
  // Matches the lower end of the backdrop's gradient, so the camera's own colour blends in
  // wherever the backdrop does not cover it.
  cameraObject.AddComponent<Camera>().backgroundColor = theme::kBackdropBottom;
  GameObject& canvasObject = engine.CreateObject("Canvas");
  canvasObject.AddComponent<Canvas>();
  // Called for its effect alone: the canvas needs a rect before the background can stretch over
  // it.
  RectTransform::Of(canvasObject);
  // Made before anything else on the canvas, so it is the first child and the screen's content
  // follows it.
  GameObject& back = engine.CreateObject("Background", canvasObject);
  RectTransform::Of(back).Stretch();
  back.AddComponent<Backdrop>();
  return canvasObject;
}

// The same backdrop as Screen's, for a parent that already has a canvas.
GameObject& Felt(Engine& engine, GameObject& parent, const char* name) {
  GameObject& felt = engine.CreateObject(name, parent);
  RectTransform::Of(felt).Stretch();
  felt.AddComponent<Backdrop>();
  return felt;
}

// Draws nothing. Because it fills the parent, children placed in it land where they would in the
// parent itself, and they can be switched on and off together.
GameObject& Group(Engine& engine, GameObject& parent, const char* name) {
  GameObject& object = engine.CreateObject(name, parent);
  RectTransform::Of(object).Stretch();
  return object;
}

GameObject& Panel(Engine& engine, GameObject& parent, const char* name, Color color, Vec2 anchor, Vec2 position,
                  Vec2 size) {
  GameObject& object = engine.CreateObject(name, parent);
  // A size of {0, 0} means "fill the parent", and the anchor and position are then ignored. Both
  // must be zero: {760, 0} is placed as given, with no height.
  bool fills = size.x == 0 && size.y == 0;
  if (fills) RectTransform::Of(object).Stretch();
  else RectTransform::Of(object).Place(anchor, position, size);
  ImageWidget& image = object.AddComponent<ImageWidget>(color);
  // A filling panel has no free edges, so it keeps square corners and gets no shadow. A
  // see-through one gets none either, since the shadow would show through it.
  if (!fills) image.cornerRadius = theme::kRadiusL;
  if (!fills && color.a >= 1) image.shadow = theme::kShadowBlur;
  return object;
}

GameObject& Card(Engine& engine, GameObject& parent, const char* name, Vec2 position, Vec2 size, Vec2 anchor) {
  GameObject& object = engine.CreateObject(name, parent);
  RectTransform::Of(object).Place(anchor, position, size);
  RoundedBox& box = object.AddComponent<RoundedBox>(theme::kSurface, theme::kRadiusL);
  box.shadow = theme::kShadowBlur;
  box.gradient = true;
  box.topColor = theme::Lighter(theme::kSurface, 0.5f);
  return object;
}

// The escape handler is only stored here. The dialog comes back active, and its caller hides it
// until it is needed.
Layer& Dialog(Engine& engine, GameObject& parent, const char* name, Vec2 size, Vec2 position,
              std::function<void()> onEscape) {
  GameObject& card = Card(engine, parent, name, position, size, {0.5f, 0.5f});
  Layer& layer = card.AddComponent<Layer>();
  layer.scrim = theme::kScrim;
  layer.onEscape = std::move(onEscape);
  return layer;
}

Layer& Overlay(Engine& engine, GameObject& parent, const char* name) {
  GameObject& object = engine.CreateObject(name, parent);
  RectTransform::Of(object).Stretch();
  // The scrim covers the screen; this transparent fill is what takes the presses.
  object.AddComponent<RoundedBox>(Color::Clear());
  Layer& layer = object.AddComponent<Layer>();
  // Uses the theme's scrim colour with an alpha of its own, 0.8.
  layer.scrim = theme::kScrim.WithAlpha(0.8f);
  // An overlay covers work in progress or a state the user must answer, so escape does not dismiss
  // it.
  layer.closesOnEscape = false;
  return layer;
}

Text& Label(Engine& engine, GameObject& parent, const char* name, std::string text, float fontSize, Vec2 position,
            Vec2 size, Color color) {
  GameObject& object = engine.CreateObject(name, parent);
  RectTransform::Of(object).Place({0.5f, 1}, position, size);
  Text& label = object.AddComponent<Text>(std::move(text), fontSize);
  label.color = color;
  // Text lets presses through, so a label lying over a button does not block it.
  label.raycastTarget = false;
  return label;
}

Text& Title(Engine& engine, GameObject& parent, const char* name, std::string text, Vec2 position, Vec2 size,
            float fontSize, Color color) {
  Text& t = Label(engine, parent, name, std::move(text), fontSize, position, size, color);
  t.display = true;
  return t;
}

// All parts scale with `height`. At 170 the logo is 578 wide: the coin is centred at 85 and the
// word takes the remaining 408, from 170 to the right edge.
GameObject& Logo(Engine& engine, GameObject& parent, const char* name, Vec2 position, float height) {
  GameObject& logo = engine.CreateObject(name, parent);
  RectTransform::Of(logo).Place({0.5f, 1}, position, {height * 3.4f, height});
  GameObject& coin = engine.CreateObject("LogoCoin", logo);
  RectTransform::Of(coin).Place({0, 0.5f}, {height * 0.5f, 0}, {height * 0.92f, height * 0.92f});
  coin.AddComponent<IconWidget>(Icon::Coin, theme::kGold).detail = theme::kGoldDeep;
  GameObject& word = engine.CreateObject("LogoText", logo);
  RectTransform::Of(word).Place({1, 0.5f}, {-height * 1.2f, 0}, {height * 2.4f, height});
  Text& text = word.AddComponent<Text>("Khela", height * 0.9f);
  text.color = theme::kInkOnDark;
  text.display = true;
  text.wrap = false;
  text.alignment = TextAnchor::MiddleCenter;
  text.raycastTarget = false;
  return logo;
}

InputField& Field(Engine& engine, GameObject& parent, const char* name, std::string placeholder, Vec2 position,
                  ContentType type) {
  GameObject& object = engine.CreateObject(name, parent);
  RectTransform::Of(object).Place({0.5f, 1}, position, {760, theme::kMinTouch});
  InputField& field = object.AddComponent<InputField>();
  field.placeholder = std::move(placeholder);
  field.contentType = type;
  field.fontSize = theme::kTypeBody;
  // A general limit; callers with stricter input, such as a code, lower it on the returned field.
  field.characterLimit = 64;
  field.textColor = theme::kInk;
  field.placeholderColor = theme::kPlaceholder;
  field.caretColor = theme::kGoldDark;
  field.colors.normal = theme::kFieldFill;
  // The same as the normal fill, so a field does not flash when it is tapped.
  field.colors.pressed = theme::kFieldFill;
  field.colors.disabled = theme::kDisabledFill;
  field.style.cornerRadius = theme::kRadiusM;
  field.style.border = theme::kFieldBorder;
  field.style.borderWidth = theme::kBorder;
  field.style.focusRing = theme::kFocus;
  return field;
}

Toggle& CheckBox(Engine& engine, GameObject& parent, const char* name, Vec2 position, float size, Color check,
                 Vec2 anchor) {
  GameObject& object = engine.CreateObject(name, parent);
  RectTransform::Of(object).Place(anchor, position, {size, size});
  Toggle& box = object.AddComponent<Toggle>();
  box.colors.normal = theme::kFieldFill;
  box.colors.pressed = theme::kSurfaceSunken;
  // A disabled box keeps its normal fill, unlike a disabled field.
  box.colors.disabled = theme::kFieldFill;
  box.style.cornerRadius = size * 0.2f;
  box.style.border = theme::kFieldBorder;
  box.style.borderWidth = theme::kBorder;
  box.style.focusRing = theme::kFocus;
  box.checkColor = check;
  return box;
}

// Sets all of a button's colours and shape, so anything a caller wants different has to be set
// after this call.
void Style(Button& button, ButtonKind kind) {
  Look look = LookOf(kind);
  button.colors.normal = look.normal;
  button.colors.pressed = look.pressed;
  button.colors.disabled = theme::kDisabledFill;
  button.style.cornerRadius = theme::kRadiusM;
  button.style.shadow = kind == ButtonKind::Quiet ? theme::kShadowBlur * 0.5f : theme::kShadowBlur * 0.7f;
  button.style.gradient = look.gradient;
  button.style.focusRing = kind == ButtonKind::Primary ? theme::kInk : theme::kFocus;
  button.style.bevel = kind == ButtonKind::Quiet ? 0 : kBevel;
  // Colours only a caption that already exists, so the Text child must be added before Style is
  // called. A button without one is left as it is.
  if (Text* caption = button.gameObject().GetComponentInChildren<Text>()) caption->color = look.ink;
}

Button& ButtonWith(Engine& engine, GameObject& parent, const char* name, std::string caption, Vec2 position,
                   std::function<void()> onClick, Vec2 size, ButtonKind kind) {
  GameObject& object = engine.CreateObject(name, parent);
  // Raises small sizes to the touch minimum before placing, so the real button can be larger than
  // what was asked for.
  size.y = std::max(size.y, theme::kMinTouch);
  size.x = std::max(size.x, theme::kMinTouch);
  RectTransform::Of(object).Place({0.5f, 1}, position, size);
  Button& button = object.AddComponent<Button>();
  button.onClick.Add(std::move(onClick));
  GameObject& textObject = engine.CreateObject("Text", object);
  // Filled buttons keep the lip's height out of the caption's rect, so the text is centred on the
  // raised face.
  RectTransform::Of(textObject).Stretch(theme::kSpaceS, theme::kSpaceS, kind == ButtonKind::Quiet ? 0 : kBevel, 0);
  // A low button gets a smaller caption: at a height of 100 the limit is 36, and tall buttons stop
  // at kTypeBody + 2.
  float fontSize = std::min(theme::kTypeBody + 2, size.y * 0.36f);
  Text& text = textObject.AddComponent<Text>(std::move(caption), fontSize);
  text.bold = true;
  text.raycastTarget = false;
  Style(button, kind);
  return button;
}

Button& IconButton(Engine& engine, GameObject& parent, const char* name, Icon icon, Vec2 position,
                   std::function<void()> onClick, Vec2 anchor, float size, ButtonKind kind) {
  size = std::max(size, theme::kMinTouch);
  GameObject& object = engine.CreateObject(name, parent);
  RectTransform::Of(object).Place(anchor, position, {size, size});
  Button& button = object.AddComponent<Button>();
  button.onClick.Add(std::move(onClick));
  Style(button, kind);
  // Has to follow Style, which sets the theme's radius; half the side makes the button round.
  button.style.cornerRadius = size / 2;
  GameObject& iconObject = engine.CreateObject("Icon", object);
  // An inset of 0.24 on each side leaves the icon 52 % of the button, or 52 of 100.
  RectTransform::Of(iconObject).Stretch(size * 0.24f, size * 0.24f, size * 0.24f, size * 0.24f);
  // Style finds no Text here to colour, so the ink is passed to the icon directly.
  iconObject.AddComponent<IconWidget>(icon, LookOf(kind).ink);
  return button;
}

IconWidget& IconAt(Engine& engine, GameObject& parent, const char* name, Icon icon, Vec2 position, float size,
                   Color color, Vec2 anchor) {
  GameObject& object = engine.CreateObject(name, parent);
  RectTransform::Of(object).Place(anchor, position, {size, size});
  IconWidget& w = object.AddComponent<IconWidget>(icon, color);
  // The detail colour is fixed, whatever main colour is passed in.
  w.detail = theme::kGoldDeep;
  return w;
}

void SetDefaultButton(GameObject& scope, Button& button) {
  FocusScope* s = scope.GetComponent<FocusScope>();
  // An existing scope is reused, so a second call replaces the default button instead of adding
  // another scope. Only a pointer is kept, so the button must outlive its use there.
  if (!s) s = &scope.AddComponent<FocusScope>();
  s->defaultButton = &button;
}

}  // namespace khela::ui_kit
