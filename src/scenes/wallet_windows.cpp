#include "scenes/wallet_windows.h"

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/image_widget.h"
#include "platform/ui/input_field.h"
#include "platform/ui/layer.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "scenes/ui_kit.h"
#include "shell/all_canvas.h"
#include "wallet/coin_red_light.h"
#include "wallet/digits_only.h"
#include "wallet/nagad.h"
#include "wallet/pop_up_message.h"
#include "wallet/with_draw.h"

namespace khela {

using namespace ui_kit;

namespace {

// A check box with its caption to the right: a payment service to choose.
Toggle& ServiceToggle(Engine& e, GameObject& parent, const char* name, const char* caption, Vec2 pos, Color brand) {
  GameObject& chip = Panel(e, parent, (std::string(name) + "Chip").c_str(), theme::kSurfaceSunken, {0.5f, 1}, pos,
                           {400, 130});
  chip.GetComponent<ImageWidget>()->cornerRadius = theme::kRadiusM;
  chip.GetComponent<ImageWidget>()->shadow = 0;
  Toggle& t = CheckBox(e, chip, name, {80, 0}, 84, brand, {0, 0.5f});
  Text& label = Label(e, chip, (std::string(name) + "Label").c_str(), caption, theme::kTypeBody, {60, -65}, {240, 80});
  label.alignment = TextAnchor::MiddleLeft;
  label.bold = true;
  label.color = brand;
  return t;
}

InputField& FieldAt(Engine& e, GameObject& parent, const char* name, const char* caption, const char* hint, float y,
                    ContentType type) {
  Text& over = Label(e, parent, (std::string(name) + "Caption").c_str(), caption, theme::kTypeCaption, {0, y},
                     {840, 44}, theme::kInkMuted);
  over.alignment = TextAnchor::MiddleLeft;
  over.bold = true;
  InputField& field = Field(e, parent, name, hint, {0, y - 100}, type);
  RectTransform::Of(field.gameObject()).sizeDelta = {840, theme::kMinTouch};
  return field;
}

GameObject& Busy(Engine& e, GameObject& parent, const char* name, const char* text) {
  GameObject& busy = Overlay(e, parent, name).gameObject();
  GameObject& card = Card(e, busy, (std::string(name) + "Card").c_str(), {0, 0}, {760, 280}, {0.5f, 0.5f});
  IconAt(e, card, (std::string(name) + "Icon").c_str(), Icon::Coin, {0, -80}, 100, theme::kGold);
  Label(e, card, (std::string(name) + "Text").c_str(), text, theme::kTypeHeading, {0, -200}, {700, 70});
  busy.SetActive(false);
  return busy;
}

constexpr Color kBkash = Color::RGB8(0xd1, 0x20, 0x53);
constexpr Color kNagad = Color::RGB8(0xe8, 0x6a, 0x12);

void BuildDepositForm(Engine& e, GameObject& window) {
  Title(e, window, "DepositTitle", "Buy coins", {0, -60}, {880, 96});
  Label(e, window, "DepositHint", "Pay by bKash or Nagad, then send the payment here.",
        theme::kTypeCaption, {0, -150}, {860, 50}, theme::kInkMuted);
  Nagad& form = window.AddComponent<Nagad>();
  form.m_haveBkash = &ServiceToggle(e, window, "DepositBkash", "bKash", {-215, -230}, kBkash);
  form.m_HaveNagad = &ServiceToggle(e, window, "DepositNagad", "Nagad", {215, -230}, kNagad);
  // Under each toggle, the number to send that service's payment to (filled from the server).
  form.bkashPayTo = &Label(e, window, "DepositBkashPayTo", "", theme::kTypeCaption, {-215, -330}, {420, 44});
  form.nagadPayTo = &Label(e, window, "DepositNagadPayTo", "", theme::kTypeCaption, {215, -330}, {420, 44});
  form.bkashPayTo->bold = form.nagadPayTo->bold = true;
  form.m_Amount = &FieldAt(e, window, "DepositAmount", "Coins", "How many coins", -400, ContentType::IntegerNumber);
  form.m_Amount->characterLimit = 9;
  KeepDigitsOnly(form.m_Amount);
  form.m_PhoneNumber =
      &FieldAt(e, window, "DepositPhone", "Paid from", "Your phone number", -580, ContentType::Standard);
  form.m_PhoneNumber->characterLimit = 20;
  form.TID = &FieldAt(e, window, "DepositTID", "Transaction ID", "TID of the payment", -760, ContentType::Alphanumeric);
  form.TID->characterLimit = 40;
  form.SuccText = &Label(e, window, "SuccText", "", theme::kTypeCaption, {0, -935}, {880, 70}, theme::kInk);
  Button& send = ButtonWith(e, window, "SendDeposit", "Send request", {0, -1040}, [&form] { form.RequestCoin(); },
                            {560, 132});
  SetDefaultButton(window, send);
  form.Loading = &Busy(e, window, "DepositLoading", "Sending request...");

  // The shared pop-up the form's messages show on.
  GameObject& popUp = Panel(e, window, "PopUp", theme::kSurface, {0.5f, 1}, {0, -150}, {820, 130});
  popUp.GetComponent<ImageWidget>()->cornerRadius = theme::kRadiusPill;
  Text& popUpText = Label(e, popUp, "PopUpText", "", theme::kTypeLabel, {0, -65}, {780, 90});
  popUpText.bold = true;
  popUp.SetActive(false);
  PopUpMessage& messages = e.CreateObject("PopUpMessage", window).AddComponent<PopUpMessage>();
  messages.panel = &popUp;
  messages.message = &popUpText;
  form.customMatch = &messages;
}

void BuildWithdrawForm(Engine& e, GameObject& window) {
  Title(e, window, "WithdrawTitle", "Cash out", {0, -60}, {880, 96});
  // The rate: what 1000 BDT of coins pays once the 10% fee is taken.
  GameObject& rate = Panel(e, window, "RateRow", theme::kSurfaceSunken, {0.5f, 1}, {0, -190}, {860, 110});
  rate.GetComponent<ImageWidget>()->cornerRadius = theme::kRadiusM;
  rate.GetComponent<ImageWidget>()->shadow = 0;
  Label(e, rate, "RateCaption", "200 coins = 1 BDT. 1000 BDT pays", theme::kTypeCaption, {-120, -55}, {600, 60},
        theme::kInkMuted)
      .alignment = TextAnchor::MiddleLeft;
  Text& rateFigure = Label(e, rate, "WithDrawRate", "", theme::kTypeLabel, {300, -55}, {220, 60}, theme::kSuccess);
  rateFigure.bold = true;
  rateFigure.gameObject().AddComponent<WithDrawRate>().Getoin = 1000;

  WithDraw& form = window.AddComponent<WithDraw>();
  InputField& amount =
      FieldAt(e, window, "WithdrawAmount", "Coins (at least 1999)", "Coins to cash out", -290, ContentType::IntegerNumber);
  amount.characterLimit = 9;
  RectTransform::Of(amount.gameObject()).Place({0.5f, 1}, {-150, -390}, {540, theme::kMinTouch});
  form.CalculateAmount = &Label(e, window, "CalculateAmount", "0 BDT.", theme::kTypeHeading, {290, -390}, {300, 90},
                                theme::kGoldDeep);
  form.CalculateAmount->bold = true;
  KeepDigitsOnly(&amount);
  amount.onValueChanged.Add([&form](const std::string& text) { form.SetAount(text); });
  // Green while the balance covers the amount and it is enough to cash out, red else.
  CoinRedLight& light = amount.gameObject().AddComponent<CoinRedLight>();
  light.TEST = &amount;
  light.minimum = WithDraw::kSmallest;
  light.Red = Color::RGB8(0xfb, 0xdc, 0xdc);
  light.Green = Color::RGB8(0xdc, 0xf3, 0xe1);
  form.PhoneNumber =
      &FieldAt(e, window, "WithdrawPhone", "Pay to", "Receiving phone number", -500, ContentType::Standard);
  form.PhoneNumber->characterLimit = 20;
  form.BkashToggle = &ServiceToggle(e, window, "WithdrawBkash", "bKash", {-215, -750}, kBkash);
  form.NagadToggle = &ServiceToggle(e, window, "WithdrawNagad", "Nagad", {215, -750}, kNagad);
  GameObject& succ = Panel(e, window, "Succ", theme::kSurfaceSunken, {0.5f, 1}, {0, -920}, {860, 100});
  succ.GetComponent<ImageWidget>()->cornerRadius = theme::kRadiusM;
  succ.GetComponent<ImageWidget>()->shadow = 0;
  form.Error = &Label(e, succ, "WithdrawError", "", theme::kTypeCaption, {0, -50}, {820, 90}, theme::kInk);
  form.Error->bold = true;
  succ.SetActive(false);
  form.Succ = &succ;
  Button& send = ButtonWith(e, window, "SendWithdraw", "Withdraw", {0, -1040}, [&form] { form.SendRequest(); },
                            {560, 132});
  SetDefaultButton(window, send);
  form.Loading = &Busy(e, window, "WithdrawLoading", "Sending request...");
}

}  // namespace

void OpenDepositWindow(AllCanvas& shell) {
  if (!shell.lap || !shell.Diposit) return;
  shell.lap->SetActive(true);
  if (shell.WithDraw) shell.WithDraw->SetActive(false);
  shell.Diposit->SetActive(true);
  shell.CloseMiddleWindow(false);
}

void OpenWithdrawWindow(AllCanvas& shell) {
  if (!shell.lap || !shell.WithDraw) return;
  shell.lap->SetActive(true);
  if (shell.Diposit) shell.Diposit->SetActive(false);
  shell.WithDraw->SetActive(true);
  shell.CloseMiddleWindow(false);
}

void BuildWalletWindows(Engine& engine, AllCanvas& shell) {
  for (GameObject* window : {shell.Diposit, shell.WithDraw})
    if (window) RectTransform::Of(*window).sizeDelta = {960, 1180};
  if (shell.Diposit) BuildDepositForm(engine, *shell.Diposit);
  if (shell.WithDraw) BuildWithdrawForm(engine, *shell.WithDraw);
}

}  // namespace khela
