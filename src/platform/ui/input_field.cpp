#include "platform/ui/input_field.h"

#include "platform/engine/engine.h"
#include "platform/ui/event_system.h"

namespace khela {

void InputField::SetTextWithoutNotify(std::string_view text) {
  text_ = EncodeUtf8(FilterText(contentType, DecodeUtf8(text), characterLimit));
}

void InputField::SetText(std::string_view text) {
  std::string before = text_;
  SetTextWithoutNotify(text);
  if (text_ != before) Changed();
}

void InputField::Changed() { onValueChanged.Raise(text_); }

std::string InputField::DisplayText() const {
  if (!IsMasked(contentType)) return text_;
  std::string out;
  size_t n = DecodeUtf8(text_).size();
  for (size_t i = 0; i < n; ++i) out += kBullet;
  return out;
}

void InputField::ActivateInputField() {
  if (!IsInteractable()) return;
  EventSystem& es = engine().Get<EventSystem>();
  if (es.selected() != this) es.SetSelected(this);  // calls OnSelect
  focused_ = true;
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  focused_ = false;
  EventSystem& es = engine().Get<EventSystem>();
  if (es.selected() == this) es.SetSelected(nullptr);
  onEndEdit.Raise(text_);
}

int InputField::Type(std::string_view utf8) {
  if (!focused_) return 0;
  std::u32string cur = DecodeUtf8(text_);
  int taken = 0;
  for (char32_t c : DecodeUtf8(utf8)) {
    if (characterLimit > 0 && static_cast<int>(cur.size()) >= characterLimit) break;
    char32_t k = FilterChar(contentType, cur, c);
    if (!k) continue;
    cur.push_back(k);
    text_ = EncodeUtf8(cur);
    ++taken;
    Changed();
    cur = DecodeUtf8(text_);  // a listener may have changed the text
    if (!focused_) break;
  }
  return taken;
}

void InputField::Backspace() {
  if (!focused_ || text_.empty()) return;
  std::u32string cur = DecodeUtf8(text_);
  cur.pop_back();
  text_ = EncodeUtf8(cur);
  Changed();
}

void InputField::ProcessKeyboard(const Input& input) {
  if (!focused_) return;
  if (!input.TypedText().empty()) Type(input.TypedText());
  if (input.KeyPressed(Key::Backspace)) Backspace();
  if (input.KeyPressed(Key::Return)) DeactivateInputField();
}

void InputField::OnPointerDown(Vec2) { ActivateInputField(); }

void InputField::OnSelect() {
  if (IsInteractable()) focused_ = true;
}

void InputField::OnDeselect() { DeactivateInputField(); }

void InputField::OnDisable() {
  // A field that is hidden or destroyed while focused loses the focus quietly: its
  // listeners may be going away with it (a scene load, the engine shutting down).
  if (!focused_) return;
  focused_ = false;
  EventSystem& es = engine().Get<EventSystem>();
  if (es.selected() == this) es.SetSelected(nullptr);
}

void InputField::Paint(DrawList& out, const PaintContext& ctx) {
  PaintBackground(out, ctx);
  Rect inner{{ctx.screenRect.min.x + 10 * ctx.scale, ctx.screenRect.min.y},
             {ctx.screenRect.size.x - 20 * ctx.scale, ctx.screenRect.size.y}};
  bool empty = text_.empty();
  Color c = empty ? placeholderColor : textColor;
  c.a *= ctx.alpha;
  std::string shown = empty ? placeholder : DisplayText();
  if (focused_) {
    // The caret sits at the end of what was typed.
    if (empty) c = textColor.WithAlpha(textColor.a * ctx.alpha);
    shown = (empty ? std::string() : shown) + "|";
  }
  out.Text(shown, inner, fontSize * ctx.scale, c, HorizontalOf(alignment), VerticalOf(alignment), false);
}

}  // namespace khela
