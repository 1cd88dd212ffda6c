/*
 * Runs the deposit form: it shows the numbers to pay to and files the payment details as a
 * request. Each enabling starts ShowPayTo, which asks the server afresh. RequestCoin checks the
 * fields, copies them into `user`, sets sending_ and starts SendRequest, which waits for the
 * database root, makes the call, turns the result into one line of text and raises Complete.
 */
#include "wallet/nagad.h"

#include <tuple>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/log/log.h"
#include "platform/services/game_services.h"
#include "platform/services/service_channel.h"
#include "platform/services/wire/requests.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "platform/ui/theme.h"
#include "platform/ui/toggle.h"
#include "wallet/database_ready.h"
#include "wallet/pop_up_host.h"

namespace khela {

namespace {
// A toggle that is not set counts as off, and below a field that is not set reads as empty text.
const char* TrueFalse(const Toggle* t) { return t && t->isOn() ? "True" : "False"; }
std::string TextOf(const InputField* f) { return f ? f->text() : std::string(); }
}  // namespace

void Nagad::OnCreate() {
  WhenDatabaseReady(*this, [this](DatabaseReference root) { InitializeDatabase(root); });
}

// A send stopped by closing the window never reaches its own clean-up, so the flag and the cover
// are reset here; otherwise the next opening could not send.
void Nagad::OnDisable() {
  sending_ = false;
  if (Loading) Loading->SetActive(false);
}

void Nagad::OnEnable() { StartRoutine(ShowPayTo()); }

void Nagad::InitializeDatabase(DatabaseReference root) { DBreference = root; }

// Read on every opening, so a window opened after the operator restarted with new
// numbers shows them.
Routine Nagad::ShowPayTo() {
  ServiceChannel* channel = engine().Get<GameServices>().channel;
  if (!channel) co_return;
  Task<nlohmann::json> read = channel->Call(wire::requests::kPayToOp, nlohmann::json::object());
  co_await Done(read);
  // A failed read leaves the labels and numbers as they were.
  if (!read.IsCompletedSuccessfully()) {
    Log::Warning("The numbers to pay to could not be read: " + read.error().message);
    co_return;
  }
  const nlohmann::json accounts = read.Result();
  for (auto [label, key, number] : {std::tuple{bkashPayTo, wire::requests::kPayToBkash, &bkashNumber},
                                     std::tuple{nagadPayTo, wire::requests::kPayToNagad, &nagadNumber}}) {
    auto it = accounts.find(key);
    // A key that is absent, not a string or empty counts as unset. The stored number is then
    // cleared too, so the copy buttons do not keep one from an earlier opening.
    bool set = it != accounts.end() && it->is_string() && !it->get<std::string>().empty();
    *number = set ? it->get<std::string>() : "";
    if (!label) continue;
    label->text = set ? "Send to " + it->get<std::string>() : kPayToUnset;
    label->color = set ? theme::kInk : theme::kInkMuted;
  }
}

void Nagad::RequestCoin() {
  const char* missing = nullptr;
  // The first empty field decides the message: with amount and phone number both empty, the amount
  // is asked for.
  if (TextOf(m_Amount).empty()) missing = "Please Enter Coin Amount";
  else if (TextOf(m_PhoneNumber).empty()) missing = "Enter your Phone Number";
  else if (TextOf(TID).empty()) missing = "Enter your  TID Number";
  if (missing) {
    if (customMatch) {
      customMatch->PopUp(missing);
      if (Text* shown = customMatch->PopUpText()) shown->color = theme::kDanger;
    }
    return;
  }
  // One submission at a time from this form; the server keeps one open request per
  // player whatever any device sends.
  if (sending_) return;
  if (Loading) Loading->SetActive(true);
  // The texts are copied at the press, so edits made while SendRequest waits for the root do not
  // change what is sent.
  user.ByBkash = TrueFalse(m_haveBkash);
  user.ByNagad = TrueFalse(m_HaveNagad);
  user.PhoneNumber = TextOf(m_PhoneNumber);
  user.Amount = TextOf(m_Amount);
  user.Transaction = TextOf(TID);
  // Set before the routine starts: SendRequest clears it at its end, and setting it afterwards
  // could undo that if the routine finished without a wait.
  sending_ = true;
  StartRoutine(SendRequest());
}

Routine Nagad::SendRequest() {
  namespace wr = wire::requests;
  nlohmann::json args = {{wr::kByBkash, user.ByBkash},
                         {wr::kByNagad, user.ByNagad},
                         {wr::kPhoneNumber, user.PhoneNumber},
                         {wr::kAmount, user.Amount},
                         {wr::kTransaction, user.Transaction}};
  while (!DBreference.valid()) co_await NextFrame();
  ServiceChannel* channel = engine().Get<GameServices>().channel;
  std::string outcome;
  if (!channel) {
    outcome = "The server cannot be reached";
  } else {
    Task<nlohmann::json> filed = channel->CallOnce(wr::kDepositRequestOp, std::move(args));
    co_await Done(filed);
    if (filed.IsCompletedSuccessfully()) {
      outcome = "Request sent. Your coins come once the payment is checked.";
    } else if (filed.error().code == 409) {
      // 409 is the answer while an earlier request is still open; the form's own sentence replaces
      // the server's.
      outcome = kOpen;
      Log::Debug(kOpen);
    } else if (filed.error().message == kUsedReference) {
      // This case is recognised by the message text, so kUsedReference must match the server's
      // wording exactly; any other wording falls to the branch below.
      outcome = kUsedReference;  // the player's words, in the chosen language
      Log::Info("Deposit request refused: the payment reference was used before");
    } else {
      outcome = filed.error().message;
      Log::Warning("Deposit request refused: " + outcome);
    }
  }
  if (SuccText) SuccText->text = outcome;
  // Cleared before Complete is raised, so a listener that checks sending() or submits again finds
  // the form free.
  sending_ = false;
  // Hidden whatever the outcome, so a refusal never leaves the form covered.
  if (Loading) Loading->SetActive(false);
  Complete.Raise();
}

}  // namespace khela
