#pragma once
// CoinRedLight: colours an amount field against the balance: green exactly for
// 249 <= amount <= PrivateData's Coin, red otherwise; text that is not a decimal
// integer leaves the colour as it is.
#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace khela {

class InputField;

class CoinRedLight : public Component {
 public:
  Color Red{0.86f, 0.2f, 0.2f, 1};
  Color Green{0.2f, 0.7f, 0.3f, 1};
  InputField* TEST = nullptr;

  void ChangeREDlIGHT();

 protected:
  void OnStart() override;
};

}  // namespace khela
