#pragma once
// Small presentation components of the board scene: the die's face, the token's
// selection ring and the fading trail mark.
#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace khela {

class Animator;
class SpriteRenderer;

// Shows the pips of the die's animator integer "DiceNum" (1 to 6) on its seven pip
// children; 0 is the blank, spinning face of a roll. "CanTurn" lights the die's outline.
class DiceFace : public Component {
 public:
  Animator* animator = nullptr;
  SpriteRenderer* pips[7] = {};
  SpriteRenderer* outline = nullptr;

 protected:
  void OnLateUpdate() override;
};

// Shows the token's ring while its indicator animator plays "Landed".
class IndicatorRing : public Component {
 public:
  Animator* animator = nullptr;
  SpriteRenderer* ring = nullptr;

 protected:
  void OnLateUpdate() override;
};

// The trail mark's animation: fades out over `seconds`, then calls TokenTrail::AnimationDone.
class TrailFade : public Component {
 public:
  double seconds = 0.4;

 protected:
  void OnStart() override;
  void OnUpdate() override;

 private:
  double started_ = 0;
  Color base_;
};

// Paints its renderer just above another one whose order changes (a token's body over
// its rim).
class SortWith : public Component {
 public:
  SpriteRenderer* target = nullptr;
  SpriteRenderer* self = nullptr;
  int offset = 1;

 protected:
  void OnLateUpdate() override;
};

}  // namespace khela
