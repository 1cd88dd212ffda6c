#pragma once
// InputField: one line of editable text.
//
// A press on the field focuses it (through the EventSystem); while focused it takes the
// frame's typed text (Input::TypedText) one character at a time through its content
// type's filter and its character limit, Backspace removes the last character, and
// Return ends the edit. Pressing anywhere else ends the edit too. The caret is always at
// the end. A field hidden while focused loses the focus without onEndEdit.
//
// Events:
//   onValueChanged(text)  after every change of the text (typing, Backspace, SetText)
//   onEndEdit(text)       when an edit ends (Return, or the focus moved away)
#include <string>
#include <string_view>

#include "platform/engine/event.h"
#include "platform/ui/content_type.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace khela {

class Input;

class InputField : public Selectable {
 public:
  ContentType contentType = ContentType::Standard;
  int characterLimit = 0;  // 0: no limit
  std::string placeholder;
  float fontSize = 40;
  Color textColor = Color::Black();
  Color placeholderColor{0.5f, 0.5f, 0.5f, 1};
  TextAnchor alignment = TextAnchor::MiddleLeft;

  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;

  const std::string& text() const { return text_; }
  // Replaces the text; what the content type and limit refuse is dropped.
  void SetText(std::string_view text);
  void SetTextWithoutNotify(std::string_view text);
  // What the field shows: bullets for masked types.
  std::string DisplayText() const;

  bool isFocused() const { return focused_; }
  // Focuses the field (and makes it the EventSystem's selection).
  void ActivateInputField();
  // Ends the edit: raises onEndEdit if the field was focused.
  void DeactivateInputField();

  // Typing, as from the keyboard: each character passes the filter and the limit.
  // Returns how many characters were taken. Only while focused.
  int Type(std::string_view utf8);
  void Backspace();

  // Applies one frame of keyboard input. Called by the EventSystem for the selection.
  void ProcessKeyboard(const Input& input);

  void OnPointerDown(Vec2 canvasPoint) override;
  void OnSelect() override;
  void OnDeselect() override;
  void Paint(DrawList& out, const PaintContext& ctx) override;

 protected:
  void OnDisable() override;

 private:
  void Changed();

  std::string text_;
  bool focused_ = false;
};

}  // namespace khela
