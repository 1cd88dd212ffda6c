#pragma once
// CoinRedLight: colours an amount field against the balance: green exactly for
// minimum <= amount <= PrivateData's Coin (minimum 249 unless the scene sets it), red
// otherwise; text that is not a decimal integer leaves the colour as it is.
#include <cstdint>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace khela {

class InputField;

class CoinRedLight : public Component {
 public:
  Color Red{0.86f, 0.2f, 0.2f, 1};
  Color Green{0.2f, 0.7f, 0.3f, 1};
  Ref<InputField> TEST;
  int32_t minimum = 249;

  void ChangeREDlIGHT();

 protected:
  // Listens to the field from whichever comes first once TEST is set: a window opened
  // and typed into in one frame is coloured too.
  void OnCreate() override { Hook(); }
  void OnStart() override { Hook(); }

 private:
  void Hook();
  Ref<InputField> hooked_;
};

}  // namespace khela
