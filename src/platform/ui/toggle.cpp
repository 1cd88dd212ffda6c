/*
 * Keeps an on/off state in step with its group, which calls back into SetIsOn to switch the others
 * off.
 */
#include "platform/ui/toggle.h"

#include <algorithm>

#include "platform/ui/toggle_group.h"

namespace khela {

void Toggle::SetIsOnWithoutNotify(bool on) {
  if (isOn_ == on) return;
  isOn_ = on;
  // Withholds this toggle's event only; the others go off through SetIsOn and raise theirs.
  if (on && group_) group_->NotifyOn(this);
}

void Toggle::SetIsOn(bool on) {
  if (isOn_ == on) return;
  // Switching on in a group switches the others off first, so their events come
  // before this one's.
  if (on && group_) group_->NotifyOn(this);
  isOn_ = on;
  onValueChanged.Raise(on);
}

void Toggle::SetGroup(ToggleGroup* group) {
  if (group_) group_->Unregister(this);
  group_ = group;
  if (group) {
    group->Register(this);
    // A toggle that joins while on wins over the one already on.
    if (isOn_) group->NotifyOn(this);
  }
}

void Toggle::OnPointerClick() {
  if (isOn_ && group_ && !group_->allowSwitchOff) return;
  SetIsOn(!isOn_);
}

Toggle::~Toggle() {
  // The group keeps raw pointers, so the toggle must leave before it is gone.
  if (group_) group_->Unregister(this);
}

void Toggle::Paint(DrawList& out, const PaintContext& ctx) {
  PaintBackground(out, ctx);
  if (!isOn_) return;
  Color c = checkColor;
  c.a *= ctx.alpha;
  const Rect& r = ctx.screenRect;
  // A 52 x 52 box gets an inset of 10.4 and a mark 31.2 wide.
  float inset = std::min(r.size.x, r.size.y) * 0.2f;
  out.FillRect({{r.min.x + inset, r.min.y + inset}, {r.size.x - 2 * inset, r.size.y - 2 * inset}}, c);
}

}  // namespace khela
