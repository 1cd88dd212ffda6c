#pragma once
// Toggle: an on/off box. A click flips it; onValueChanged(isOn) is raised on every
// change, whoever made it. In a ToggleGroup, switching one on switches the others off,
// and (unless the group allows it) the one that is on cannot be clicked off.
#include "platform/engine/event.h"
#include "platform/engine/object.h"
#include "platform/ui/selectable.h"

namespace khela {

class ToggleGroup;

class Toggle : public Selectable {
 public:
  Color checkColor{0.15f, 0.55f, 0.2f, 1};
  Event<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);

  ToggleGroup* group() const { return group_.get(); }
  void SetGroup(ToggleGroup* group);

  void OnPointerClick() override;
  void Paint(DrawList& out, const PaintContext& ctx) override;

 ~Toggle() override;

 private:
  bool isOn_ = false;
  Ref<ToggleGroup> group_;
};

}  // namespace khela
