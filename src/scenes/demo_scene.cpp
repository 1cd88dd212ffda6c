/*
 * Builds the demo in code: first the camera and sprites in world units, then the panel with its
 * widgets, placed from anchors in their parents. Two helpers make one sprite or one text each and
 * return it for further settings. The greeter comes last, because it needs the finished field,
 * label and button; from then on it handles the clicks, while the spinner turns the wedge.
 */
#include "scenes/demo_scene.h"

#include <memory>

#include "platform/engine/camera.h"
#include "platform/engine/engine.h"
#include "platform/media/image.h"
#include "platform/media/sprite_renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image_widget.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "scenes/demo_greeter.h"
#include "scenes/demo_spinner.h"

namespace khela {
namespace {

// The anonymous namespace keeps these apart from colours of the same names elsewhere, such as
// ui_kit's kPanel and kAccent.
constexpr Color kBackground = Color::RGB8(0x1d, 0x2b, 0x3a);
constexpr Color kPanel = Color::RGB8(0xf4, 0xf1, 0xe8);
constexpr Color kAccent = Color::RGB8(0xe0, 0x6c, 0x3c);

// A small picture made in code: a 4 x 4 checker of two colours with a gradient.
std::shared_ptr<const Image> MakeChecker() {
  auto image = std::make_shared<Image>(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // Integer division numbers the 16-pixel cells 0 to 3 each way, and an even sum is dark.
      // Pixel (20, 5) lies in cell (1, 0), sum 1, so it is light.
      bool dark = ((x / 16) + (y / 16)) % 2 == 0;
      // Dividing by 63, the last row, makes t run from exactly 0 to 1. Green then goes from 0.45
      // to 0.75 in dark cells, and blue from 0.3 to 0.8 in light ones.
      float t = static_cast<float>(y) / 63.0f;
      Color c = dark ? Color(0.15f, 0.45f + 0.3f * t, 0.35f) : Color(0.95f, 0.85f, 0.3f + 0.5f * t);
      image->SetPixel(x, y, c);
    }
  return image;
}

// The object gets no parent, so position is a world position.
GameObject& AddSprite(Engine& engine, const char* name, Sprite sprite, Vec2 position, Vec2 size, Color color,
                      int order = 0) {
  GameObject& object = engine.CreateObject(name);
  object.transform().SetPosition(position);
  object.AddComponent<SpriteRenderer>(std::move(sprite), size, color, order);
  return object;
}

// The anchor is a fraction of the parent's box: {0.5, 1} is its top centre, from where a negative
// y goes down.
Text& AddText(Engine& engine, GameObject& parent, const char* name, std::string text, float size, Vec2 anchor,
              Vec2 position, Vec2 box) {
  GameObject& object = engine.CreateObject(name, parent);
  RectTransform::Of(object).Place(anchor, position, box);
  Text& label = object.AddComponent<Text>(std::move(text), size);
  return label;
}

}  // namespace

void BuildDemoScene(Engine& engine) {
  // The world: a camera over five sprites in the upper half of the screen.
  GameObject& cameraObject = engine.CreateObject("Main Camera");
  cameraObject.SetTag("MainCamera");
  Camera& camera = cameraObject.AddComponent<Camera>();
  camera.orthographicSize = 5;
  camera.backgroundColor = kBackground;

  AddSprite(engine, "Square", Sprite::Rectangle(), {-1.4f, 3.2f}, {1.2f, 1.2f}, Color::RGB8(0x3c, 0x8d, 0xe0));
  AddSprite(engine, "Disc", Sprite::Circle(), {0.0f, 3.2f}, {1.2f, 1.2f}, Color::RGB8(0x4c, 0xc0, 0x6a));
  GameObject& wedge =
      AddSprite(engine, "Wedge", Sprite::Wedge(30, 300), {1.4f, 3.2f}, {1.2f, 1.2f}, Color::RGB8(0xf2, 0xc1, 0x2e));
  // Overrides the spinner's default of 45: at 90 degrees a second the wedge makes a full turn in 4
  // seconds.
  wedge.AddComponent<DemoSpinner>().degreesPerSecond = 90;
  // The corners lie 60 degrees apart on a circle of radius 0.5, listed in order round the edge;
  // 0.433 is 0.5 times the sine of 60 degrees.
  AddSprite(engine, "Hexagon",
            Sprite::Polygon({{0.5f, 0}, {0.25f, 0.433f}, {-0.25f, 0.433f}, {-0.5f, 0}, {-0.25f, -0.433f},
                             {0.25f, -0.433f}}),
            {-0.7f, 1.6f}, {1.2f, 1.2f}, kAccent);
  AddSprite(engine, "Picture", Sprite::Picture(MakeChecker()), {0.7f, 1.6f}, {1.2f, 1.2f}, Color::White());

  // The interface: a panel with a name field, a button and the greeting.
  GameObject& canvasObject = engine.CreateObject("Canvas");
  canvasObject.AddComponent<Canvas>();
  RectTransform::Of(canvasObject);

  GameObject& panel = engine.CreateObject("Panel", canvasObject);
  // Anchored to the bottom edge: centred 560 above it and 820 high, the panel reaches from 150 to
  // 970.
  RectTransform::Of(panel).Place({0.5f, 0}, {0, 560}, {920, 820});
  panel.AddComponent<ImageWidget>(kPanel);

  AddText(engine, panel, "Title", "Khela demo", 64, {0.5f, 1}, {0, -80}, {860, 100}).bold = true;
  AddText(engine, panel, "Prompt", "Type a name and press Greet", 40, {0.5f, 1}, {0, -180}, {860, 70});

  GameObject& fieldObject = engine.CreateObject("nameField", panel);
  RectTransform::Of(fieldObject).Place({0.5f, 1}, {0, -300}, {760, 110});
  InputField& field = fieldObject.AddComponent<InputField>();
  field.placeholder = "Your name";
  field.characterLimit = 24;
  field.fontSize = 48;

  GameObject& buttonObject = engine.CreateObject("Greet", panel);
  RectTransform::Of(buttonObject).Place({0.5f, 1}, {0, -460}, {420, 120});
  Button& button = buttonObject.AddComponent<Button>();
  button.colors.normal = kAccent;
  button.colors.pressed = Color::RGB8(0xb0, 0x4e, 0x26);
  Text& buttonText = AddText(engine, buttonObject, "Text", "Greet", 52, {0.5f, 0.5f}, {0, 0}, {420, 120});
  buttonText.color = Color::White();
  buttonText.bold = true;
  // The text is as large as the button, so it must let presses through to it.
  buttonText.raycastTarget = false;

  Text& label = AddText(engine, panel, "greetingLabel", "Who are you?", 56, {0.5f, 1}, {0, -640}, {860, 120});
  label.color = Color::RGB8(0x1d, 0x2b, 0x3a);

  DemoGreeter& greeter = engine.CreateObject("DemoGreeter").AddComponent<DemoGreeter>();
  // The greeter subscribes to its button in OnStart, and only if the reference is set by then;
  // otherwise a click does nothing.
  greeter.nameField = &field;
  greeter.greetingLabel = &label;
  greeter.greetButton = &button;
}

}  // namespace khela
