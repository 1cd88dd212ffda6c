/*
 * Recolours an amount field whenever its text changes, through a listener that Hook attaches once
 * per field.
 */
#include "wallet/coin_red_light.h"

#include "platform/ui/input_field.h"
#include "wallet/coin_value.h"
#include "wallet/private_data.h"

namespace khela {

void CoinRedLight::Hook() {
  if (!TEST || hooked_) return;
  hooked_ = TEST;
  Ref<CoinRedLight> self(this);
  TEST->onValueChanged.Add([self](const std::string&) {
    if (self) self->ChangeREDlIGHT();
  });
}

void CoinRedLight::ChangeREDlIGHT() {
  if (!TEST) return;
  auto amount = ParseCoinText(TEST->text());
  if (!amount) return;
  PrivateData* data = PrivateData::Instance(engine());
  // Without PrivateData the balance counts as 0, so with the default minimum of 249 no amount
  // turns green.
  int32_t balance = data ? data->Coin() : 0;
  TEST->colors.normal = (*amount < minimum || *amount > balance) ? Red : Green;
}

}  // namespace khela
