/*
 * Fills the shell's deposit and withdrawal windows with their forms and switches between the two
 * windows. BuildWalletWindows sizes each window that exists, then adds a form component to it and
 * builds the widgets. The form keeps raw pointers to widgets under the same window, and the button
 * callbacks refer back to the form, so neither may be removed alone. The price and balance labels
 * are computed from other state by Follow, not written here. Offsets run down from the window's
 * top centre, so moving one row means checking the rows below it.
 */
#include "scenes/wallet_windows.h"

#include <functional>
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/image_widget.h"
#include "platform/ui/input_field.h"
#include "platform/ui/layer.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "platform/ui/toggle_group.h"
#include "scenes/follow_line.h"
#include "scenes/radio_tile.h"
#include "scenes/ui_kit.h"
#include "shell/all_canvas.h"
#include "wallet/coin_red_light.h"
#include "wallet/digits_only.h"
#include "wallet/nagad.h"
#include "wallet/pop_up_message.h"
#include "wallet/private_data.h"
#include "wallet/with_draw.h"

namespace khela {

using namespace ui_kit;

namespace {

// Takes the offset of the caption, not of the input, which lands 100 units lower. Field has no
// size parameter, so the width is applied afterwards.
InputField& FieldAt(Engine& e, GameObject& parent, const char* name, const char* caption, const char* hint, float y,
                    ContentType type, float width = 840, float x = 0) {
  Text& over = Label(e, parent, (std::string(name) + "Caption").c_str(), caption, theme::kTypeCaption, {x, y},
                     {width, 44}, theme::kInkMuted);
  over.alignment = TextAnchor::MiddleLeft;
  over.bold = true;
  InputField& field = Field(e, parent, name, hint, {x, y - 100}, type);
  RectTransform::Of(field.gameObject()).sizeDelta = {width, theme::kMinTouch};
  return field;
}

// Built hidden; the form gets the returned layer object, and switching that one object shows the
// scrim and the card together.
GameObject& Busy(Engine& e, GameObject& parent, const char* name, const char* text) {
  GameObject& busy = Overlay(e, parent, name).gameObject();
  GameObject& card = Card(e, busy, (std::string(name) + "Card").c_str(), {0, 0}, {760, 280}, {0.5f, 0.5f});
  IconAt(e, card, (std::string(name) + "Icon").c_str(), Icon::Coin, {0, -80}, 100, theme::kGold);
  Label(e, card, (std::string(name) + "Text").c_str(), text, theme::kTypeHeading, {0, -200}, {700, 70});
  busy.SetActive(false);
  return busy;
}

// The size must not be zero: Panel makes a flat, filling panel then, while this code relies on the
// ImageWidget of a sized one. The shadow is cleared because a sunken area should not look raised.
GameObject& Well(Engine& e, GameObject& parent, const char* name, float y, Vec2 size) {
  GameObject& well = Panel(e, parent, name, theme::kSurfaceSunken, {0.5f, 1}, {0, y}, size);
  well.GetComponent<ImageWidget>()->cornerRadius = theme::kRadiusM;
  well.GetComponent<ImageWidget>()->shadow = 0;
  return well;
}

constexpr Color kBkash = Color::RGB8(0xd1, 0x20, 0x53);
constexpr Color kNagad = Color::RGB8(0xe8, 0x6a, 0x12);

// What a number of coins costs: the wallet's one rate, 200 coins a taka, a part taka
// paid as a whole one.
std::string PriceOf(const std::string& coins) {
  // Nine characters at most keep the value well inside a long long. The text is expected to hold
  // digits, since std::stoll throws on text it cannot read as a number.
  if (coins.empty() || coins.size() > 9) return "";
  long long n = std::stoll(coins);
  // Adding 199 before the whole-number division rounds up: 1 coin gives 200 / 200 = 1, 200 coins
  // give 399 / 200 = 1 and 201 give 400 / 200 = 2.
  return n > 0 ? std::to_string((n + 199) / 200) + " BDT" : "";
}

// The copy button beside a pay-to number: copies the number as the server gave it, and
// shows only while there is one.
void CopyNumberButton(Engine& e, GameObject& row, const char* name, const std::string* number) {
  // The handler keeps the pointer and reads the string at the press, so a number that arrives
  // later is the one copied. The string must outlive the row; BuildDepositForm passes fields of
  // the form on the same window.
  Button& copy = IconButton(e, row, name, Icon::Copy, {-theme::kMinTouch / 2 - theme::kSpaceS, 0},
                            [&e, number] {
                              if (!number->empty()) e.platform().SetClipboard(*number);
                            },
                            {1, 0.5f}, theme::kMinTouch, ButtonKind::Primary);
  GameObject* button = &copy.gameObject();
  // Sits on the row and not on the button, so hiding the button does not switch off the component
  // that has to show it again.
  class ShownWhileSet : public Component {
   public:
    GameObject* button = nullptr;
    const std::string* number = nullptr;

   protected:
    void OnLateUpdate() override {
      // The two flags are equal exactly when the button is in the wrong state: hidden (false) with
      // a number present (false), or shown (true) with none (true). SetActive is therefore called
      // on a change, not every frame.
      if (button && number && button->activeSelf() == number->empty()) button->SetActive(!number->empty());
    }
  };
  ShownWhileSet& shown = row.AddComponent<ShownWhileSet>();
  shown.button = button;
  shown.number = number;
}

void BuildDepositForm(Engine& e, GameObject& window) {
  Title(e, window, "DepositTitle", "Buy coins", {0, -70}, {640, 96});
  Label(e, window, "DepositHint", "Pay by bKash or Nagad, then send the payment here.",
        theme::kTypeCaption, {0, -150}, {860, 50}, theme::kInkMuted);
  Nagad& form = window.AddComponent<Nagad>();
  // The service: one of two tiles, each with the operator's number to pay to and a
  // button that copies it.
  ToggleGroup& services = window.AddComponent<ToggleGroup>();
  services.allowSwitchOff = true;
  // The double pointers are addresses of the form's own fields, which the loop below fills in;
  // number is only read later, by the copy button.
  struct Service { const char* name; const char* brand; Color accent; Toggle** toggle; Text** payTo; const std::string* number; };
  const Service list[] = {
      {"DepositBkash", "bKash", kBkash, &form.m_haveBkash, &form.bkashPayTo, &form.bkashNumber},
      {"DepositNagad", "Nagad", kNagad, &form.m_HaveNagad, &form.nagadPayTo, &form.nagadNumber}};
  float y = -200;
  for (const Service& sv : list) {
    Toggle& tile = RadioTile(e, window, sv.name, sv.brand, {0, y - 70}, {880, 140}, sv.accent, &services);
    Text& brand = *tile.gameObject().transform().Find((std::string(sv.name) + "Label").c_str())->gameObject().GetComponent<Text>();
    RectTransform::Of(brand.gameObject()).Place({0, 0.5f}, {116 + 100, 0}, {200, 60});
    *sv.toggle = &tile;
    Text& payTo = Label(e, tile.gameObject(), (std::string(sv.name) + "PayTo").c_str(), "", theme::kTypeCaption, {0, 0},
                        {440, 50});
    // The position is that of the centre, so a left edge at 330 is written as 330 plus half of the
    // 440 width.
    RectTransform::Of(payTo.gameObject()).Place({0, 0.5f}, {330 + 220, 0}, {440, 50});
    payTo.alignment = TextAnchor::MiddleLeft;
    payTo.bold = true;
    payTo.wrap = false;
    payTo.shrinkToFit = true;
    *sv.payTo = &payTo;
    CopyNumberButton(e, tile.gameObject(), (std::string(sv.name) + "Copy").c_str(), sv.number);
    // Tiles are 140 high, so a step of 160 leaves a gap of 20: their centres fall at -270 and
    // -430.
    y -= 160;
  }
  // The coins, and beside them what they cost.
  form.m_Amount = &FieldAt(e, window, "DepositAmount", "Coins", "How many coins", -540, ContentType::IntegerNumber,
                           520, -160);
  // Matches the length limit in PriceOf, which returns an empty price for anything longer.
  form.m_Amount->characterLimit = 9;
  KeepDigitsOnly(form.m_Amount);
  Text& price = Label(e, window, "DepositPrice", "", theme::kTypeHeading, {280, -640}, {300, 90}, theme::kGoldDeep);
  price.bold = true;
  price.wrap = false;
  price.shrinkToFit = true;
  Text& priceCaption = Label(e, window, "DepositPriceCaption", "You pay", theme::kTypeCaption, {280, -540},
                             {300, 44}, theme::kInkMuted);
  priceCaption.bold = true;
  InputField* amount = form.m_Amount;
  // The price is worked out from the field's current text: 250 coins read as "2 BDT", and an empty
  // field leaves the label blank.
  Follow(window, price, [amount] { return PriceOf(amount->text()); });
  form.m_PhoneNumber =
      &FieldAt(e, window, "DepositPhone", "Paid from", "Your phone number", -720, ContentType::Standard);
  form.m_PhoneNumber->characterLimit = 20;
  form.TID = &FieldAt(e, window, "DepositTID", "Transaction ID", "TID of the payment", -900, ContentType::Alphanumeric);
  form.TID->characterLimit = 40;
  form.SuccText = &Label(e, window, "SuccText", "", theme::kTypeCaption, {0, -1075}, {880, 70}, theme::kInk);
  Button& send = ButtonWith(e, window, "SendDeposit", "Send request", {0, -1180}, [&form] { form.RequestCoin(); },
                            {560, 132});
  SetDefaultButton(window, send);
  form.Loading = &Busy(e, window, "DepositLoading", "Sending request...");

  // The shared pop-up the form's messages show on.
  GameObject& popUp = Panel(e, window, "PopUp", theme::kSurface, {0.5f, 1}, {0, -150}, {820, 130});
  popUp.GetComponent<ImageWidget>()->cornerRadius = theme::kRadiusPill;
  Text& popUpText = Label(e, popUp, "PopUpText", "", theme::kTypeLabel, {0, -65}, {780, 90});
  popUpText.bold = true;
  popUp.SetActive(false);
  // The component gets an object of its own beside the panel, because the panel starts inactive.
  PopUpMessage& messages = e.CreateObject("PopUpMessage", window).AddComponent<PopUpMessage>();
  messages.panel = &popUp;
  messages.message = &popUpText;
  form.customMatch = &messages;
}

void BuildWithdrawForm(Engine& e, GameObject& window) {
  Title(e, window, "WithdrawTitle", "Cash out", {0, -70}, {640, 96});
  WithDraw& form = window.AddComponent<WithDraw>();
  // The balance to cash out from.
  GameObject& balance = Well(e, window, "BalanceRow", -150 - 55, {880, 110});
  Label(e, balance, "BalanceCaption", "Your balance", theme::kTypeLabel, {-200, -55}, {440, 60}, theme::kInkMuted)
      .alignment = TextAnchor::MiddleLeft;
  Text& balanceFigure = Label(e, balance, "BalanceFigure", "", theme::kTypeHeading, {200, -55}, {420, 70}, theme::kInk);
  balanceFigure.alignment = TextAnchor::MiddleRight;
  balanceFigure.bold = true;
  Engine* engine = &e;
  Follow(window, balanceFigure, [engine] {
    // Looked up on each call and not kept, so the label shows 0 coins while there is no wallet
    // data and the real figure once there is.
    PrivateData* data = PrivateData::Instance(*engine);
    return std::to_string(data ? data->Coin() : 0) + " coins";
  });

  InputField& amount =
      FieldAt(e, window, "WithdrawAmount", "Coins (at least 1999)", "Coins to cash out", -300, ContentType::IntegerNumber);
  amount.characterLimit = 9;
  KeepDigitsOnly(&amount);
  // The form is not handed this field, unlike the phone field below; the amount reaches it through
  // this callback.
  amount.onValueChanged.Add([&form](const std::string& text) { form.SetAount(text); });
  // Green while the balance covers the amount and it is enough to cash out, red else.
  CoinRedLight& light = amount.gameObject().AddComponent<CoinRedLight>();
  light.TEST = &amount;
  // The field's caption spells out 1999 as fixed text and does not follow this constant, so the
  // two have to be kept in step.
  light.minimum = WithDraw::kSmallest;
  light.Red = Color::RGB8(0xfb, 0xdc, 0xdc);
  light.Green = Color::RGB8(0xdc, 0xf3, 0xe1);

  // What the coins pay at the rate: the form's own labels, the payout large and the rate
  // after its caption.
  GameObject& payout = Well(e, window, "PayoutRow", -520 - 80, {880, 160});
  Label(e, payout, "PayoutCaption", "You get", theme::kTypeLabel, {-200, -50}, {440, 60}, theme::kInkMuted)
      .alignment = TextAnchor::MiddleLeft;
  form.CalculateAmount = &Label(e, payout, "CalculateAmount", "0 BDT.", theme::kTypeTitle, {200, -50}, {420, 80},
                                theme::kGoldDeep);
  form.CalculateAmount->alignment = TextAnchor::MiddleRight;
  form.CalculateAmount->bold = true;
  Text& rateLine = Label(e, payout, "RateCaption", "200 coins = 1 BDT. 1000 BDT pays", theme::kTypeCaption,
                         {-110, -120}, {620, 50}, theme::kInkMuted);
  rateLine.alignment = TextAnchor::MiddleLeft;
  Text& rateFigure = Label(e, payout, "WithDrawRate", "", theme::kTypeCaption, {310, -120}, {220, 50}, theme::kInkMuted);
  rateFigure.alignment = TextAnchor::MiddleRight;
  // The caption to the left names 1000 BDT in fixed text; change this value and that wording
  // together.
  rateFigure.gameObject().AddComponent<WithDrawRate>().Getoin = 1000;

  form.PhoneNumber =
      &FieldAt(e, window, "WithdrawPhone", "Pay to", "Receiving phone number", -700, ContentType::Standard);
  form.PhoneNumber->characterLimit = 20;
  ToggleGroup& services = window.AddComponent<ToggleGroup>();
  services.allowSwitchOff = true;
  form.BkashToggle = &RadioTile(e, window, "WithdrawBkash", "bKash", {-225, -950}, {430, 130}, kBkash, &services);
  form.NagadToggle = &RadioTile(e, window, "WithdrawNagad", "Nagad", {225, -950}, {430, 130}, kNagad, &services);
  GameObject& succ = Well(e, window, "Succ", -1060, {880, 100});
  form.Error = &Label(e, succ, "WithdrawError", "", theme::kTypeCaption, {0, -50}, {840, 90}, theme::kInk);
  form.Error->bold = true;
  // The error label is a child of this row, so its text can be seen only while the row is active.
  // The form gets both pointers.
  succ.SetActive(false);
  form.Succ = &succ;
  Button& send = ButtonWith(e, window, "SendWithdraw", "Withdraw", {0, -1180}, [&form] { form.SendRequest(); },
                            {560, 132});
  SetDefaultButton(window, send);
  form.Loading = &Busy(e, window, "WithdrawLoading", "Sending request...");
}

}  // namespace

// Does nothing unless both lap and the deposit window are set. The withdrawal window may be
// missing; when present it is switched off first, so the two are not left open together.
void OpenDepositWindow(AllCanvas& shell) {
  if (!shell.lap || !shell.Diposit) return;
  shell.lap->SetActive(true);
  if (shell.WithDraw) shell.WithDraw->SetActive(false);
  shell.Diposit->SetActive(true);
  shell.CloseMiddleWindow(false);
}

// The mirror of OpenDepositWindow: here the deposit window is the optional one.
void OpenWithdrawWindow(AllCanvas& shell) {
  if (!shell.lap || !shell.WithDraw) return;
  shell.lap->SetActive(true);
  if (shell.Diposit) shell.Diposit->SetActive(false);
  shell.WithDraw->SetActive(true);
  shell.CloseMiddleWindow(false);
}

// Either window may be null and is then skipped. Call it once per shell, since a second call would
// add another form component and another set of widgets to each window.
void BuildWalletWindows(Engine& engine, AllCanvas& shell) {
  // The forms' offsets are fixed for this height: the send buttons, centred at -1180 and 132 high,
  // end at -1246, inside the 1340.
  for (GameObject* window : {shell.Diposit, shell.WithDraw})
    if (window) RectTransform::Of(*window).sizeDelta = {960, 1340};
  if (shell.Diposit) BuildDepositForm(engine, *shell.Diposit);
  if (shell.WithDraw) BuildWithdrawForm(engine, *shell.WithDraw);
}

}  // namespace khela
