/*
 * Keeps a line of text as UTF-8 with a caret counted in code points, edits it while focused, and
 * paints the part that fits. Edits work on the decoded text, write it back and go through Changed,
 * which settles caret and scroll and tells listeners. Focus and the event system's selection are
 * kept in step from both sides, so the methods that end an edit clear focused_ first and return
 * early when called back. Hit testing, scrolling and painting share the same measured widths, with
 * one bullet standing for one masked character.
 */
#include "platform/ui/input_field.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/lang/language.h"
#include "platform/lang/script_runs.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_metrics.h"

namespace khela {
namespace {

constexpr double kBlinkSeconds = 0.53;

}  // namespace

std::vector<int> InputField::CaretStops() const {
  std::vector<int> stops;
  if (IsMasked(contentType)) {
    for (int i = 0; i <= Length(); ++i) stops.push_back(i);
    return stops;
  }
  // Byte offsets of the cluster boundaries, counted in characters.
  int chars = 0;
  size_t at = 0;
  for (size_t boundary : ClusterBoundaries(text_)) {
    // A byte of the form 10xxxxxx continues a character and is not counted. A letter and a vowel
    // sign of three bytes each that form one cluster end at byte 6, which gives the stop 2 and
    // none at 1.
    for (; at < boundary; ++at)
      if ((static_cast<unsigned char>(text_[at]) & 0xC0) != 0x80) ++chars;
    stops.push_back(chars);
  }
  return stops;
}

// Relies on the stops ascending: the last one below index wins, and 0 is the answer at the start.
int InputField::StopBefore(int index) const {
  int best = 0;
  for (int stop : CaretStops())
    if (stop < index) best = stop;
  return best;
}

int InputField::StopAfter(int index) const {
  for (int stop : CaretStops())
    if (stop > index) return stop;
  return Length();
}

int InputField::Length() const { return static_cast<int>(DecodeUtf8(text_).size()); }

void InputField::SetTextWithoutNotify(std::string_view text) {
  text_ = EncodeUtf8(FilterText(contentType, DecodeUtf8(text), characterLimit));
  caret_ = Length();
  scroll_ = 0;
  FollowCaret();
}

void InputField::SetText(std::string_view text) {
  std::string before = text_;
  SetTextWithoutNotify(text);
  // Compared after filtering, so input whose refused characters leave the same text raises
  // nothing.
  if (text_ != before) Changed();
}

// Listeners run last, when caret and scroll already fit the new text. They may set the text again,
// so a caller must not go on with a copy decoded before.
void InputField::Changed() {
  caret_ = std::clamp(caret_, 0, Length());
  lastActivity_ = engine().time().time;
  FollowCaret();
  onValueChanged.Raise(text_);
}

std::string InputField::DisplayText() const {
  if (!IsMasked(contentType)) return text_;
  std::string out;
  size_t n = DecodeUtf8(text_).size();
  for (size_t i = 0; i < n; ++i) out += kBullet;
  return out;
}

// The focused field owns the keyboard: game code sees none of the keys typed into it.
void InputField::SetFocused(bool on) {
  focused_ = on;
  engine().input().SetTextEntry(this, on);
}

void InputField::ActivateInputField() {
  if (!IsInteractable()) return;
  EventSystem& es = engine().Get<EventSystem>();
  if (es.selected() != this) es.SetSelected(this);  // calls OnSelect
  // Covers a field that is already selected but not focused, where SetSelected is not called and
  // no OnSelect comes.
  SetFocused(true);
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before the selection: SetSelected calls OnDeselect, which comes back here, and the
  // check above then stops the second pass, so onEndEdit is raised once.
  SetFocused(false);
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
    int at = std::clamp(caret_, 0, static_cast<int>(cur.size()));
    // The filter sees the text before the caret, as if typed at the end of it.
    char32_t k = FilterChar(contentType, cur.substr(0, static_cast<size_t>(at)), c);
    // A refused character is skipped and the rest still go in: "1a2" typed into an empty Pin field
    // takes two.
    if (!k) continue;
    cur.insert(cur.begin() + at, k);
    text_ = EncodeUtf8(cur);
    caret_ = at + 1;
    ++taken;
    Changed();
    cur = DecodeUtf8(text_);  // a listener may have changed the text
    if (!focused_) break;
  }
  return taken;
}

