#include "scenes/menu_motion.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/theme.h"

namespace khela {

namespace {
constexpr double kTau = 6.283185307179586;
}  // namespace

void Breathing::OnStart() {
  rest_ = RectTransform::Of(gameObject()).sizeDelta;
  started_ = true;
}

void Breathing::OnUpdate() {
  if (!started_) return;
  // In steps of kStepSeconds: between steps the card is drawn the same way frame after
  // frame, so the painter copies its stored picture instead of filling it again.
  double t = std::floor(engine().time().time / kStepSeconds) * kStepSeconds;
  double phase = std::sin(kTau * t / kPeriodSeconds);
  float k = 1 + amount * static_cast<float>(0.5 + 0.5 * phase);
  RectTransform::Of(gameObject()).sizeDelta = {rest_.x * k, rest_.y * k};
}

float Shimmer::BandAt(double time) const {
  double into = std::fmod(time, kPeriodSeconds);
  if (into > kSweepSeconds) return -1;
  return static_cast<float>(into / kSweepSeconds);
}

void Shimmer::Paint(DrawList& out, const PaintContext& ctx) {
  float at = BandAt(engine().time().time);
  if (at < 0) return;
  const Rect& r = ctx.screenRect;
  // A slanted band, wider than the box is tall, kept inside the box's straight part so
  // the rounded corners stay clean.
  float inset = cornerRadius * ctx.scale;
  float left = r.min.x + inset, right = r.Max().x - inset;
  float width = r.size.y * 0.45f, slant = r.size.y * 0.35f;
  float x = left - width - slant + (right - left + 2 * width + 2 * slant) * at;
  auto clampX = [&](float v) { return std::clamp(v, left, right); };
  Color light = Color::White().WithAlpha(0.28f * color.a * ctx.alpha);
  Color none = light.WithAlpha(0);
  float top = r.min.y, bottom = r.Max().y;
  // Three strips: fading in, full, fading out (vertex colours blend across them).
  const float xs[4] = {x, x + width * 0.4f, x + width * 0.6f, x + width};
  const Color cs[4] = {none, light, light, none};
  std::vector<DrawVertex> v;
  for (int i = 0; i < 3; ++i) {
    Vec2 a{clampX(xs[i] + slant), top}, b{clampX(xs[i + 1] + slant), top};
    Vec2 c{clampX(xs[i + 1]), bottom}, d{clampX(xs[i]), bottom};
    for (auto [p, col] : {std::pair{a, cs[i]}, {b, cs[i + 1]}, {c, cs[i + 1]}, {a, cs[i]}, {c, cs[i + 1]}, {d, cs[i]}})
      v.push_back({p, col, {}});
  }
  // A command of its own: the still shapes under it keep their stored picture.
  out.Seal();
  out.FillTriangles(std::move(v));
  out.Seal();
}

void SceneFadeIn::OnStart() { startedAt_ = engine().time().time; }

void SceneFadeIn::Paint(DrawList& out, const PaintContext& ctx) {
  if (startedAt_ < 0) return;
  double k = (engine().time().time - startedAt_) / kSeconds;
  if (k >= 1) return;
  Color c = theme::kBackdropBottom.WithAlpha(static_cast<float>(1 - k) * ctx.alpha);
  out.Seal();
  out.FillRect(ctx.screenRect, c);
  out.Seal();
}

void DrawSeal::Paint(DrawList& out, const PaintContext&) { out.Seal(); }

void SealDrawing(Engine& engine, GameObject& parent, const char* name) {
  GameObject& seal = engine.CreateObject(name, parent);
  RectTransform::Of(seal).Stretch();
  seal.AddComponent<DrawSeal>();
}

void FadeInOnLoad(Engine& engine, GameObject& canvas) {
  GameObject& fade = engine.CreateObject("SceneFadeIn", canvas);
  RectTransform::Of(fade).Stretch();
  fade.AddComponent<SceneFadeIn>();
}

}  // namespace khela
