/*
 * Turns pointer positions and set values into one constrained value_ and draws it as a filled bar
 * with a handle. A pointer press or drag becomes a 0..1 share of the width, then a value through
 * SetNormalizedValue. Both public setters and the range changes end in Set, which constrains,
 * compares and stores before it raises onValueChanged, so a listener already reads the new value.
 */
#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/ui/shapes.h"
#include "platform/ui/theme.h"

namespace khela {

float Slider::Constrain(float v) const {
  // std::clamp passes NaN through, so NaN becomes the minimum first.
  if (std::isnan(v)) v = min_;
  v = std::clamp(v, min_, max_);
  // Rounding can leave the range, so a second clamp keeps to the whole numbers inside it: in
  // 0.5..3.7, 3.7 rounds to 4 and comes back to 3.
  if (whole_) v = std::clamp(std::round(v), std::ceil(min_), std::floor(max_));
  return v;
}

float Slider::normalizedValue() const { return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0f; }

void Slider::Set(float v, bool notify) {
  v = Constrain(v);
  // Compared after constraining: with whole numbers in 0..10, dragging from 3.2 to 3.4 stays at 3
  // and raises nothing.
  if (v == value_) return;
  value_ = v;
  if (notify) onValueChanged.Raise(value_);
}

void Slider::SetRange(float min, float max) {
  if (min > max) std::swap(min, max);
  min_ = min;
  max_ = max;
  Set(value_, true);
}

void Slider::SetWholeNumbers(bool whole) {
  whole_ = whole;
  Set(value_, true);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }
void Slider::SetNormalizedValue(float t) { SetValue(min_ + (max_ - min_) * Clamp01(t)); }

void Slider::OnPointerDown(Vec2 p) { OnDrag(p); }

void Slider::OnDrag(Vec2 p) {
  Rect r = rect();
  if (r.size.x <= 0) return;
  SetNormalizedValue((p.x - r.min.x) / r.size.x);
}

void Slider::Paint(DrawList& out, const PaintContext& ctx) {
  const Rect& r = ctx.screenRect;
  float t = normalizedValue();
  Color track = CurrentColor(), fill = fillColor, handle = handleColor;
  track.a *= ctx.alpha;
  fill.a *= ctx.alpha;
  handle.a *= ctx.alpha;
  if (style.styled()) {
    // A pill-shaped track with a rounded fill; the handle only where it can be dragged.
    Rect bar{{r.min.x, r.min.y + r.size.y * 0.25f}, {r.size.x, r.size.y * 0.5f}};
    float radius = bar.size.y / 2;
    shapes::FillRoundedRect(out, bar, radius, track);
    // The fill is at least as wide as the bar is high, so its round ends keep their shape: on a
    // 200 x 20 bar, t = 0.05 gives 20, not 10.
    if (t > 0)
      shapes::FillRoundedGradient(out, {bar.min, {std::max(bar.size.y, bar.size.x * t), bar.size.y}}, radius,
                                  theme::Lighter(fill, 0.35f), fill);
    if (style.borderWidth > 0) shapes::StrokeRoundedRect(out, bar, radius, style.borderWidth * ctx.scale, style.border);
    if (IsInteractable()) out.FillCircle({r.min.x + r.size.x * t, r.min.y + r.size.y / 2}, r.size.y / 2, handle);
    return;
  }
  Rect bar{{r.min.x, r.min.y + r.size.y * 0.35f}, {r.size.x, r.size.y * 0.3f}};
  out.FillRect(bar, track);
  out.FillRect({bar.min, {bar.size.x * t, bar.size.y}}, fill);
  out.FillCircle({r.min.x + r.size.x * t, r.min.y + r.size.y / 2}, r.size.y / 2, handle);
}

}  // namespace khela
