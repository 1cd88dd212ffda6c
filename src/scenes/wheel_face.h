#pragma once
// WheelFace: a prize wheel drawn as coloured sectors inside its rectangle, turned by its
// object's rotation (degrees, counter-clockwise positive, as the wheels turn it). Sector
// i is centred `i x 360 / sectors` degrees clockwise from the top before turning.
// WheelLabels keeps a set of upright labels on their sectors as the wheel turns.
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/ui/graphic.h"

namespace khela {

class Engine;
class GameObject;
class RectTransform;
class Text;
class Transform;

class WheelFace : public Graphic {
 public:
  int sectors = 8;
  std::vector<Color> colors;
  // When set, the angle is read from this transform instead of the face's own.
  Transform* turnedBy = nullptr;

  // Where sector i's centre is now, clockwise from the top, in degrees.
  float SectorAngle(int i) const;
  void Paint(DrawList& out, const PaintContext& ctx) override;
};

class WheelLabels : public Component {
 public:
  WheelFace* face = nullptr;
  // One label per sector, and how far out from the centre (a fraction of the radius).
  std::vector<RectTransform*> labels;
  // The sector each label sits on (by default label i on sector i).
  std::vector<int> sectorOf;
  float radius = 0.68f;

 protected:
  void OnLateUpdate() override;
};

// A prize wheel of `sectors` sectors with one label each (objects "Sector0", ...), its
// rim and the pointer above it, `size` across with its centre `top` below the parent's
// top centre.
WheelFace& PrizeWheel(Engine& engine, GameObject& parent, const char* name, int sectors, std::vector<Text*>& labels,
                      float top = -760, float size = 820);

}  // namespace khela
