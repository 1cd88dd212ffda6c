#pragma once
// The end of a match on its result card: a headline that says it plainly ("You won!",
// "You lost", "A draw"), the coins signed and coloured (green gained, red lost), and for
// a win confetti falling over the screen on the engine's clock.
#include <cstdint>

#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/ui/graphic.h"

namespace khela {

class Engine;
class GameObject;
class Text;

// Paper confetti falling from above the screen for kSeconds after Start.
class Confetti : public Graphic {
 public:
  static constexpr double kSeconds = 3.2;
  static constexpr int kPieces = 90;
  Confetti() { raycastTarget = false; }
  void Start();
  bool falling() const;
  void Paint(DrawList& out, const PaintContext& ctx) override;

 private:
  double startedAt_ = -1000;
};

class ResultMoment : public Component {
 public:
  Ref<Text> headline;
  Ref<Text> amount;
  Ref<Confetti> confetti;
  bool playsWinSound = true;
  // The headline and the signed amount for `net` coins (positive: won).
  static const char* HeadlineFor(int32_t net);
  static std::string SignedAmount(int32_t net);
  void Show(int32_t net);
};

// Adds the headline and amount (at `top` below the card's top) and the confetti to a
// result card.
ResultMoment& AddResultMoment(Engine& engine, GameObject& card, float top);

}  // namespace khela