// Removes one code point, so a vowel sign can be taken off and its letter kept, whereas
// DeleteForward removes up to the next caret stop.
void InputField::Backspace() {
  if (!focused_ || caret_ <= 0) return;
  std::u32string cur = DecodeUtf8(text_);
  int at = std::min(caret_, static_cast<int>(cur.size()));
  if (at <= 0) return;
  cur.erase(static_cast<size_t>(at - 1), 1);
  text_ = EncodeUtf8(cur);
  caret_ = at - 1;
  Changed();
}

void InputField::DeleteForward() {
  std::u32string cur = DecodeUtf8(text_);
  if (!focused_ || caret_ >= static_cast<int>(cur.size())) return;
  // The whole character after the caret: a letter goes with its vowel signs.
  cur.erase(static_cast<size_t>(caret_), static_cast<size_t>(StopAfter(caret_) - caret_));
  text_ = EncodeUtf8(cur);
  Changed();
}

void InputField::SetCaret(int index) {
  caret_ = std::clamp(index, 0, Length());
  lastActivity_ = engine().time().time;
  FollowCaret();
}

void InputField::ProcessKeyboard(const Input& input) {
  if (!focused_) return;
  if (!input.TypedText().empty()) Type(input.TypedText());
  // While the input method composes, the editing keys are its own, not the text's.
  composition_ = IsMasked(contentType) ? std::string() : input.CompositionText();
  // A masked field keeps no preview, so this return does not apply to it and its editing keys go
  // on working.
  if (!composition_.empty()) return;
  if (input.FieldKeyPressed(Key::Backspace)) Backspace();
  if (input.FieldKeyPressed(Key::Delete)) DeleteForward();
  if (input.FieldKeyPressed(Key::Left)) SetCaret(StopBefore(caret_));
  if (input.FieldKeyPressed(Key::Right)) SetCaret(StopAfter(caret_));
  if (input.FieldKeyPressed(Key::Home)) SetCaret(0);
  if (input.FieldKeyPressed(Key::End)) SetCaret(Length());
  if (input.FieldKeyPressed(Key::Return)) DeactivateInputField();
}

Rect InputField::TextArea() const {
  Rect r = rect();
  // Capped at half the width so that the padding cannot make the area's width negative: padding 20
  // in a field 30 wide becomes 15 and leaves 0.
  float pad = std::min(padding, r.size.x / 2);
  return {{r.min.x + pad, r.min.y}, {r.size.x - 2 * pad, r.size.y}};
}

float InputField::OffsetOf(int index) const {
  std::u32string shown = DecodeUtf8(DisplayText());
  index = std::clamp(index, 0, static_cast<int>(shown.size()));
  return MeasuredWidth(EncodeUtf8(std::u32string_view(shown).substr(0, static_cast<size_t>(index))));
}

float InputField::MeasuredWidth(std::string_view text) const {
  // Measured at a fixed pixel size and scaled, so the caret does not move with the window.
  constexpr float kMeasurePx = 100;
  return engine().Get<TextMetrics>().Width(text, kMeasurePx) * fontSize / kMeasurePx;
}

float InputField::CaretOffset() const { return OffsetOf(caret_); }

float InputField::TextWidth() const { return OffsetOf(Length()); }

float InputField::TextStartX() const {
  Rect area = TextArea();
  float width = TextWidth();
  if (width <= area.size.x) {
    switch (HorizontalOf(alignment)) {
      case TextAlign::Left: return area.min.x;
      case TextAlign::Center: return area.min.x + (area.size.x - width) / 2;
      case TextAlign::Right: return area.min.x + area.size.x - width;
    }
  }
  // Text wider than the area ignores the alignment and is placed by the scroll alone.
  return area.min.x - scroll_;
}

