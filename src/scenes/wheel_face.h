#pragma once
// WheelFace: a prize wheel drawn as shaded sectors with gold dividers and pegs inside its
// rectangle, turned by its object's rotation (degrees, counter-clockwise positive, as the
// wheels turn it). Sector i is centred `i x 360 / sectors` degrees clockwise from the top
// before turning. WheelLabels keeps a set of upright labels on their sectors as the wheel
// turns. Around it: WheelRim (a bevelled gold rim) with WheelLights (bulbs that blink
// while the wheel waits, chase while it turns and flash when it lands), WheelHub (the bevelled centre
// with the prize's coin) and WheelPointer, a flapper that WheelFlapper knocks aside at
// every peg that passes it and counts as a tick. Everything moves on the engine's clock.
#include <memory>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/math.h"
#include "platform/ui/graphic.h"

namespace khela {

class Engine;
class GameObject;
class Image;
class RectTransform;
class Text;
class Transform;

class WheelFace : public Graphic {
 public:
  int sectors = 8;
  std::vector<Color> colors;
  // When set, the angle is read from this transform instead of the face's own.
  Transform* turnedBy = nullptr;

  // The wheel's turn now, degrees.
  float Turn() const;
  // Where sector i's centre is now, clockwise from the top, in degrees.
  float SectorAngle(int i) const;
  // The sector under the pointer at the top for a turn (0 .. sectors - 1).
  static int SectorAtTop(float turn, int sectors);
  void Paint(DrawList& out, const PaintContext& ctx) override;

 private:
  // At rest the face is painted as shapes (the painter keeps their picture); while it
  // turns, a picture of the unturned face made once is painted turned, which costs one
  // textured quad a frame instead of the face's shapes.
  void PaintShapes(DrawList& out, const PaintContext& ctx);
  const std::shared_ptr<Image>& Picture(int diameter, float scale);
  std::shared_ptr<Image> picture_;
  int pictureSectors_ = 0;
  float pictureScale_ = 0;
  float lastTurn_ = 0;
  bool painted_ = false;
};

class WheelLabels : public Component {
 public:
  WheelFace* face = nullptr;
  // One label per sector, and how far out from the centre (a fraction of the radius).
  std::vector<RectTransform*> labels;
  // The sector each label sits on (by default label i on sector i).
  std::vector<int> sectorOf;
  float radius = 0.66f;

 protected:
  void OnLateUpdate() override;
};

// The flapper at the top of the wheel: `deflection` degrees (positive leans it
// clockwise on screen), pivoting on the top of its rectangle, its tip pointing down.
class WheelPointer : public Graphic {
 public:
  WheelPointer() { raycastTarget = false; }
  float deflection = 0;
  void Paint(DrawList& out, const PaintContext& ctx) override;
};

// Watches the face's turn: every sector boundary that passes the top is one tick (raised
// on `onTick`, at most once a frame whatever the speed), and its peg knocks the pointer
// aside, from where it springs back.
class WheelFlapper : public Component {
 public:
  static constexpr float kMaxDeflection = 28;  // degrees
  WheelFace* face = nullptr;
  WheelPointer* pointer = nullptr;
  Event<> onTick;
  int ticks() const { return ticks_; }
  // Seconds since the face last moved (large before it ever moved).
  double stillFor() const;
  // Whether the face turned during the latest frame.
  bool turning() const { return turning_; }

 protected:
  void OnStart() override;
  void OnLateUpdate() override;

 private:
  float lastTurn_ = 0;
  int ticks_ = 0;
  float kick_ = 0;
  bool turning_ = false;
  bool moved_ = false;
  double lastMoveAt_ = -1000;
};

// The rim: a bevelled gold ring `width` wide round the face; it never changes, so the
// painter keeps its picture.
class WheelRim : public Graphic {
 public:
  WheelRim() { raycastTarget = false; }
  float width = 40;  // canvas units of ring outside the face
  void Paint(DrawList& out, const PaintContext& ctx) override;
};

// The rim's `lights` bulbs, painted apart from the ring (they change several times a
// second). The face's flapper tells them the wheel's motion: they blink in turn while it
// waits, chase while it turns and all flash for a moment after it lands.
class WheelLights : public Graphic {
 public:
  static constexpr double kLandedFlashSeconds = 1.6;
  WheelLights() { raycastTarget = false; }
  int lights = 20;
  float width = 40;  // the ring's width, as the rim's
  const WheelFlapper* flapper = nullptr;
  // Whether bulb i is lit now.
  bool Lit(int i) const;
  void Paint(DrawList& out, const PaintContext& ctx) override;
};

// The centre cap: a bevelled gold disc (its label and coin are children).
class WheelHub : public Graphic {
 public:
  WheelHub() { raycastTarget = false; }
  void Paint(DrawList& out, const PaintContext& ctx) override;
};

// A prize wheel of `sectors` sectors with one label each (objects "Sector0", ...), its
// rim, hub (showing a coin and `prizeType`) and the flapper above it, `size` across with
// its centre `top` below the parent's top centre. The flapper is the face object's
// WheelFlapper.
WheelFace& PrizeWheel(Engine& engine, GameObject& parent, const char* name, int sectors, std::vector<Text*>& labels,
                      float top = -760, float size = 820, const char* prizeType = "Coins");

}  // namespace khela
