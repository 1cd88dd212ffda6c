/*
 * Repaints the amount field on every text change, weighing the parsed amount against PrivateData's
 * balance.
 */
#include "wallet/coin_red_light.h"

#include "platform/ui/input_field.h"
#include "wallet/coin_value.h"
#include "wallet/private_data.h"

namespace khela {

void CoinRedLight::OnStart() {
  if (TEST) TEST->onValueChanged.Add([this](const std::string&) { ChangeREDlIGHT(); });
}

void CoinRedLight::ChangeREDlIGHT() {
  if (!TEST) return;
  auto amount = ParseCoinText(TEST->text());
  if (!amount) return;
  PrivateData* data = PrivateData::Instance(engine());
  // With no PrivateData the balance counts as 0, so every amount that parses turns red.
  int32_t balance = data ? data->Coin() : 0;
  TEST->colors.normal = (*amount < 249 || *amount > balance) ? Red : Green;
}

}  // namespace khela
