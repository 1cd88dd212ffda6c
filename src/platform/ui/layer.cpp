/*
 * Keeps the stack of open layers and animates their opening and closing. Enabling a layer puts it
 * on top of LayerStack, and disabling it takes it off. While open, Draw paints a scrim and then
 * the panel, and saves that picture before the opening motion is applied. On closing, the saved
 * picture passes to the stack, and PaintClosing replays it as it fades, since the layer itself is
 * no longer there to draw.
 */
#include "platform/ui/layer.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/media/ease.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"

namespace khela {
namespace {

constexpr int kLayerDrawOrderBase = 1 << 20;  // above any canvas's sortingOrder

// Moves a painted picture down by `dy` pixels and multiplies its alpha by `alpha`.
void Shift(std::vector<DrawCommand>::iterator begin, std::vector<DrawCommand>::iterator end, float dy, float alpha) {
  for (auto it = begin; it != end; ++it) {
    for (DrawVertex& v : it->vertices) {
      v.pos.y += dy;
      v.color.a *= alpha;
    }
    it->rect.min.y += dy;
    it->color.a *= alpha;
    // The clip travels with its content; left behind, it would cut the sliding panel at its
    // resting place.
    if (it->clip) it->clip->min.y += dy;
  }
}

}  // namespace

bool HasLayer(const GameObject& object) {
  for (Layer* l : object.GetComponents<Layer>())
    if (l->enabled()) return true;
  return false;
}

void FocusScope::OnEnable() { enabledSeq_ = engine().Get<LayerStack>().NextSeq(); }

void Layer::OnEnable() {
  // The base call takes a new sequence number; without it a reopened layer would keep its old one.
  FocusScope::OnEnable();
  openedAt_ = engine().time().time;
  engine().Get<LayerStack>().Opened(*this);
}

void Layer::OnDisable() { engine().Get<LayerStack>().Closed(*this); }

// Only deactivates the object; leaving the stack is done by OnDisable.
void Layer::Close() { gameObject().SetActive(false); }

bool Layer::isTop() const { return engine().Get<LayerStack>().Top() == this; }

int Layer::stackIndex() const {
  auto open = engine().Get<LayerStack>().Open();
  auto it = std::find(open.begin(), open.end(), this);
  return it == open.end() ? -1 : static_cast<int>(it - open.begin());
}

float Layer::openAmount() const {
  double t = (engine().time().time - openedAt_) / kEaseInSeconds;
  return Clamp01(static_cast<float>(t));
}

// A layer that is not in the stack has index -1 and is drawn at the base order; the third open one
// gets the base plus 2.
int Layer::DrawOrder() const { return kLayerDrawOrderBase + std::max(0, stackIndex()); }

void Layer::Draw(DrawList& out, const View&) {
  Canvas* canvas = Canvas::RootOf(gameObject());
  if (!canvas) return;
  canvas->RebuildLayout();
  float groupAlpha = CanvasGroup::On(gameObject()).alpha;
  if (groupAlpha <= 0) return;
  size_t start = out.commands.size();
  // The scrim is a command of its own (its clip keeps later triangles from joining it),
  // so the motion below can move the panel and leave the scrim in place.
  Rect screen{{0, 0}, engine().screenSize()};
  DrawCommand scrimCommand;
  scrimCommand.clip = screen;
  if (scrim.a > 0) {
    DrawList one;
    one.FillRect(screen, scrim.WithAlpha(scrim.a * groupAlpha));
    scrimCommand.vertices = std::move(one.commands.front().vertices);
  }
  // Added even when the scrim is transparent and the command empty, because the code below and
  // PaintClosing both take the first command as the scrim and the rest as the panel.
  out.commands.push_back(std::move(scrimCommand));
  canvas->PaintIn(gameObject(), out);
  // Copied before Shift, so the closing motion starts from the panel at rest and at full strength.
  lastPicture_.assign(out.commands.begin() + static_cast<std::ptrdiff_t>(start), out.commands.end());
  float eased = ApplyEase(Ease::OutCubic, openAmount());
  if (eased < 1) {
    auto first = out.commands.begin() + static_cast<std::ptrdiff_t>(start);
    Shift(first, first + 1, 0, eased);
    // Halfway through, OutCubic gives 0.875: the panel is at 87.5% opacity with an eighth of the
    // slide left.
    Shift(first + 1, out.commands.end(), (1 - eased) * kSlidePixels * canvas->scaleFactor(), eased);
  }
}

std::vector<Layer*> LayerStack::Open() const {
  std::vector<Layer*> out;
  // open_ runs from bottom to top and may still hold destroyed or inactive layers, so they are
  // skipped on reading.
  for (const Ref<Layer>& r : open_)
    if (Layer* l = r.get(); l && l->isActiveAndEnabled()) out.push_back(l);
  return out;
}

Layer* LayerStack::Top() const {
  for (auto it = open_.rbegin(); it != open_.rend(); ++it)
    if (Layer* l = it->get(); l && l->isActiveAndEnabled()) return l;
  return nullptr;
}

Layer* LayerStack::LayerOf(const GameObject& object) const {
  // Starts at the object itself and climbs, so with nested layers the innermost one is found.
  for (const Transform* t = &object.transform(); t; t = t->parent())
    for (Layer* l : t->gameObject().GetComponents<Layer>())
      if (l->isActiveAndEnabled()) return l;
  return nullptr;
}

void LayerStack::Opened(Layer& layer) {
  // Removing the layer before adding it keeps it in the list once and moves a reopened one to the
  // top.
  std::erase_if(open_, [&](const Ref<Layer>& r) { return !r.get() || r.get() == &layer; });
  open_.push_back(&layer);
}

void LayerStack::Closed(Layer& layer) {
  std::erase_if(open_, [&](const Ref<Layer>& r) { return !r.get() || r.get() == &layer; });
  Canvas* canvas = Canvas::RootOf(layer.gameObject());
  // A layer that was never drawn has no picture and disappears without a fade.
  if (canvas && !layer.lastPicture_.empty())
    closing_.push_back({canvas, engine_.time().time, std::move(layer.lastPicture_)});
  layer.lastPicture_.clear();
}

void LayerStack::PaintClosing(const Canvas& canvas, DrawList& out) {
  double now = engine_.time().time;
  // Drops finished pictures of all canvases, and those whose canvas is gone, before anything is
  // painted.
  std::erase_if(closing_, [&](const Closing& c) { return !c.canvas.get() || now - c.closedAt >= Layer::kEaseOutSeconds; });
  for (const Closing& c : closing_) {
    if (c.canvas.get() != &canvas) continue;
    float t = Clamp01(static_cast<float>((now - c.closedAt) / Layer::kEaseOutSeconds));
    float left = 1 - ApplyEase(Ease::InQuad, t);
    size_t start = out.commands.size();
    // Inserts a copy, because Shift alters it in place and the stored picture is needed unchanged
    // next frame.
    out.commands.insert(out.commands.end(), c.picture.begin(), c.picture.end());
    auto first = out.commands.begin() + static_cast<std::ptrdiff_t>(start);
    Shift(first, first + 1, 0, left);  // the scrim fades in place
    Shift(first + 1, out.commands.end(), (1 - left) * Layer::kSlidePixels * canvas.scaleFactor(), left);
  }
}

}  // namespace khela
