#pragma once
// ToggleSynce: keeps one toggle of a set live. When it starts it collects the toggles
// among its object's children (its own included, hidden ones too) unless `toggle` was
// filled; Change(OnT) switches every toggle component of the set off (disabled: it no
// longer reacts) and then OnT back on.
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/object.h"

namespace khela {

class Toggle;

class ToggleSynce : public Component {
 public:
  std::vector<Ref<Toggle>> toggle;

  void Change(Toggle* OnT);

 protected:
  void OnStart() override;
};

}  // namespace khela
