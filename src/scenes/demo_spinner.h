#pragma once
// DemoSpinner: turns its object at a steady rate, so the demo shows frames running.
#include "platform/engine/component.h"

namespace khela {

class DemoSpinner : public Component {
 public:
  float degreesPerSecond = 45;

 protected:
  void OnUpdate() override;
};

}  // namespace khela
