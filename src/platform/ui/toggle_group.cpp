/*
 * Tracks its toggles by raw pointer, without duplicates, and switches the others off when one goes
 * on.
 */
#include "platform/ui/toggle_group.h"

#include <algorithm>

#include "platform/ui/toggle.h"

namespace khela {

bool ToggleGroup::AnyTogglesOn() const {
  return std::any_of(toggles_.begin(), toggles_.end(), [](const Toggle* t) { return t->isOn(); });
}

void ToggleGroup::Register(Toggle* t) {
  if (std::find(toggles_.begin(), toggles_.end(), t) == toggles_.end()) toggles_.push_back(t);
}

void ToggleGroup::Unregister(Toggle* t) { std::erase(toggles_, t); }

void ToggleGroup::NotifyOn(Toggle* on) {
  // Loops over a copy, since event handlers may change toggles_ meanwhile.
  auto others = toggles_;
  for (Toggle* t : others)
    if (t != on && t->isOn()) t->SetIsOn(false);
}

}  // namespace khela