int InputField::IndexAt(float canvasX) const {
  float x = canvasX - TextStartX();
  int best = 0;
  float bestDistance = std::fabs(x);
  for (int i : CaretStops()) {
    float d = std::fabs(OffsetOf(i) - x);
    // Strictly less, so a point halfway between two stops goes to the earlier one.
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

void InputField::FollowCaret() {
  Rect area = TextArea();
  float width = TextWidth();
  if (width <= area.size.x) {
    scroll_ = 0;
    return;
  }
  float caretX = CaretOffset();
  // In an area 200 wide with caretWidth 4 and text 500 wide, a caret at the end gives scroll 304.
  // Moving it to 100 puts it left of the area, so the next line sets scroll 100.
  if (caretX - scroll_ > area.size.x - caretWidth) scroll_ = caretX - area.size.x + caretWidth;
  if (caretX - scroll_ < 0) scroll_ = caretX;
  // Never scroll past the end: the text's end stays at the right edge at most.
  scroll_ = std::clamp(scroll_, 0.0f, std::max(0.0f, width - area.size.x + caretWidth));
}

void InputField::OnPointerDown(Vec2 canvasPoint) {
  ActivateInputField();
  SetCaret(IndexAt(canvasPoint.x));
}

void InputField::OnSelect() {
  if (IsInteractable()) {
    SetFocused(true);
    lastActivity_ = engine().time().time;
  }
}

void InputField::OnDeselect() {
  composition_.clear();
  DeactivateInputField();
}

void InputField::OnDisable() {
  // A field that is hidden or destroyed while focused loses the focus quietly: its
  // listeners may be going away with it (a scene load, the engine shutting down).
  if (!focused_) return;
  // Done first so that the OnDeselect raised by SetSelected finds no focus and does not raise
  // onEndEdit.
  SetFocused(false);
  EventSystem& es = engine().Get<EventSystem>();
  if (es.selected() == this) es.SetSelected(nullptr);
}

void InputField::Paint(DrawList& out, const PaintContext& ctx) {
  PaintBackground(out, ctx);
  const Canvas* c = ctx.canvas;
  if (!c) return;
  // The layout may have changed the field's size since the caret last moved.
  FollowCaret();
  Rect area = TextArea();
  Rect areaPx = c->CanvasToScreen(area);
  float k = ctx.scale;
  bool empty = text_.empty();
  std::string shown = empty ? engine().Get<Language>().Localize(placeholder) : DisplayText();
  Color color = (empty ? placeholderColor : textColor);
  float caretOffset = CaretOffset(), textWidth = TextWidth();
  if (focused_ && !composition_.empty()) {
    // The input method's preview, at the caret, with the caret after it.
    std::u32string text = DecodeUtf8(DisplayText());
    std::string before = EncodeUtf8(std::u32string_view(text).substr(0, static_cast<size_t>(caret_)));
    std::string after = EncodeUtf8(std::u32string_view(text).substr(static_cast<size_t>(caret_)));
    shown = before + composition_ + after;
    caretOffset = MeasuredWidth(before + composition_);
    textWidth = MeasuredWidth(shown);
    color = textColor;
    empty = false;
  }
  color.a *= ctx.alpha;
  float startPx = areaPx.min.x + (empty ? 0 : (TextStartX() - area.min.x) * k);
  // As wide as the text when that exceeds the field, so the box holds the whole left-aligned run;
  // the clip below cuts it to the field.
  Rect textPx{{startPx, areaPx.min.y}, {std::max(areaPx.size.x, (empty ? 0 : textWidth) * k + 2), areaPx.size.y}};
  if (empty) textPx = areaPx;
  if (!shown.empty()) {
    TextAlign align = empty ? HorizontalOf(alignment) : TextAlign::Left;
    out.Text(shown, textPx, fontSize * k, color, align, VerticalOf(alignment), false);
    out.commands.back().clip = areaPx;
  }
  if (!focused_) return;
  double since = engine().time().time - lastActivity_;
  // Shown for the first 0.53 seconds of each 1.06: at 0.6 since the last activity it is hidden, at
  // 1.2 (remainder 0.14) shown. Typing or moving the caret restarts the cycle, so it stays visible
  // meanwhile.
  if (std::fmod(since, 2 * kBlinkSeconds) >= kBlinkSeconds) return;
  float caretX = empty ? (HorizontalOf(alignment) == TextAlign::Center ? areaPx.Center().x : areaPx.min.x)
                       : startPx + caretOffset * k;
  float h = fontSize * 1.15f * k;
  float top = areaPx.min.y + (areaPx.size.y - h) / 2;
  if (VerticalOf(alignment) == TextVAlign::Top) top = areaPx.min.y;
  if (VerticalOf(alignment) == TextVAlign::Bottom) top = areaPx.min.y + areaPx.size.y - h;
  out.FillRect({{caretX - caretWidth * k / 2, top}, {caretWidth * k, h}}, caretColor.WithAlpha(caretColor.a * ctx.alpha));
  out.commands.back().clip = areaPx;
}

}  // namespace khela
