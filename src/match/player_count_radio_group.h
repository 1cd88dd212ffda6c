#pragma once
// PlayerCountRadioGroup: announces a choice of two or four players. Every change of a
// toggle, on or off, raises the event with that toggle's count.
#include "platform/engine/component.h"
#include "platform/engine/event.h"

namespace khela {

class Toggle;

class PlayerCountRadioGroup : public Component {
 public:
  using OnPlayerCountSelected = Event<int>;
  OnPlayerCountSelected onPlayerCountSelected;
  Toggle* twoPlayerToggle = nullptr;
  Toggle* fourPlayerToggle = nullptr;

  void CallPlayerCountSelected(int count);

 protected:
  void OnStart() override;
};

}  // namespace khela
