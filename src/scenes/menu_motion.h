#pragma once
// Idle motion for the menu, all on the engine's clock (so a test or a screenshot at a
// given frame always sees the same picture):
// - Breathing: the object's box swells and settles by a few per cent, slowly;
// - Shimmer: a soft band of light sweeps across the object's box now and then;
// - SceneFadeIn: a screen rises out of the table's colour as its scene starts.
#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/ui/graphic.h"

namespace khela {

class Engine;
class GameObject;

class Breathing : public Component {
 public:
  static constexpr double kPeriodSeconds = 2.6;
  static constexpr double kStepSeconds = 0.125;  // the swell moves on in steps this long
  float amount = 0.018f;  // the swell, as a share of the size

 protected:
  void OnStart() override;
  void OnUpdate() override;

 private:
  Vec2 rest_;
  bool started_ = false;
};

class Shimmer : public Graphic {
 public:
  static constexpr double kPeriodSeconds = 3.2;  // from one sweep to the next
  static constexpr double kSweepSeconds = 0.9;
  float cornerRadius = 0;  // the band stays inside a box rounded this much (canvas units)

  Shimmer() { raycastTarget = false; }
  // Where the band's centre is, 0 (left edge) .. 1 (right edge), or < 0 between sweeps.
  float BandAt(double time) const;
  void Paint(DrawList& out, const PaintContext& ctx) override;
};

class SceneFadeIn : public Graphic {
 public:
  static constexpr double kSeconds = 0.18;
  SceneFadeIn() { raycastTarget = false; }
  void Paint(DrawList& out, const PaintContext& ctx) override;

 protected:
  void OnStart() override;

 private:
  double startedAt_ = -1;
};

// Paints nothing; ends the run of shapes painted before it, so what moves (a breathing
// card) keeps apart from what stands still around it and the painter can copy the
// still shapes' stored pictures instead of filling them again.
class DrawSeal : public Graphic {
 public:
  DrawSeal() { raycastTarget = false; }
  void Paint(DrawList& out, const PaintContext& ctx) override;
};
// A DrawSeal on an object of its own under `parent` (painted in `parent`'s order).
void SealDrawing(Engine& engine, GameObject& parent, const char* name);

// The fade over a whole screen: call last, so it paints over everything of `canvas`.
void FadeInOnLoad(Engine& engine, GameObject& canvas);

}  // namespace khela
