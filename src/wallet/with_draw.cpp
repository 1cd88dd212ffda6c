/*
 * Takes a withdrawal form from typed text to a filed request. SetAount turns the coin field into
 * whole coins and their worth in taka through WorthOf, and SendRequest checks the form against the
 * local balance before it starts the routine. The routine sends the request, stores the balance
 * the server returns and reports the outcome through Say. sending_ allows one request at a time
 * and is cleared by the routine or when the form is disabled. RateFigure and WithDrawRate
 * separately produce a fixed price label.
 */
#include "wallet/with_draw.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/platform_hooks.h"
#include "platform/log/log.h"
#include "platform/services/game_services.h"
#include "platform/services/service_channel.h"
#include "platform/services/wire/requests.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "wallet/coin_value.h"
#include "wallet/database_ready.h"
#include "wallet/private_data.h"

namespace khela {

namespace {
// The flags travel as words, not as JSON booleans; a missing toggle counts as off.
const char* TrueFalse(const Toggle* t) { return t && t->isOn() ? "True" : "False"; }
bool On(const Toggle* t) { return t && t->isOn(); }
// Truncation towards zero of a value known to fit.
int32_t Truncate(float v) { return static_cast<int32_t>(v); }
// Converting a float outside the int32_t range is undefined, so each Truncate relies on this test.
// 2147483520 is the largest float below 2^31, and the strict comparison leaves it out too.
// isfinite also turns away NaN.
bool Fits(float v) { return std::isfinite(v) && v > -2147483520.0f && v < 2147483520.0f; }
}  // namespace

std::optional<CoinWorth> WorthOf(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // A plain decimal number (digits, a point, an exponent), read whole.
  if (text.empty() || text.find_first_not_of("0123456789.eE+-") != std::string_view::npos) return std::nullopt;
  const std::string digits(text);
  char* end = nullptr;
  float v = std::strtof(digits.c_str(), &end);
  // strtof stops at the first character it cannot use, so "1.2.3" leaves end short of the text and
  // is rejected. "1e99" is read whole but overflows to infinity, which Fits turns away.
  if (end != digits.c_str() + digits.size() || !Fits(v)) return std::nullopt;
  const float rate = 0.005f;  // 200 coins a taka
  float bdt = v * rate;
  // Both parts are cut, not rounded: "1500" is worth 7.5 and gives 1500 coins and 7 taka. The
  // worth comes from v before its fraction is dropped.
  return CoinWorth{Truncate(v), Truncate(bdt)};
}

int32_t RateFigure(float getoin) {
  // Takes ten percent off: for 500 the second term is -5 * 10 = -50, which leaves 450.
  float figure = getoin + (getoin / -100.0f) * 10.0f;
  return Fits(figure) ? Truncate(figure) : 0;
}

void WithDrawRate::OnStart() {
  if (Text* label = gameObject().GetComponent<Text>()) label->text = std::to_string(RateFigure(Getoin)) + " BDT.";
}

void WithDraw::OnStart() {
  // Both start off, so the player has to choose a method before SendRequest accepts the form.
  if (BkashToggle) BkashToggle->SetIsOn(false);
  if (NagadToggle) NagadToggle->SetIsOn(false);
}

void WithDraw::OnCreate() {
  WhenDatabaseReady(*this, [this](DatabaseReference root) { InitializeDatabase(root); });
}

void WithDraw::OnDisable() {
  // If closing the form stops the routine midway, its own cleanup does not run; without this reset
  // sending_ would block later requests.
  sending_ = false;
  if (Loading) Loading->SetActive(false);
}

void WithDraw::InitializeDatabase(DatabaseReference root) { DBreference = root; }

void WithDraw::SetAount(const std::string& field) {
  std::optional<CoinWorth> worth = WorthOf(field);
  if (!worth) return;
  m_SetCoin = worth->coins;
  Amount = worth->bdt;
  if (CalculateAmount) CalculateAmount->text = std::to_string(Amount) + " BDT.";
}

void WithDraw::Say(const std::string& message) {
  if (Error) Error->text = message;
  // This panel opens for failures as well as for success; only the text tells them apart.
  if (Succ) Succ->SetActive(true);
}

void WithDraw::SendRequest() {
  PrivateData* balance = PrivateData::Instance(engine());
  // The null tests stand before the uses they protect, so a missing balance or phone field makes
  // the form invalid instead of crashing.
  bool ok = m_SetCoin >= kSmallest && balance && m_SetCoin <= balance->Coin() && PhoneNumber &&
            !PhoneNumber->text().empty() && (On(BkashToggle) || On(NagadToggle)) &&
            engine().platform().InternetReachable();
  if (!ok) {
    Say(kInvalid);
    return;
  }
  // Tested after the form check, so a second press during a call is ignored silently if the form
  // is valid.
  if (sending_) return;
  if (Loading) Loading->SetActive(true);
  windrawRequest.haveBkash = TrueFalse(BkashToggle);
  windrawRequest.HaveNagad = TrueFalse(NagadToggle);
  windrawRequest.PhoneNumber = PhoneNumber->text();
  windrawRequest.Amount = std::to_string(m_SetCoin);
  sending_ = true;
  StartRoutine(SendRequestCrotine());
}

Routine WithDraw::SendRequestCrotine() {
  namespace wr = wire::requests;
  nlohmann::json args = {{wr::kHaveBkash, windrawRequest.haveBkash},
                         {wr::kHaveNagad, windrawRequest.HaveNagad},
                         {wr::kPhoneNumber, windrawRequest.PhoneNumber},
                         {wr::kAmount, windrawRequest.Amount}};
  ServiceChannel* channel = engine().Get<GameServices>().channel;
  bool filed = false;
  if (!channel) {
    Say("Failed to register task with the server: no connection");
  } else {
    // The server checks again, charges and records the request in one step.
    Task<nlohmann::json> call = channel->CallOnce(wr::kWithdrawRequestOp, std::move(args));
    co_await Done(call);
    if (call.IsCompletedSuccessfully()) {
      filed = true;
      // The new balance is the server's figure, not a local subtraction. If it cannot be read, the
      // old balance stays although the request was filed. The instance is looked up again because
      // it may have changed during the wait.
      std::optional<int32_t> left = ParseCoinValue(call.Result().value(wire::requests::kBalance, nlohmann::json()));
      if (left)
        if (PrivateData* balance = PrivateData::Instance(engine())) balance->SetCoin(*left);
      Say("Request sent. The money comes once it is paid.");
    } else if (call.error().code == 409) {
      Say(kOpen);
    } else {
      Log::Warning("Withdraw request refused: " + call.error().message);
      Say("Failed to register task with " + call.error().message);
    }
  }
  sending_ = false;
  if (Loading) Loading->SetActive(false);
  // Raised last, after sending_ and Loading are reset, so handlers find the form ready again; a
  // request that was not filed raises nothing.
  if (filed) Complete.Raise();
}

}  // namespace khela
