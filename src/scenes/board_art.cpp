#include "scenes/board_art.h"

#include <cmath>

#include "board/token_trail.h"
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

void DiceFace::OnLateUpdate() {
  if (!animator) return;
  int face = animator->GetInteger("DiceNum");
  if (face < 0 || face > 6) face = 0;
  // While rolling, the face tumbles through the numbers.
  const int shown = face == 0 ? 1 + static_cast<int>(engine().time().frameCount / 4 % 6) : face;
  for (int i = 0; i < 7; ++i)
    if (pips[i]) pips[i]->SetEnabled(kFaces[shown][i]);
  if (outline) outline->SetEnabled(animator->GetBool("CanTurn"));
}

void IndicatorRing::OnLateUpdate() {
  if (animator && ring) ring->SetEnabled(animator->currentState() == "Landed");
}

void SortWith::OnLateUpdate() {
  if (target && self) self->sortingOrder = target->sortingOrder + offset;
}

void TrailFade::OnStart() {
  started_ = engine().time().time;
  if (auto* r = gameObject().GetComponent<SpriteRenderer>()) base_ = r->color;
}

void TrailFade::OnUpdate() {
  const double t = seconds > 0 ? (engine().time().time - started_) / seconds : 1;
  if (auto* r = gameObject().GetComponent<SpriteRenderer>())
    r->color = base_.WithAlpha(base_.a * static_cast<float>(std::max(0.0, 1 - t)));
  if (t >= 1)
    if (auto* trail = gameObject().GetComponent<TokenTrail>()) trail->AnimationDone();
}

}  // namespace khela
