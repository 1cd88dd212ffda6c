/*
 * Turns a net coin amount into a headline, a signed amount and, for a win, confetti and a sound.
 * AddResultMoment builds the widgets with empty texts, and Show fills them once the amount is
 * known. The confetti stores only its start time: each paint works out every piece afresh from the
 * time elapsed and the piece's index.
 */
#include "scenes/result_card.h"

#include <cmath>
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "scenes/coin_arrival.h"
#include "scenes/ui_kit.h"

namespace khela {

using namespace ui_kit;

namespace {
// A fixed scatter: the same pieces every time, so a picture of it can be compared.
float Scatter(int i, int salt) {
  // Unsigned arithmetic wraps on overflow, which the mixing relies on. The result lies in [0, 1)
  // in steps of 1/10000, so a remainder of 2500 gives 0.25. Each property of a piece uses its own
  // salt, otherwise delay, speed and column would rise and fall together.
  unsigned h = static_cast<unsigned>(i) * 2654435761u ^ static_cast<unsigned>(salt) * 40503u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return static_cast<float>(h % 10000) / 10000.0f;
}
const Color kPaper[] = {theme::kGold, theme::kTeal, theme::kDanger, Color::RGB8(0x3b, 0x6f, 0xd8),
                        theme::kGoldLight, Color::RGB8(0xe8, 0x5a, 0xa8)};
}  // namespace

void Confetti::Start() { startedAt_ = engine().time().time; }

bool Confetti::falling() const { return engine().time().time - startedAt_ < kSeconds; }

void Confetti::Paint(DrawList& out, const PaintContext& ctx) {
  const double t = engine().time().time - startedAt_;
  // Before the first Start, startedAt_ is -1000, which puts t far past the end, so nothing is
  // painted.
  if (t < 0 || t >= kSeconds) return;
  const Rect& r = ctx.screenRect;
  // Full strength until 2.6 s, then a straight fade to nothing: at 2.9 s it is 0.3 / 0.6 = 0.5.
  const float fade = t > kSeconds - 0.6 ? static_cast<float>((kSeconds - t) / 0.6) : 1.0f;
  for (int i = 0; i < kPieces; ++i) {
    // Pieces set off up to 0.6 s apart; a negative life means this one has not started yet.
    const float delay = Scatter(i, 1) * 0.6f, life = static_cast<float>(t) - delay;
    if (life < 0) continue;
    const float speed = (380 + 420 * Scatter(i, 2)) * ctx.scale;
    const float x = r.min.x + r.size.x * Scatter(i, 3) + std::sin(life * (2 + 3 * Scatter(i, 4)) + i) * 40 * ctx.scale;
    // Starts 40 units above the top edge, out of sight, and falls at 380 to 800 units a second.
    const float y = r.min.y - 40 * ctx.scale + speed * life;
    if (y > r.min.y + r.size.y + 40 * ctx.scale) continue;
    const float spin = life * (4 + 6 * Scatter(i, 5)) + i;
    // The height swings between 0.4 and 0.7 of the width as the piece spins, which makes flat
    // paper seem to tumble.
    const float w = (14 + 10 * Scatter(i, 6)) * ctx.scale, h = w * (0.4f + 0.3f * std::fabs(std::cos(spin * 1.7f)));
    const float c = std::cos(spin), s = std::sin(spin);
    auto at = [&](float dx, float dy) { return Vec2{x + dx * c - dy * s, y + dx * s + dy * c}; };
    const Vec2 q[4] = {at(-w / 2, -h / 2), at(w / 2, -h / 2), at(w / 2, h / 2), at(-w / 2, h / 2)};
    const Color paper = kPaper[i % (sizeof kPaper / sizeof kPaper[0])];
    out.FillQuad(q, paper.WithAlpha(fade * ctx.alpha));
  }
}

const char* ResultMoment::HeadlineFor(int32_t net) {
  if (net > 0) return "You won!";
  if (net < 0) return "You lost";
  return "A draw";
}

std::string ResultMoment::SignedAmount(int32_t net) {
  if (net > 0) return "+" + std::to_string(net);
  // Widened before the sign is flipped, because the lowest int32_t, -2147483648, has no positive
  // counterpart in 32 bits.
  if (net < 0) return "-" + std::to_string(-static_cast<int64_t>(net));
  return "0";
}

void ResultMoment::Show(int32_t net) {
  if (headline) {
    headline->text = HeadlineFor(net);
    headline->color = net > 0 ? theme::kGoldDeep : theme::kInk;
  }
  if (amount) {
    amount->text = SignedAmount(net);
    amount->color = net > 0 ? Color::RGB8(0x1e, 0x7a, 0x43) : net < 0 ? theme::kDanger : theme::kInkMuted;
  }
  // A loss or a draw starts neither confetti nor sound, and does not stop confetti already
  // falling.
  if (net > 0) {
    if (confetti) confetti->Start();
    if (playsWinSound) PlayRewardSound(engine(), kMatchWon);
  }
}

ResultMoment& AddResultMoment(Engine& e, GameObject& card, float top) {
  ResultMoment& moment = card.AddComponent<ResultMoment>();
  Text& headline = Title(e, card, "ResultHeadline", "", {0, top}, {860, 110}, theme::kTypeDisplay * 0.62f);
  headline.wrap = false;
  headline.shrinkToFit = true;
  moment.headline = &headline;
  GameObject& line = Group(e, card, "ResultAmountLine");
  IconAt(e, line, "ResultAmountCoin", Icon::Coin, {-175, top - 125}, 84, theme::kGold);
  Text& amount = Label(e, card, "ResultAmount", "", theme::kTypeTitle + 12, {50, top - 125}, {330, 100});
  amount.bold = true;
  amount.wrap = false;
  amount.alignment = TextAnchor::MiddleLeft;
  moment.amount = &amount;
  GameObject& rain = e.CreateObject("Confetti", card);
  // Over the whole screen from the card's middle: the canvas is 1080 x 1920.
  RectTransform::Of(rain).Place({0.5f, 0.5f}, {0, 0}, {1080, 1920});
  moment.confetti = &rain.AddComponent<Confetti>();
  return moment;
}

}  // namespace khela
