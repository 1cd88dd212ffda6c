#include "scenes/ui_kit.h"

#include "platform/engine/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/image_widget.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace khela::ui_kit {

GameObject& Group(Engine& engine, GameObject& parent, const char* name) {
  GameObject& object = engine.CreateObject(name, parent);
  RectTransform::Of(object).Stretch();
  return object;
}

GameObject& Panel(Engine& engine, GameObject& parent, const char* name, Color color, Vec2 anchor, Vec2 position,
                  Vec2 size) {
  GameObject& object = engine.CreateObject(name, parent);
  if (size.x == 0 && size.y == 0) RectTransform::Of(object).Stretch();
  else RectTransform::Of(object).Place(anchor, position, size);
  object.AddComponent<ImageWidget>(color);
  return object;
}

Text& Label(Engine& engine, GameObject& parent, const char* name, std::string text, float fontSize, Vec2 position,
            Vec2 size, Color color) {
  GameObject& object = engine.CreateObject(name, parent);
  RectTransform::Of(object).Place({0.5f, 1}, position, size);
  Text& label = object.AddComponent<Text>(std::move(text), fontSize);
  label.color = color;
  label.raycastTarget = false;
  return label;
}

InputField& Field(Engine& engine, GameObject& parent, const char* name, std::string placeholder, Vec2 position,
                  ContentType type) {
  GameObject& object = engine.CreateObject(name, parent);
  RectTransform::Of(object).Place({0.5f, 1}, position, {760, 100});
  InputField& field = object.AddComponent<InputField>();
  field.placeholder = std::move(placeholder);
  field.contentType = type;
  field.fontSize = 42;
  field.characterLimit = 64;
  return field;
}

Button& ButtonWith(Engine& engine, GameObject& parent, const char* name, std::string caption, Vec2 position,
                   std::function<void()> onClick, Vec2 size) {
  GameObject& object = engine.CreateObject(name, parent);
  RectTransform::Of(object).Place({0.5f, 1}, position, size);
  Button& button = object.AddComponent<Button>();
  button.colors.normal = kAccent;
  button.colors.pressed = kAccentPressed;
  button.onClick.Add(std::move(onClick));
  GameObject& textObject = engine.CreateObject("Text", object);
  RectTransform::Of(textObject).Stretch();
  Text& text = textObject.AddComponent<Text>(std::move(caption), 44);
  text.color = Color::White();
  text.bold = true;
  text.raycastTarget = false;
  return button;
}

}  // namespace khela::ui_kit
