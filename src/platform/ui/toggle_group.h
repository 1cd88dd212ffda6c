#pragma once
// ToggleGroup: at most one of its toggles is on.
#include <vector>

#include "platform/engine/component.h"

namespace khela {

class Toggle;

class ToggleGroup : public Component {
 public:
  // True: the toggle that is on may be clicked off, leaving none on.
  bool allowSwitchOff = false;

  const std::vector<Toggle*>& toggles() const { return toggles_; }
  bool AnyTogglesOn() const;

 private:
  friend class Toggle;
  void Register(Toggle* t);
  void Unregister(Toggle* t);
  void NotifyOn(Toggle* t);  // switches every other toggle off

  std::vector<Toggle*> toggles_;
};

}  // namespace khela
