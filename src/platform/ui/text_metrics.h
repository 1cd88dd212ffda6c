#pragma once
// TextMetrics: how wide a line of text is, one per engine: engine.Get<TextMetrics>().
// The window gives it the font's own measure; without one (headless runs, tests) it
// estimates every character at 0.55 of the font size, so layouts that depend on widths
// (an input field's caret and scroll) work, and repeat exactly, everywhere.
#include <functional>
#include <string_view>

namespace khela {

class Engine;

class TextMetrics {
 public:
  static constexpr float kEstimateEm = 0.55f;
  using Measure = std::function<float(std::string_view text, float sizePx, bool bold)>;

  explicit TextMetrics(Engine&) {}

  // Width in pixels of `text` as one line at `sizePx`.
  float Width(std::string_view text, float sizePx, bool bold = false) const;
  void SetMeasure(Measure measure) { measure_ = std::move(measure); }
  bool hasFontMeasure() const { return static_cast<bool>(measure_); }

 private:
  Measure measure_;
};

}  // namespace khela
