#include "layout_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/lang/language.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/contrast.h"
#include "platform/ui/layer.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_metrics.h"
#include "platform/ui/text.h"
#include "platform/ui/theme.h"

namespace khela::layout_checks {
namespace {

Color Over(Color top, Color under) {
  float a = top.a;
  return {top.r * a + under.r * (1 - a), top.g * a + under.g * (1 - a), top.b * a + under.b * (1 - a), 1};
}

float Cross(Vec2 a, Vec2 b, Vec2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

// Barycentric weights of p in triangle abc, or false when p lies outside it.
bool Weights(Vec2 a, Vec2 b, Vec2 c, Vec2 p, float w[3]) {
  float area = Cross(a, b, c);
  if (std::fabs(area) < 1e-6f) return false;
  w[0] = Cross(b, c, p) / area;
  w[1] = Cross(c, a, p) / area;
  w[2] = Cross(a, b, p) / area;
  // Strictly inside: a point on the edge two triangles of one shape share counts once
  // (the checks sample off the pixel grid, so a shape's own edges are never hit).
  return w[0] > 0 && w[1] > 0 && w[2] > 0;
}

bool InsideConvex(const std::vector<Vec2>& poly, Vec2 p) {
  bool pos = false, neg = false;
  for (size_t i = 0; i < poly.size(); ++i) {
    float c = Cross(poly[i], poly[(i + 1) % poly.size()], p);
    pos |= c > 0;
    neg |= c < 0;
  }
  return !(pos && neg);
}

bool Covers(const DrawCommand& c, Vec2 p) {
  if (c.clip && !(p.x >= c.clip->min.x && p.x <= c.clip->Max().x && p.y >= c.clip->min.y && p.y <= c.clip->Max().y))
    return false;
  if (!c.mask.empty() && InsideConvex(c.mask, p) == c.maskOutside) return false;
  return true;
}

// The index of the scrim of the top open layer (a see-through quad over the whole
// screen), or 0: what is painted before it lies under the layer.
size_t UnderTopLayer(const DrawList& list, Vec2 screen) {
  size_t start = 0;
  for (size_t i = 0; i < list.commands.size(); ++i) {
    const DrawCommand& c = list.commands[i];
    if (c.kind != DrawCommand::Kind::Triangles || c.texture || c.vertices.size() != 6) continue;
    float a = c.vertices[0].color.a;
    if (a <= 0 || a >= 1) continue;
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (const DrawVertex& v : c.vertices) {
      minX = std::min(minX, v.pos.x), minY = std::min(minY, v.pos.y);
      maxX = std::max(maxX, v.pos.x), maxY = std::max(maxY, v.pos.y);
    }
    if (minX <= 0.5f && minY <= 0.5f && maxX >= screen.x - 0.5f && maxY >= screen.y - 0.5f) start = i;
  }
  return start;
}

struct PaintedText {
  const DrawCommand* command;
  size_t index;
  Rect ink;  // where its letters are (screen pixels), by the text metrics
};

// Where a text command's letters go: its lines (wrapped at word breaks to the box's
// width) placed by its alignment inside its box.
Rect InkOf(const DrawCommand& c, const TextMetrics& metrics) {
  std::vector<float> lines;
  if (!c.wrap) {
    lines.push_back(metrics.Width(c.text, c.fontSize, c.bold));
  } else {
    std::string line, word;
    auto flush = [&](bool end) {
      std::string tryLine = line.empty() ? word : line + " " + word;
      if (!line.empty() && metrics.Width(tryLine, c.fontSize, c.bold) > c.rect.size.x) {
        lines.push_back(metrics.Width(line, c.fontSize, c.bold));
        line = word;
      } else {
        line = tryLine;
      }
      word.clear();
      if (end && !line.empty()) lines.push_back(metrics.Width(line, c.fontSize, c.bold));
    };
    for (char ch : c.text) {
      if (ch == ' ') flush(false);
      else if (ch == '\n') { flush(false); lines.push_back(metrics.Width(line, c.fontSize, c.bold)); line.clear(); }
      else word += ch;
    }
    flush(true);
  }
  float width = 0;
  for (float w : lines) width = std::max(width, std::min(w, c.rect.size.x));
  float height = static_cast<float>(lines.size()) * c.fontSize * 1.15f;
  float x = c.rect.min.x;
  if (c.align == TextAlign::Center) x += (c.rect.size.x - width) / 2;
  if (c.align == TextAlign::Right) x += c.rect.size.x - width;
  float y = c.rect.min.y;
  if (c.valign == TextVAlign::Middle) y += (c.rect.size.y - height) / 2;
  if (c.valign == TextVAlign::Bottom) y += c.rect.size.y - height;
  return {{x, y}, {width, height}};
}

std::vector<PaintedText> VisibleTexts(Engine& engine, DrawList& list) {
  list = DrawList{};
  engine.Render(list);
  size_t from = UnderTopLayer(list, engine.screenSize());
  std::vector<PaintedText> out;
  const TextMetrics& metrics = engine.Get<TextMetrics>();
  for (size_t i = from; i < list.commands.size(); ++i) {
    const DrawCommand& c = list.commands[i];
    if (c.kind != DrawCommand::Kind::Text || c.color.a < 0.05f) continue;
    if (c.text.find_first_not_of(" \n") == std::string::npos) continue;
    out.push_back({&c, i, InkOf(c, metrics)});
  }
  return out;
}

std::string Figure(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2f", v);
  return b;
}

}  // namespace

double Contrast(Color a, Color b) { return contrast::Ratio(a, b); }

Color PaintedAt(const DrawList& list, size_t end, Vec2 p, Color clear) {
  Color at = clear;
  at.a = 1;
  for (size_t i = 0; i < end && i < list.commands.size(); ++i) {
    const DrawCommand& c = list.commands[i];
    if (c.kind != DrawCommand::Kind::Triangles || c.texture || !Covers(c, p)) continue;
    // Triangles of one command do not overlap one another except where a shape is
    // built in layers; take them in order like the painter does.
    for (size_t t = 0; t + 2 < c.vertices.size(); t += 3) {
      const DrawVertex& a = c.vertices[t];
      const DrawVertex& b = c.vertices[t + 1];
      const DrawVertex& d = c.vertices[t + 2];
      float w[3];
      if (!Weights(a.pos, b.pos, d.pos, p, w)) continue;
      Color col{a.color.r * w[0] + b.color.r * w[1] + d.color.r * w[2],
                a.color.g * w[0] + b.color.g * w[1] + d.color.g * w[2],
                a.color.b * w[0] + b.color.b * w[1] + d.color.b * w[2],
                a.color.a * w[0] + b.color.a * w[1] + d.color.a * w[2]};
      at = Over(col, at);
    }
  }
  return at;
}

std::vector<Finding> LowContrastTexts(Engine& engine) {
  DrawList list;
  std::vector<Finding> out;
  for (const PaintedText& t : VisibleTexts(engine, list)) {
    const Rect& r = t.ink;
    // Under the middle of the letters and towards both ends of the line, a little off
    // the pixel grid so no sample lies on a shape's seam.
    const Vec2 off{0.173f, 0.291f};
    const Vec2 points[3] = {r.Center() + off, Vec2{r.min.x + r.size.x * 0.15f, r.Center().y} + off,
                            Vec2{r.min.x + r.size.x * 0.85f, r.Center().y} + off};
    double worst = 21;
    for (const Vec2& p : points) {
      Color under = PaintedAt(list, t.index, p, list.clearColor);
      worst = std::min(worst, Contrast(Over(t.command->color, under), under));
    }
    if (worst < kMinContrast) out.push_back({"\"" + t.command->text + "\" has contrast " + Figure(worst)});
  }
  return out;
}

std::vector<Finding> OverlappingTexts(Engine& engine) {
  DrawList list;
  std::vector<PaintedText> texts = VisibleTexts(engine, list);
  std::vector<Finding> out;
  const float slack = 1.0f;  // pixels: touching lines are not overlapping ones
  for (size_t i = 0; i < texts.size(); ++i)
    for (size_t j = i + 1; j < texts.size(); ++j) {
      const Rect& a = texts[i].ink;
      const Rect& b = texts[j].ink;
      float dx = std::min(a.Max().x, b.Max().x) - std::max(a.min.x, b.min.x);
      float dy = std::min(a.Max().y, b.Max().y) - std::max(a.min.y, b.min.y);
      if (dx > slack && dy > slack)
        out.push_back({"\"" + texts[i].command->text + "\" overlaps \"" + texts[j].command->text + "\""});
    }
  return out;
}

std::vector<Finding> WrappingCaptions(Engine& engine) {
  LayerStack& layers = engine.Get<LayerStack>();
  Layer* top = layers.Top();
  const TextMetrics& metrics = engine.Get<TextMetrics>();
  Language& language = engine.Get<Language>();
  std::vector<Finding> out;
  for (Button* b : engine.FindComponents<Button>()) {
    if (!b->gameObject().activeInHierarchy()) continue;
    Layer* in = layers.LayerOf(b->gameObject());
    if (top ? in != top : in != nullptr) continue;
    Text* caption = b->gameObject().GetComponentInChildren<Text>();
    if (!caption || !caption->wrap || caption->text.empty()) continue;
    const std::string& shown = caption->translate ? language.Localize(caption->text) : caption->text;
    Rect box = caption->rect();
    // A tile (room for three lines and more) may set its caption on two; a button may not.
    bool tile = box.size.y >= 3 * 1.15f * caption->fontSize;
    if (!tile && metrics.Width(shown, caption->fontSize, caption->bold) > box.size.x)
      out.push_back({"\"" + shown + "\" wraps on " + b->gameObject().name()});
  }
  return out;
}

std::vector<Finding> SmallTouchTargets(Engine& engine) {
  LayerStack& layers = engine.Get<LayerStack>();
  Layer* top = layers.Top();
  std::vector<Finding> out;
  for (Selectable* s : engine.FindComponents<Selectable>()) {
    if (!s->gameObject().activeInHierarchy() || !s->IsInteractable()) continue;
    // Only what takes presses now: the top layer's controls while one is open.
    Layer* in = layers.LayerOf(s->gameObject());
    if (top ? in != top : in != nullptr) continue;
    Rect r = RectTransform::Of(s->gameObject()).rect();
    if (r.size.x < theme::kMinTouch - 0.5f || r.size.y < theme::kMinTouch - 0.5f)
      out.push_back({s->gameObject().name() + " is " + Figure(r.size.x) + " x " + Figure(r.size.y)});
  }
  return out;
}

}  // namespace khela::layout_checks
