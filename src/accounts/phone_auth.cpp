/*
 * Signs a player in by phone number and a texted code, then writes the player's record and opens
 * the main menu. ChackLgin checks the form and starts SendCode, which opens the code panel;
 * VerifyOtp leads through CheckCode, ChackUser and Login to Update_username. The name, number and
 * email are copied at the first step and reused to the end, and the number doubles as the record's
 * key. busy_ guards the form, while an active Loading panel guards the code panel's verify and
 * resend buttons.
 */
#include "accounts/phone_auth.h"

#include <nlohmann/json.hpp>

#include "accounts/player_records.h"
#include "accounts/text_animation.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/services/auth.h"
#include "platform/services/game_services.h"
#include "platform/services/wire/players.h"
#include "platform/storage/save_store.h"
#include "platform/ui/image_widget.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "platform/ui/theme.h"
#include "wallet/coin_value.h"

namespace khela {
namespace {

constexpr int kMainMenu = 1;
constexpr int32_t kNewPlayerCoins = 250;

void Show(GameObject* panel, bool visible) {
  if (panel && panel->activeSelf() != visible) panel->SetActive(visible);
}

}  // namespace

// Codes without a wording of their own fall through to the general text, which carries the
// service's message.
std::string CodeFailureMessage(const Error& e) {
  switch (e.code) {
    case 40: return "Invalid phone number";
    case 41: return "Wrong code. Check the text message and try again.";
    case 42: return "The code has expired. Press Resend for a new one.";
    case 44: return "The code is used up. Press Resend for a new one.";
    case AuthError::TooManyRequests: return "Too many attempts. Wait a while and try again.";
    default: return "Verification failed: " + e.message;
  }
}

// ChackLgin calls this again when no check succeeded, so a press on the form also serves as a
// retry of the connection.
void PhoneAuth::OnCreate() {
  Auth* auth = engine().Get<GameServices>().auth;
  if (!auth || !engine().Get<GameServices>().database) return;
  checking_ = true;
  Task<DependencyStatus> check = auth->CheckDependencies();
  Ref<PhoneAuth> self(this);
  check.OnComplete([self](const Task<DependencyStatus>& t) {
    if (!self) return;
    self->checking_ = false;
    if (!t.IsCompletedSuccessfully() || t.Result() != DependencyStatus::Available) return;
    Log::Debug("Phone sign-in services ready");
    self->DBreference = self->engine().Get<GameServices>().database->RootReference();
  });
}

void PhoneAuth::OnStart() {
  // The key is set at the end of Update_username, so a player who got that far once skips the
  // form.
  if (engine().Get<SaveStore>().HasKey(save_keys::kLoged)) engine().LoadScene(kMainMenu);
}

void PhoneAuth::OnUpdate() {
  if (!engine().platform().InternetReachable()) Show(NoNetWork, true);
}

// Returns the form to a usable state. A null label resets it without a message, which is how
// CancelOtp uses it.
void PhoneAuth::Fail(Text* label, const std::string& message) {
  busy_ = false;
  Show(Loading, false);
  if (label) label->text = message;
}

void PhoneAuth::ChackLgin() {
  if (busy_) return;
  // Stops at the first empty field and colours only that one: with the name filled in and the
  // other two blank, just the phone field turns red.
  for (InputField* field : {PlayerName, phoneNumber, Gamil}) {
    if (!field || field->text().empty()) {
      if (field) field->colors.normal = Red;
      return;
    }
  }
  if (!ready() && !checking_) {
    if (DT) DT->text = "No connection to the server. Try again.";
    OnCreate();
    return;
  }
  // The later steps work from these copies, so editing the fields while the code is on its way
  // does not change whose record is written.
  name_ = PlayerName->text();
  number_ = phoneNumber->text();
  email_ = Gamil->text();
  busy_ = true;
  Show(Loading, true);
  if (animation) animation->verify_otp();
  StartRoutine(ready() ? SendCode(number_) : SendWhenReady(number_));
}

Routine PhoneAuth::SendWhenReady(std::string number) {
  // The wait also ends when the check fails, hence the second look at ready() before a code is
  // requested.
  co_await Until([this] { return ready() || !checking_; });
  if (!ready()) {
    Fail(DT, "No connection to the server. Try again.");
    co_return;
  }
  co_await Run(SendCode(std::move(number)));
}

Routine PhoneAuth::SendCode(std::string number) {
  Task<std::string> send = engine().Get<GameServices>().auth->SendPhoneCode(number);
  co_await Done(send);
  if (send.IsFaulted()) {
    Log::Warning("Failed to send the code: " + send.error().message);
    Show(OtpPanel, false);
    Fail(DT, CodeFailureMessage(send.error()));
    co_return;
  }
  // A resend replaces the id, so the next check uses the latest one.
  verificationId_ = send.Result();
  // Hidden so that VerifyOtp and ResendOtp respond, as both refuse while Loading is active. busy_
  // stays true, which keeps the form behind the panel ignored.
  Show(Loading, false);
  Show(OtpPanel, true);
  if (OtpField) OtpField->SetText("");
  // Where the code went is news, not an error.
  SayOnCodePanel("Enter the code sent to " + number, false);
}

void PhoneAuth::SayOnCodePanel(const std::string& text, bool refusal) {
  if (!OtpMessage) return;
  OtpMessage->text = text;
  OtpMessage->color = refusal ? theme::kDanger : theme::kInk;
}

void PhoneAuth::VerifyOtp() {
  if (verificationId_.empty() || !OtpField || (Loading && Loading->activeSelf())) return;
  if (OtpField->text().empty()) {
    SayOnCodePanel("Enter the code from the text message", true);
    return;
  }
  Show(Loading, true);
  StartRoutine(CheckCode(OtpField->text()));
}

void PhoneAuth::ResendOtp() {
  if (number_.empty() || (Loading && Loading->activeSelf())) return;
  Show(Loading, true);
  StartRoutine(SendCode(number_));
}

void PhoneAuth::CancelOtp() {
  // With no id, VerifyOtp ignores presses until a new code has been sent.
  verificationId_.clear();
  Show(OtpPanel, false);
  Fail(nullptr, "");
}

Routine PhoneAuth::CheckCode(std::string code) {
  Task<UserInfo> verify = engine().Get<GameServices>().auth->SignInWithPhoneCode(verificationId_, code);
  co_await Done(verify);
  if (verify.IsFaulted()) {
    Log::Warning("Phone verification failed: " + verify.error().message);
    // A refused code keeps both the panel and the id, so the player can type again or ask for
    // another code.
    Show(Loading, false);
    SayOnCodePanel(CodeFailureMessage(verify.error()), true);
    co_return;
  }
  verificationId_.clear();
  Show(OtpPanel, false);
  StartRoutine(ChackUser(number_));
}

// Decides which balance goes into the record: no record gives the 250 starting coins, a readable
// balance is carried over, and an unreadable one stops the sign-in.
Routine PhoneAuth::ChackUser(std::string PlayerID) {
  Task<DataSnapshot> read = DBreference.Child(wire::players::kUsers).Child(PlayerID).GetValue();
  co_await Done(read);
  if (read.IsFaulted()) {
    Log::Warning(read.error().message);
    Fail(nullptr, "");
    co_return;
  }
  if (!read.Result().Exists()) {
    Log::Debug("There are no USer");
    Login(kNewPlayerCoins);
    co_return;
  }
  auto coin = ParseCoinValue(read.Result().Child(wire::players::kCoinData).Value());
  if (!coin) {
    // A node without a readable balance: writing one here would invent coins.
    Log::Warning("The player's record has no readable CoinData");
    Fail(DT, "Your balance could not be read");
    co_return;
  }
  Login(*coin);
}

// Saves the identity locally before the server write has succeeded. That alone does not count as
// signed in, since OnStart looks only at kLoged.
void PhoneAuth::Login(int32_t Amount) {
  SaveStore& save = engine().Get<SaveStore>();
  save.SetString(save_keys::kGmail, email_);
  save.SetString(save_keys::kPlayerName, name_);
  save.SetString(save_keys::kPhoneNumber, number_);
  save.SetString(save_keys::kPlayerId, number_);
  std::string json = DataHoldr{name_, Amount, email_}.ToJson();
  Log::Debug("Writing the player's record");
  StartRoutine(Update_username(json, number_));
}

Routine PhoneAuth::Update_username(std::string data, std::string PlayerID) {
  // parse throws on malformed text; the input here is the output of DataHoldr's ToJson.
  nlohmann::json members = nlohmann::json::parse(data);
  Task<Unit> write = DBreference.Child(wire::players::kUsers).Child(PlayerID).UpdateChildren(members);
  co_await Done(write);
  if (write.IsFaulted()) {
    Log::Warning(write.error().message);
    Fail(DT, write.error().message);
    co_return;
  }
  // Set only after the write succeeded; otherwise a failed write would make the next start skip
  // the form with no record stored.
  engine().Get<SaveStore>().SetInt(save_keys::kLoged, 1);
  Log::Debug("Loged");
  engine().LoadScene(kMainMenu);
}

void PhoneAuth::Restart() { engine().LoadScene(0); }

void PhoneAuth::Quit() { engine().Quit(0); }

}  // namespace khela
