#pragma once
// InputField: one line of editable text.
//
// A press on the field focuses it (through the EventSystem) and puts the caret at the
// character boundary nearest the press; while focused it takes the frame's typed text
// (Input::TypedText) one character at a time through its content type's filter and its
// character limit, inserted at the caret. Backspace removes the character before the
// caret, Delete the one after it; Left / Right move the caret by a character, Home / End
// to the start / end; Return ends the edit. Pressing anywhere else ends the edit too.
// A field hidden while focused loses the focus without onEndEdit. "A character" for the
// caret is a grapheme cluster: it never stands inside a Bengali letter with its vowel
// signs or a conjunct (Backspace still takes back the last code point, as typed).
// While the desktop's input method composes (a Bengali keyboard through IBus, say), the
// focused field shows the composition at the caret and leaves the editing keys to the
// input method; the composition joins the text once committed.
//
// The text is painted inside the field's padding and clipped to it. Text wider than that
// scrolls: the view moves just enough to keep the caret inside it. Widths come from the
// engine's TextMetrics.
//
// Events:
//   onValueChanged(text)  after every change of the text (typing, Backspace, SetText)
//   onEndEdit(text)       when an edit ends (Return, or the focus moved away)
#include <string>
#include <string_view>
#include <vector>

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
  float padding = 24;        // canvas units between the field's edge and its text
  Color caretColor = Color::Black();
  float caretWidth = 4;      // canvas units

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
  void DeleteForward();

  // The caret, in characters from the start (0 .. number of characters).
  int caret() const { return caret_; }
  void SetCaret(int index);
  // How far the text is scrolled to the left, in canvas units (0 when it fits).
  float scroll() const { return scroll_; }
  // The text area inside the padding, in canvas units.
  Rect TextArea() const;
  // Canvas units from the text's start to the caret (and to each character boundary).
  float CaretOffset() const;
  float OffsetOf(int index) const;
  // The character boundary nearest to a canvas x coordinate.
  int IndexAt(float canvasX) const;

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
  int Length() const;
  // Where the caret may stand, in characters: cluster boundaries (every character of a
  // masked field).
  std::vector<int> CaretStops() const;
  int StopBefore(int index) const;
  int StopAfter(int index) const;
  float MeasuredWidth(std::string_view text) const;
  // Keeps the caret inside the text area by moving the scroll as little as needed.
  void FollowCaret();
  // Where the shown text starts, in canvas units.
  float TextStartX() const;
  float TextWidth() const;

  std::string text_;
  std::string composition_;  // the input method's uncommitted text, shown only
  void SetFocused(bool on);
  bool focused_ = false;
  int caret_ = 0;
  float scroll_ = 0;
  double lastActivity_ = 0;  // the caret shows steadily for a moment after each change
};

}  // namespace khela
