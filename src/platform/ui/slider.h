#pragma once
// Slider: a value between minValue and maxValue, dragged left to right. Every value
// set is clamped into the range (and rounded when wholeNumbers is set);
// onValueChanged(value) is raised whenever the value changes.
#include "platform/engine/event.h"
#include "platform/ui/selectable.h"

namespace khela {

class Slider : public Selectable {
 public:
  Color fillColor{0.2f, 0.6f, 1, 1};
  Color handleColor{1, 1, 1, 1};
  Event<float> onValueChanged;

  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  bool wholeNumbers() const { return whole_; }
  float value() const { return value_; }
  float normalizedValue() const;

  // The range may be given either way round; the value is clamped into the new range.
  void SetRange(float min, float max);
  void SetWholeNumbers(bool whole);
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  void SetNormalizedValue(float t);

  void OnPointerDown(Vec2 canvasPoint) override;
  void OnDrag(Vec2 canvasPoint) override;
  void Paint(DrawList& out, const PaintContext& ctx) override;

 private:
  float Constrain(float v) const;
  void Set(float v, bool notify);

  float min_ = 0, max_ = 1, value_ = 0;
  bool whole_ = false;
};

}  // namespace khela
