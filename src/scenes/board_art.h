#pragma once
// Small presentation components of the board scene: the die's face, the token's
// selection ring and the fading trail mark.
#include <memory>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace khela {

class Animator;
class Engine;
class AudioClip;
class Dice;
class ImageWidget;
class TurnManager;
class Transform;
class SpriteRenderer;

// Shows the pips of the die's animator integer "DiceNum" (1 to 6) on its seven pip
// children. While the die rolls it tumbles: it turns about itself, easing out over the
// roll, hops up and lands, and its face runs through the numbers on the engine clock. A
// die that has not been thrown yet rests on kRestingFace. "CanTurn" lights the die's
// outline, which then glows in and out. When a roll ends on its face `landClip` plays.
class DiceFace : public Component {
 public:
  Animator* animator = nullptr;
  const Dice* dice = nullptr;
  Transform* body = nullptr;  // turned while tumbling
  SpriteRenderer* pips[7] = {};
  SpriteRenderer* outline = nullptr;
  std::shared_ptr<const AudioClip> landClip;

  static constexpr int kRestingFace = 5;
  static constexpr double kFacesPerSecond = 14;
  static constexpr float kTumbleTurns = 2;
  static constexpr float kHopScale = 0.28f;      // how much bigger the die is at the top of its hop
  static constexpr double kGlowPeriod = 1.1;

  // The face the pips show now (1 to 6).
  int Shown() const { return shown_; }
  // Which pips (0 top-left, 1 top-right, 2 middle-left, 3 centre, 4 middle-right,
  // 5 bottom-left, 6 bottom-right) face n shows.
  static bool PipOn(int face, int pip);

 protected:
  void OnLateUpdate() override;

 private:
  bool wasRolling_ = false;
  double rollStart_ = 0;
  int shown_ = kRestingFace;
};

// Shows the token's ring and halo while its indicator animator plays "Landed" (the token
// may be moved); the halo breathes, kHaloPeriod a breath, on the engine clock.
class IndicatorRing : public Component {
 public:
  Animator* animator = nullptr;
  SpriteRenderer* ring = nullptr;
  SpriteRenderer* halo = nullptr;
  static constexpr double kHaloPeriod = 0.9;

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

// Breathes its renderers' alpha between kLow and 1 on the engine clock (a lit base).
class Pulse : public Component {
 public:
  std::vector<SpriteRenderer*> renderers;
  static constexpr double kPeriod = 1.2;
  static constexpr float kLow = 0.7f;

 protected:
  void OnLateUpdate() override;
};

// The turn banner's look: its pill takes the dark tone of the colour whose turn it is
// and the glow round it breathes on the engine clock (kPeriod a breath); before the first
// turn and after the match it is the plain dark bar.
class TurnBarLook : public Component {
 public:
  TurnManager* turns = nullptr;
  ImageWidget* bar = nullptr;
  ImageWidget* glow = nullptr;
  static constexpr double kPeriod = 1.1;

 protected:
  void OnLateUpdate() override;
};

// Keeps light and shade where the eye expects them when the camera is turned round (the
// room's second player): the object takes the camera's rotation, so a group round the
// board's centre (the table, the frame's bevel and shadows) or a shape round its own
// middle (a star) shows the same on the screen whichever way the board is seen.
class FaceCamera : public Component {
 protected:
  void OnLateUpdate() override;
};

// The same for a shade or a shine set off from the shape it belongs to: its object sits at
// `anchor` + `offset` (local) with the camera upright, and at `anchor` - `offset` with it
// turned round, so the offset points the same way on the screen.
class ScreenOffset : public Component {
 public:
  Vec2 anchor;
  Vec2 offset;

 protected:
  void OnLateUpdate() override;
};

// Whether the main camera shows the board turned round.
bool CameraTurned(Engine& engine);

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
