/*
 * Watches the label's text each frame and, when one whole number replaces another, paints a number
 * running between them. OnUpdate advances the count, while Shown and Paint only read it.
 */
#include "platform/ui/counting_text.h"

#include <charconv>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/media/ease.h"

namespace khela {
namespace {

bool ParseWhole(const std::string& s, int64_t& out) {
  if (s.empty()) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // The whole string must be consumed, so "12 coins" is not a number.
  return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

void CountingText::OnUpdate() {
  double now = engine().time().time;
  if (text != seen_) {
    seen_ = text;
    int64_t target = 0;
    bool whole = ParseWhole(text, target);
    // The first value, or one that is not a number, shows at once.
    counting_ = whole && hasValue_ && target != shownValue_;
    // Mid-count this is the number on screen, so a new target continues from there without a jump.
    from_ = shownValue_;
    to_ = target;
    startedAt_ = now;
    hasValue_ = whole;
    if (!counting_) shownValue_ = target;
  }
  if (!counting_) return;
  float t = static_cast<float>((now - startedAt_) / kCountSeconds);
  if (t >= 1) {
    counting_ = false;
    shownValue_ = to_;
    return;
  }
  double eased = ApplyEase(Ease::OutCubic, t);
  // From 100 to 200 with an eased value of 0.875 this is 100 + 88 = 188.
  shownValue_ = from_ + static_cast<int64_t>(std::llround(static_cast<double>(to_ - from_) * eased));
}

std::string CountingText::Shown() const { return counting_ ? std::to_string(shownValue_) : text; }

void CountingText::Paint(DrawList& out, const PaintContext& ctx) {
  if (!counting_) {
    Text::Paint(out, ctx);
    return;
  }
  // The base class paints `text`, so the running number is swapped in for that call and the true
  // value put back.
  std::string real = text;
  text = Shown();
  Text::Paint(out, ctx);
  text = std::move(real);
}

}  // namespace khela
