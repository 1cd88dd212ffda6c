/*
 * Turns the state of the dice, turns, tokens and camera into what the board shows, frame by frame.
 * Apart from the trail mark, the components work in the late update, so they read values the
 * frame's ordinary updates have already set. They write to renderers and transforms and leave the
 * match state alone. The breathing effects take their phase from the shared engine clock, so those
 * with equal periods stay in step. The trail mark instead counts from its own start and reports
 * when its fade is over.
 */
#include "scenes/board_art.h"

#include <algorithm>
#include <cmath>

#include "board/sound_player.h"
#include "board/token_trail.h"
#include "match/dice.h"
#include "match/turn_manager.h"
#include "platform/ui/image_widget.h"
#include "platform/ui/theme.h"
#include "scenes/board_theme.h"
#include "platform/engine/camera.h"
#include "platform/engine/engine.h"
#include "platform/media/animator.h"
#include "platform/media/sprite_renderer.h"

namespace khela {

namespace {
// Which of the pips (0 top-left, 1 top-right, 2 middle-left, 3 centre, 4 middle-right,
// 5 bottom-left, 6 bottom-right) each face shows.
constexpr bool kFaces[7][7] = {
    {false, false, false, false, false, false, false},
    {false, false, false, true, false, false, false},
    {true, false, false, false, false, false, true},
    {true, false, false, true, false, false, true},
    {true, true, false, false, false, true, true},
    {true, true, false, true, false, true, true},
    {true, true, true, false, true, true, true},
};
}  // namespace

// Row 0 is a blank face; numbers outside the table give false instead of reading past it.
bool DiceFace::PipOn(int face, int pip) {
  if (face < 0 || face > 6 || pip < 0 || pip > 6) return false;
  return kFaces[face][pip];
}

void DiceFace::OnLateUpdate() {
  if (!animator) return;
  const double now = engine().time().time;
  const bool rolling = dice && dice->rolling;
  if (rolling && !wasRolling_) rollStart_ = now;
  int face = animator->GetInteger("DiceNum");
  // The roll is over and the die shows a face (a refused throw ends with none).
  if (wasRolling_ && !rolling && face >= 1 && face <= 6) PlaySfx(engine(), landClip);
  // Stored only after the start and the landing have been checked against the last frame's value;
  // set earlier, neither would be noticed.
  wasRolling_ = rolling;
  if (rolling) {
    const double t = now - rollStart_;
    // The faces run in order and say nothing of the result: after 0.5 s, 7 % 6 = 1, so face 2
    // shows.
    shown_ = 1 + static_cast<int>(t * kFacesPerSecond) % 6;
    // Clamped because the roll may outlast kRollSeconds. The turning then stops at 720 degrees,
    // which is upright, so the reset to 0 afterwards makes no jump.
    const double u = std::clamp(t / Dice::kRollSeconds, 0.0, 1.0);
    const double eased = 1 - (1 - u) * (1 - u);
    // Out of the hand and back onto the table: up in the first half of the roll, a small
    // bounce at the end.
    const double hop = u < 0.7 ? std::sin(u / 0.7 * 3.141592653589793) : 0.25 * std::sin((u - 0.7) / 0.3 * 3.141592653589793);
    // The scale peaks at 1.28 when u is 0.35 and at 1.07 in the bounce, when u is 0.85.
    const float grow = 1 + kHopScale * static_cast<float>(hop);
    if (body) {
      body->SetLocalRotation(static_cast<float>(360.0 * kTumbleTurns * eased));
      body->SetLocalScale({grow, grow});
    }
  } else {
    // Falling back to the resting face keeps shown_ within 1 to 6, so it can index the pip table
    // below.
    shown_ = face >= 1 && face <= 6 ? face : kRestingFace;
    if (body) {
      body->SetLocalRotation(0);
      body->SetLocalScale({1, 1});
    }
  }
  for (int i = 0; i < 7; ++i)
    if (pips[i]) pips[i]->SetEnabled(kFaces[shown_][i]);
  if (outline) {
    outline->SetEnabled(animator->GetBool("CanTurn") && !rolling);
    const double wave = 0.5 + 0.5 * std::sin(now * 6.283185307179586 / kGlowPeriod);
    outline->color = outline->color.WithAlpha(0.5f + 0.5f * static_cast<float>(wave));
  }
}

void IndicatorRing::OnLateUpdate() {
  const bool on = animator && animator->currentState() == "Landed";
  if (ring) ring->SetEnabled(on);
  // The ring is handled first, so it works without a halo.
  if (!halo) return;
  halo->SetEnabled(on);
  const double wave = 0.5 + 0.5 * std::sin(engine().time().time * 6.283185307179586 / kHaloPeriod);
  const float s = 0.92f + 0.16f * static_cast<float>(wave);
  halo->transform().SetLocalScale({s, s});
  halo->color = halo->color.WithAlpha(0.25f + 0.3f * static_cast<float>(wave));
}

void Pulse::OnLateUpdate() {
  constexpr double kTau = 6.283185307179586;
  const double wave = 0.5 + 0.5 * std::sin(engine().time().time * kTau / kPeriod);
  const float alpha = kLow + (1 - kLow) * static_cast<float>(wave);
  for (SpriteRenderer* r : renderers)
    if (r) r->color = r->color.WithAlpha(alpha);
}

void TurnBarLook::OnLateUpdate() {
  // The current colour is asked for only once a turn exists and colours are chosen; otherwise k is
  // -1, which must not reach the colour tables.
  const bool playing = turns && !turns->MatchEnded() && turns->TurnCount() > 0 && !turns->selectedTypes.empty();
  const int k = playing ? static_cast<int>(turns->GetCurrentTokenType()) : -1;
  // The dark tone, a little darker still, keeps the white words above 4.5:1.
  if (bar) bar->color = k >= 0 ? theme::Darker(board_theme::kDark[k], 0.2f) : board_theme::kBar;
  if (!glow) return;
  glow->SetEnabled(k >= 0);
  const double wave = 0.5 + 0.5 * std::sin(engine().time().time * 6.283185307179586 / kPeriod);
  if (k >= 0) glow->color = board_theme::kColours[k].WithAlpha(0.35f + 0.65f * static_cast<float>(wave));
}

bool CameraTurned(Engine& engine) {
  Camera* cam = engine.mainCamera();
  if (!cam) return false;
  // Whole turns and the sign drop out: -180 and 540 both count as 180, so turned. Exactly 90 or
  // 270 does not.
  const float turn = std::fmod(std::fabs(cam->transform().rotation()), 360.0f);
  return turn > 90 && turn < 270;
}

void FaceCamera::OnLateUpdate() {
  if (Camera* cam = engine().mainCamera()) transform().SetRotation(cam->transform().rotation());
}

void ScreenOffset::OnLateUpdate() { transform().SetLocalPosition(anchor + (CameraTurned(engine()) ? -offset : offset)); }

void SortWith::OnLateUpdate() {
  if (target && self) self->sortingOrder = target->sortingOrder + offset;
}

void TrailFade::OnStart() {
  started_ = engine().time().time;
  // The starting colour is kept so that the fade scales its alpha: a mark at 0.6 is at 0.3
  // halfway.
  if (auto* r = gameObject().GetComponent<SpriteRenderer>()) base_ = r->color;
}

void TrailFade::OnUpdate() {
  // A duration of zero or less counts as finished, which also avoids dividing by zero.
  const double t = seconds > 0 ? (engine().time().time - started_) / seconds : 1;
  if (auto* r = gameObject().GetComponent<SpriteRenderer>())
    r->color = base_.WithAlpha(base_.a * static_cast<float>(std::max(0.0, 1 - t)));
  if (t >= 1)
    if (auto* trail = gameObject().GetComponent<TokenTrail>()) trail->AnimationDone();
}

}  // namespace khela
