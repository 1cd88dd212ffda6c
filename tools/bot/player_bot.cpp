#include "player_bot.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "accounts/auth_manager.h"
#include "accounts/connect_services.h"
#include "accounts/phone_auth.h"
#include "board/token.h"
#include "match/dice.h"
#include "online/spin_wheel.h"
#include "platform/client/rooms/room_client.h"
#include "platform/client/service_connection.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/log/log.h"
#include "scenes/scenes.h"
#include "sms_code.h"
#include "wallet/private_data.h"
#include "wallet/with_draw.h"

namespace khela::bot {

namespace {

constexpr int kSignInScene = 0;
constexpr int kMenuScene = 1;
constexpr int kMatchScene = 2;
// How long a step may take before the bot calls it an error a player would have seen.
constexpr double kScreenSeconds = 30;
constexpr double kTurnSeconds = 180;
constexpr double kPressSeconds = 10;
// An ad runs at most 600 s (the server's limit) and closes itself when it has paid.
constexpr double kAdSeconds = 660;
// Waiting in a lobby for a partner has no end of its own (the server puts none on it).
constexpr double kLobbySeconds = 1e9;

// Runs a function once, between two frames.
class DoAction final : public Action {
 public:
  explicit DoAction(std::function<void()> fn) : fn_(std::move(fn)) {}
  std::optional<DriveResult> Before(Driver&) override {
    fn_();
    return DriveResult::Ok();
  }
  std::optional<DriveResult> After(Driver&) override { return DriveResult::Ok(); }

 private:
  std::function<void()> fn_;
};

// A press that waits until its target would take it: a button covered for a few
// seconds (an interstitial ad, a closing window) or not yet enabled is pressed once it
// can be, as a player does. Fails with the reason the press would not reach it after
// `frames` frames. Once the target took the press, the click's own outcome stands
// (never a second press).
class PatientClick final : public Action {
 public:
  PatientClick(std::string target, int frames) : target_(std::move(target)), frames_(frames) {}
  std::optional<DriveResult> Before(Driver& d) override {
    if (!press_) {
      DriveResult aim = d.Aim(target_);
      if (!aim.ok) return frame_ >= frames_ ? std::optional<DriveResult>(aim) : std::nullopt;
      press_ = Driver::MakeClick(target_);
    }
    return Retry(press_->Before(d));
  }
  std::optional<DriveResult> After(Driver& d) override {
    ++frame_;
    if (!press_) return std::nullopt;
    return Retry(press_->After(d));
  }

 private:
  // A press something covered in the very frame it went down (an ad opening) reached
  // nothing, so nothing was clicked: it goes again.
  std::optional<DriveResult> Retry(std::optional<DriveResult> r) {
    if (!r || r->ok || frame_ >= frames_ || r->message.find("did not reach") == std::string::npos) return r;
    press_.reset();
    return std::nullopt;
  }

  std::string target_;
  int frames_;
  int frame_ = 0;
  std::unique_ptr<Action> press_;
};

bool StartsWith(const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; }

// What the forms say (the app's own words).
constexpr const char* kRegisterFailed = "Register Failed!";
constexpr const char* kReferralPaid = "You and your friend got 15 coins";
constexpr const char* kReferralClaimed = "You have already claimed this code";
constexpr const char* kDepositSent = "Request sent. Your coins come once the payment is checked.";
constexpr const char* kDepositOpen = "Can't send another request before finish one";
constexpr const char* kWithdrawalSent = "Request sent. The money comes once it is paid.";
constexpr const char* kWithdrawalOpen = "Can't send another withdraw request before finish one";
// A player whose sign-up was refused tries again a few times, a few seconds apart.
constexpr int kSignUpTries = 6;
// Seconds a bot waits for another bot's code to claim before it leaves the referral.
constexpr int kReferralWaits = 60;

}  // namespace

PlayerBot::PlayerBot(const BotSetup& setup)
    : setup_(setup), options_(*setup.options), random_(setup.seed) {
  std::filesystem::create_directories(setup_.dataDir);
  // The name and address are the bot's own; the address carries the start time so a new
  // account of a later run never collides with an older one.
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  name_ = "Bot" + std::to_string(setup_.index + 1);
  email_ = "bot" + std::to_string(setup_.index + 1) + "." + std::to_string(options_.seed) + "." + std::to_string(now) +
           "@bots.example.com";
  static constexpr char kAlphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::uniform_int_distribution<size_t> pick(0, sizeof kAlphabet - 2);
  for (int i = 0; i < 20; ++i) password_ += kAlphabet[pick(random_)];
  // Thirteen digits, the bot's number in the last five, so no two bots of a run share one.
  char phone[24];
  std::snprintf(phone, sizeof phone, "017%05d%05d", std::uniform_int_distribution<int>(0, 99999)(random_),
                (setup_.index + 1) % 100000);
  phone_ = phone;
  byPhone_ = !options_.smsOutbox.empty() && std::uniform_int_distribution<int>(0, 99)(random_) < options_.phoneShare;

  EngineOptions engineOptions;
  engineOptions.seed = setup_.seed;
  engineOptions.fixedDeltaTime = 0.02;
  engineOptions.dataDir = setup_.dataDir;
  engine_ = std::make_unique<Engine>(engineOptions);
  RegisterScenes(*engine_);
  connection_ = ConnectGameServices(*engine_, setup_.server);
  ServiceConnection* connection = connection_.get();
  rooms_ = std::make_unique<RoomClient>(*engine_, *connection_, [connection] { return connection->CheckDependencies(); });
  driver_ = std::make_unique<Driver>(*engine_, kFrameSeconds);
  engine_->LoadSceneNow(kSignInScene);
}

// The room client first (it leaves the engine's registry), as the app's main() ends.
PlayerBot::~PlayerBot() {
  step_.reset();
  queue_.clear();
  rooms_.reset();
  driver_.reset();
  engine_.reset();
  connection_.reset();
}

bool PlayerBot::Connected() const {
  const ClientState s = rooms_->state();
  return s != ClientState::Disconnected && s != ClientState::Connecting && s != ClientState::EnteringLobby;
}

void PlayerBot::Frame() {
  if (!step_) {
    if (queue_.empty()) Decide();
    if (!queue_.empty()) {
      step_ = std::move(queue_.front());
      queue_.pop_front();
    }
  }
  auto finish = [this](const std::optional<DriveResult>& r) {
    if (!r) return;
    step_.reset();
    if (r->ok) return;
    // A duel button pressed as its turn ran out (the server spun it): the player sees the
    // turn pass, no error, and the duel goes on.
    if (phase_ == Phase::Duel && r->message.find("took no click") != std::string::npos) {
      ++stats_.lostPresses;
      return;
    }
    Fail(r->message);
  };
  if (step_) finish(step_->Before(*driver_));
  engine_->Tick(kFrameSeconds);
  if (step_) finish(step_->After(*driver_));
}

void PlayerBot::WaitFor(std::function<bool(const Driver&)> done, double timeout, std::string what) {
  Queue(Driver::MakeWaitUntil(
      [done = std::move(done), what = std::move(what)](const Driver& d) {
        return done(d) ? DriveResult::Ok() : DriveResult::Fail("waiting for " + what);
      },
      timeout));
}

// A menu entry is pressed once it can be: an interstitial ad or a closing window may
// cover the menu for a few seconds, as it does for a player.
// A button is pressed once it takes the press (shown, enabled, not covered), within a
// few seconds, as a player waits for it.
void PlayerBot::Click(std::string target) {
  Queue(std::make_unique<PatientClick>(std::move(target), static_cast<int>(kPressSeconds / kFrameSeconds)));
}

void PlayerBot::MenuClick(std::string target) {
  Queue(std::make_unique<PatientClick>(std::move(target), static_cast<int>(kScreenSeconds / kFrameSeconds)));
}

void PlayerBot::Do(std::function<void()> fn) { Queue(std::make_unique<DoAction>(std::move(fn))); }

// An error the player would have seen (a screen that did not come, a button that did
// not answer): counted, logged, and the bot goes back to the menu as a player would.
void PlayerBot::Fail(const std::string& why) {
  ++stats_.errors;
  stats_.lastError = why;
  Log::Warning(name_ + ": " + why + " (" + Situation() + ")");
  queue_.clear();
  phase_ = Phase::Back;
}

// What the bot's screen and link were at an error, for the operator reading the log.
std::string PlayerBot::Situation() const {
  std::string out = "scene " + std::to_string(engine_->activeScene().index) + ", link " + ToString(rooms_->state());
  if (rooms_->InRoom()) out += ", actor " + std::to_string(rooms_->LocalActorNumber()) + " of " +
                               std::to_string(rooms_->PlayerCount());
  if (const std::string ad = driver_->ReadText("RewardedLog").value_or(""); !ad.empty() && phase_ != Phase::Duel &&
                                                                              phase_ != Phase::Board)
    out += ", ads \"" + ad + "\"";
  if (const std::string wheel = driver_->ReadText("WheelStatus").value_or(""); !wheel.empty() && Shown("Spin"))
    out += ", wheel \"" + wheel + "\"";
  if (phase_ == Phase::Duel)
    if (khela::SpinWheel* wheel = engine_->FindComponent<khela::SpinWheel>())
      out += ", duel: spins " + std::to_string(wheel->TurnCount) + (wheel->MyTurn ? ", own turn" : "") +
             (wheel->spinning ? ", wheel turning" : "") + (wheel->EndMatch ? ", result came" : ", no result yet") +
             (wheel->resultShown() ? ", result shown" : "") + ", status \"" +
             driver_->ReadText("DuelStatus").value_or("") + "\"";
  return out;
}

int PlayerBot::Coin() const {
  PrivateData* data = PrivateData::Instance(*engine_);
  return data ? data->Coin() : -1;
}
bool PlayerBot::Shown(const char* target) const { return driver_->CheckActive(target, true).ok; }
bool PlayerBot::Pressable(const char* target) const { return driver_->Aim(target).ok; }

Activity PlayerBot::Draw() {
  const ActivityMix& mix = options_.mix;
  if (!options_.plan.empty()) return options_.plan[std::min(planned_++, options_.plan.size() - 1)];
  if (options_.fixedActivity) {
    // The index-th of the activities that have a weight, round and round.
    std::vector<Activity> weighted;
    if (mix.duel > 0) weighted.push_back(Activity::Duel);
    if (mix.board > 0) weighted.push_back(Activity::Board);
    if (mix.ads > 0) weighted.push_back(Activity::Ads);
    if (mix.referral > 0) weighted.push_back(Activity::Referral);
    if (mix.requests > 0) weighted.push_back(Activity::Requests);
    return weighted[static_cast<size_t>(setup_.index) % weighted.size()];
  }
  std::uniform_int_distribution<int> roll(0, mix.Total() - 1);
  const int r = roll(random_);
  if (r < mix.duel) return Activity::Duel;
  if (r < mix.duel + mix.board) return Activity::Board;
  if (r < mix.duel + mix.board + mix.ads) return Activity::Ads;
  if (r < mix.duel + mix.board + mix.ads + mix.referral) return Activity::Referral;
  return Activity::Requests;
}

void PlayerBot::Decide() {
  const int scene = engine_->activeScene().index;
  switch (phase_) {
    case Phase::Start:
      // A sign-in kept in the bot's folder goes straight on to the menu; otherwise the
      // sign-in screen waits for the form.
      if (connection_->CurrentUser())
        WaitFor([](const Driver& d) { return d.CheckScene(kMenuScene).ok; }, kScreenSeconds, "the menu of a kept sign-in");
      else
        WaitFor([](const Driver& d) { return d.Aim("LoginButton").ok || d.Aim("RegisterButton").ok; }, kScreenSeconds,
                "the sign-in screen");
      phase_ = Phase::SignIn;
      return;
    case Phase::SignIn:
      if (scene == kMenuScene) {
        phase_ = Phase::Menu;
        return Decide();
      }
      if (accountKept_ && !byPhone_) return SignIn();
      return SignUp();
    case Phase::Menu:
    case Phase::Earn:
      if (scene != kMenuScene || Coin() < 0 || !Pressable("PublicMatch")) {
        WaitFor([this](const Driver& d) { return d.CheckScene(kMenuScene).ok && Coin() >= 0 && d.Aim("PublicMatch").ok; },
                kScreenSeconds, "the main menu");
        return;
      }
      ShowOwnCode();
      if (phase_ == Phase::Menu && !options_.plan.empty() && planned_ >= options_.plan.size()) return;  // played
      return Choose();
    case Phase::Duel:
      return DuelTurn();
    case Phase::Board:
      return BoardTurn();
    case Phase::Back:
      // After an error: out of any room and back to the menu, as a player restarting
      // the match screen would.
      spinsWanted_ = spinsTaken_ = 0;
      if (scene == kSignInScene) {
        phase_ = Phase::Start;
        accountKept_ = false;
        return;
      }
      // The menu afresh, whatever window was left open on it: the wallet windows stay
      // over every scene, so they are closed as a player does, by Escape.
      if (Shown("lap")) {
        Queue(Driver::MakeKey(Key::Escape));
        Queue(Driver::MakeWait(0.2));
        return;
      }
      if (rooms_->InRoom()) rooms_->LeaveRoom(false);
      engine_->LoadScene(kMenuScene);
      phase_ = Phase::Menu;
      return;
  }
}

void PlayerBot::SignUp() {
  if (byPhone_) return PhoneSignUp();
  // The form may still be open from a refused try.
  if (!Pressable("RegisterButton")) Click("ShowRegister");
  Do([this] {
    driver_->Type("usernameRegisterField", name_);
    driver_->Type("emailRegisterField", email_);
    driver_->Type("passwordRegisterField", password_);
    driver_->Type("passwordRegisterVerifyField", password_);
    driver_->Type("RegisterPhone", phone_);
  });
  EmailSignUp(kSignUpTries);
}

// Presses Register and reads the answer once the form is no longer busy: the picture
// step, or the form's warning. "Register Failed!" is all a player sees when the server
// sheds sign-ups (its password hashing full: "the server is busy: try again in a
// moment"), so the bot does what the player does: waits a few seconds and presses again.
void PlayerBot::EmailSignUp(int triesLeft) {
  Click("RegisterButton");
  WaitFor([this](const Driver& d) {
    AuthManager* auth = engine_->FindComponent<AuthManager>();
    return d.Aim("SkipPicture").ok || (auth && !auth->Waitng && !d.ReadText("warningRegisterText").value_or("").empty());
  }, kScreenSeconds, "the answer to the sign-up");
  Do([this, triesLeft] {
    if (!Pressable("SkipPicture")) {
      const std::string said = driver_->ReadText("warningRegisterText").value_or("");
      if (said != kRegisterFailed || triesLeft <= 1) return Fail("the sign-up form said \"" + said + "\"");
      ++stats_.signUpRetries;
      Queue(Driver::MakeWait(std::uniform_real_distribution<double>(2, 6)(random_)));
      return EmailSignUp(triesLeft - 1);
    }
    Click("SkipPicture");
    WaitFor([](const Driver& d) { return d.CheckScene(kMenuScene).ok; }, kScreenSeconds, "the menu after sign-up");
    Do([this] { accountKept_ = true; });
  });
}

// The phone form: name, number and address, then the code the server texted, read from
// its outbox. The same steps sign a phone player in again later.
void PlayerBot::PhoneSignUp() {
  if (!Pressable("ChackLgin")) Click("ShowPhone");
  Do([this] {
    driver_->Type("PlayerName", name_);
    driver_->Type("phoneNumber", phone_);
    driver_->Type("Gamil", email_);
  });
  Click("ChackLgin");
  auto busy = [this] {
    PhoneAuth* phone = engine_->FindComponent<PhoneAuth>();
    return !phone || (phone->Loading && phone->Loading->activeSelf());
  };
  WaitFor([busy](const Driver& d) {
    return d.Aim("VerifyOtp").ok || (!busy() && !d.ReadText("DT").value_or("").empty());
  }, kScreenSeconds, "the code panel");
  Do([this, busy] {
    if (!Pressable("VerifyOtp"))
      return Fail("the phone form said \"" + driver_->ReadText("DT").value_or("") + "\"");
    const std::optional<std::string> code = SmsCode(options_.smsOutbox, phone_);
    if (!code) return Fail("no code for the bot's number in the text messages");
    driver_->Type("OtpField", *code);
    Click("VerifyOtp");
    WaitFor([busy](const Driver& d) {
      const std::string said = d.ReadText("OtpMessage").value_or("");
      return d.CheckScene(kMenuScene).ok || (!busy() && !said.empty() && !StartsWith(said, "Enter the code sent"));
    }, kScreenSeconds, "the menu after the code");
    Do([this] {
      if (!driver_->CheckScene(kMenuScene).ok)
        return Fail("the code panel said \"" + driver_->ReadText("OtpMessage").value_or("") + "\"");
      ++stats_.phoneSignUps;
      accountKept_ = true;
    });
  });
}

// The bot signed up in this run and its kept sign-in was lost (signed out): the same
// account again.
void PlayerBot::SignIn() {
  Do([this] {
    driver_->Type("emailLoginField", email_);
    driver_->Type("passwordLoginField", password_);
    driver_->Type("passwordLoginVerifyField", password_);
  });
  Click("LoginButton");
  WaitFor([](const Driver& d) { return d.CheckScene(kMenuScene).ok; }, kScreenSeconds, "the menu after sign-in");
}

void PlayerBot::Choose() {
  // A bot that went to earn its stake comes back to the same activity.
  if (phase_ != Phase::Earn || activity_ == Activity::Ads) activity_ = Draw();
  const int need = activity_ == Activity::Duel ? options_.duelMinimum : activity_ == Activity::Board ? options_.stake : 0;
  if (activity_ == Activity::Referral) {
    phase_ = Phase::Menu;
    return ClaimReferral(kReferralWaits);
  }
  if (activity_ == Activity::Requests) {
    phase_ = Phase::Menu;
    return FileRequest();
  }
  if (activity_ == Activity::Ads) {
    phase_ = Phase::Menu;
    if (!wheelEmpty_) return SpinWheel();
    if (!adsEmpty_) return WatchAd();
    return Queue(Driver::MakeWait(5));
  }
  if (Coin() < need) return Earn(need);
  phase_ = activity_ == Activity::Duel ? Phase::Duel : Phase::Board;
  if (activity_ == Activity::Duel) return StartDuel();
  return StartBoard();
}

// The id the menu shows is the code friends type: the bot passes it on once.
void PlayerBot::ShowOwnCode() {
  if (codeShown_ || !setup_.friends) return;
  const std::string id = driver_->ReadText("PlayerIdText").value_or("");
  if (id.empty()) return;
  setup_.friends->Publish(setup_.index, id);
  codeShown_ = true;
}

// Types another bot's code into the referral box and claims it. With no code to claim
// yet (the others still signing up) the bot waits a little; with none at all it goes
// on, as a player without a friend's code does.
void PlayerBot::ClaimReferral(int waitsLeft) {
  Do([this, waitsLeft] {
    if (!setup_.friends || !setup_.friends->HasFor(setup_.index)) {
      if (waitsLeft > 0 && setup_.friends) {
        Queue(Driver::MakeWait(1));
        ClaimReferral(waitsLeft - 1);
      }
      return;
    }
    const std::string code = *setup_.friends->Take(setup_.index, random_);
    const int before = Coin();
    const std::string earlier = driver_->ReadText("ReferralMessage").value_or("");
    driver_->Type("ReferralCode", code);
    Click("GetCoin");
    // Paid: the balance shows the 15 coins. Refused: the box says why.
    WaitFor([this, before, earlier](const Driver& d) {
      const std::string said = d.ReadText("ReferralMessage").value_or("");
      return Coin() >= before + 15 || (!said.empty() && said != earlier && said != kReferralPaid);
    }, kScreenSeconds, "the referral's answer");
    Do([this, before] {
      const std::string said = driver_->ReadText("ReferralMessage").value_or("");
      if (Coin() >= before + 15) ++stats_.referrals;
      // A pair claimed in an earlier run of kept accounts: the player is told so.
      else if (said != kReferralClaimed) Fail("the referral box said \"" + said + "\"");
    });
  });
}

// A deposit request, or a withdrawal when the balance covers the smallest one (drawn
// between the two when both are possible); one open request of each kind at a time,
// as the server keeps them. Nothing is filed when both are open.
void PlayerBot::FileRequest() {
  const bool canWithdraw = !withdrawalOpen_ && Coin() >= WithDraw::kSmallest;
  if (canWithdraw && (depositOpen_ || std::uniform_int_distribution<int>(0, 1)(random_) == 1)) return Withdraw();
  if (!depositOpen_) return Deposit();
  Queue(Driver::MakeWait(1));
}

void PlayerBot::Deposit() {
  std::uniform_int_distribution<int> coins(1, 50);
  const std::string amount = std::to_string(coins(random_) * 100);
  // The payment's transaction id: the bot's own, never one used before.
  std::string tid = "BT";
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::uniform_int_distribution<int> hex(0, 15);
  for (int i = 0; i < 14; ++i) tid += kHex[hex(random_)];
  const bool bkash = std::uniform_int_distribution<int>(0, 1)(random_) == 1;
  MenuClick("Deposit");
  WaitFor([](const Driver& d) { return d.Aim("SendDeposit").ok; }, kScreenSeconds, "the deposit window");
  Do([this, amount, tid, bkash] {
    Queue(Driver::MakeToggle(bkash ? "DepositBkash" : "DepositNagad", true));
    driver_->Type("DepositAmount", amount);
    driver_->Type("DepositPhone", phone_);
    driver_->Type("DepositTID", tid);
    const std::string earlier = driver_->ReadText("SuccText").value_or("");
    Click("SendDeposit");
    WaitFor([earlier](const Driver& d) {
      const std::string said = d.ReadText("SuccText").value_or("");
      return !d.CheckActive("DepositLoading", true).ok && !said.empty() && said != earlier;
    }, kScreenSeconds, "the deposit request's answer");
    Do([this] {
      const std::string said = driver_->ReadText("SuccText").value_or("");
      if (said == kDepositSent) ++stats_.deposits;
      // Kept accounts of an earlier run may have one open: the form says so.
      if (said == kDepositSent || said == kDepositOpen) depositOpen_ = true;
      else return Fail("the deposit window said \"" + said + "\"");
      CloseWallet(3);
    });
  });
}

void PlayerBot::Withdraw() {
  const int coin = Coin();
  const int amount = std::uniform_int_distribution<int>(WithDraw::kSmallest, std::min(coin, 3 * WithDraw::kSmallest))(random_);
  const bool bkash = std::uniform_int_distribution<int>(0, 1)(random_) == 1;
  MenuClick("CashOut");
  WaitFor([](const Driver& d) { return d.Aim("SendWithdraw").ok; }, kScreenSeconds, "the withdrawal window");
  Do([this, amount, bkash] {
    Queue(Driver::MakeToggle(bkash ? "WithdrawBkash" : "WithdrawNagad", true));
    Queue(Driver::MakeToggle(bkash ? "WithdrawNagad" : "WithdrawBkash", false));
    driver_->Type("WithdrawAmount", std::to_string(amount));
    driver_->Type("WithdrawPhone", phone_);
    const int before = Coin();
    Click("SendWithdraw");
    WaitFor([this, before, amount](const Driver& d) {
      const std::string said = d.ReadText("WithdrawError").value_or("");
      return !d.CheckActive("WithdrawLoading", true).ok &&
             (Coin() == before - amount || (!said.empty() && said != kWithdrawalSent));
    }, kScreenSeconds, "the withdrawal request's answer");
    Do([this, before, amount] {
      const std::string said = driver_->ReadText("WithdrawError").value_or("");
      if (Coin() == before - amount) ++stats_.withdrawals;
      if (Coin() == before - amount || said == kWithdrawalOpen) withdrawalOpen_ = true;
      else return Fail("the withdrawal window said \"" + said + "\"");
      CloseWallet(3);
    });
  });
}

// Back to the menu from the wallet windows as a player goes: the back key closes one
// level (the withdrawal window leads back to the deposit window, that one to the menu).
void PlayerBot::CloseWallet(int presses) {
  Queue(Driver::MakeKey(Key::Escape));
  Queue(Driver::MakeWait(0.2));
  Do([this, presses] {
    if (!Shown("lap")) return;
    if (presses <= 1) return Fail("the wallet windows did not close");
    CloseWallet(presses - 1);
  });
}

void PlayerBot::Earn(int) {
  phase_ = Phase::Earn;
  if (!wheelEmpty_) return SpinWheel();
  if (!adsEmpty_) return WatchAd();
  // Nothing left to earn today: the bot stays on the menu as a player out of coins would.
  Queue(Driver::MakeWait(5));
}

void PlayerBot::SpinWheel() {
  MenuClick("RewardWheel");
  WaitFor([](const Driver& d) { return !d.ReadText("WheelStatus").value_or("").empty(); }, 10, "the wheel's spins");
  Do([this] {
    // The status may be older than a spin an ad just earned: the bot tries the button
    // as a player does, and the server's answer says whether a spin was left.
    if (!Pressable("Spin")) {
      wheelEmpty_ = true;
      Click("CloseRewardWheel");
      return;
    }
    const int before = Coin();
    Click("Spin");
    // The button is off from the press until the server refused the spin (no spin left)
    // or the wheel has turned to its prize; the prize is on the balance before that.
    WaitFor([this, before](const Driver& d) { return Coin() > before || d.Aim("Spin").ok; }, kScreenSeconds,
            "the wheel's answer");
    Do([this, before] {
      if (Coin() > before) {
        ++stats_.wheelSpins;
        // The wheel turns to its prize before the panel closes (the button is back then).
        WaitFor([](const Driver& d) { return d.Aim("Spin").ok; }, 20, "the wheel to stop");
      } else {
        wheelEmpty_ = true;
      }
      Click("CloseRewardWheel");
    });
  });
}

void PlayerBot::WatchAd() {
  // The button takes a press once an ad has loaded.
  MenuClick("RewardedAd");
  WaitFor([](const Driver& d) {
    const std::string log = d.ReadText("RewardedLog").value_or("");
    return d.CheckActive("HouseAd", true).ok || log.find("No more rewarded ads") != std::string::npos ||
           StartsWith(log, "Error showing");
  }, kScreenSeconds, "the rewarded ad");
  Do([this] {
    if (!Shown("HouseAd")) {
      const std::string log = driver_->ReadText("RewardedLog").value_or("");
      if (StartsWith(log, "Error showing")) return Fail("the rewarded ad did not show: " + log);
      adsEmpty_ = true;
      return;
    }
    WaitFor([](const Driver& d) { return d.CheckActive("HouseAd", false).ok; }, kAdSeconds, "the ad's end");
    Do([this] {
      ++stats_.ads;
      wheelEmpty_ = false;  // a watched ad gives a wheel spin
    });
    Queue(Driver::MakeWait(1));
  });
}

void PlayerBot::StartDuel() {
  std::uniform_int_distribution<int> spins(1, options_.maxSpins);
  spinsWanted_ = spins(random_);
  spinsTaken_ = 0;
  MenuClick("PublicMatch");
  WaitFor([](const Driver& d) { return d.CheckScene(kMatchScene).ok; }, kScreenSeconds, "the duel screen");
}

// One decision of the duel from what the screen shows: the result, an answer to the
// other's stop, a spin or the stop in turn, or a wait for the next of these.
void PlayerBot::DuelTurn() {
  if (Shown("WinCanvers")) {
    ++stats_.duels;
    phase_ = Phase::Menu;
    WaitFor([](const Driver& d) { return d.CheckScene(kMenuScene).ok; }, kScreenSeconds, "the menu after the duel");
    return;
  }
  // The server said the duel is decided: its result comes once the last wheel stops. The
  // spin button shows again meanwhile, but pressing it only brings the same answer.
  if (driver_->ReadText("DuelStatus").value_or("").find("The match has ended") != std::string::npos) {
    WaitFor([](const Driver& d) { return d.CheckActive("WinCanvers", true).ok || !d.CheckScene(kMatchScene).ok; },
            kTurnSeconds, "the duel's result");
    return;
  }
  if (Pressable("DontPlay")) {
    Click("DontPlay");  // the answering last spin
    ++stats_.spins;
    WaitFor([](const Driver& d) { return !d.Aim("DontPlay").ok; }, 5, "the stop to be answered");
    return;
  }
  if (spinsTaken_ >= spinsWanted_ && Pressable("Exit") && Pressable("SpinButton")) {
    Click("Exit");  // the stop is the bot's own last spin
    ++stats_.spins;
    WaitFor([](const Driver& d) { return !d.Aim("Exit").ok || d.CheckActive("WinCanvers", true).ok; }, 5,
            "the stop to be taken");
    return;
  }
  if (Pressable("SpinButton")) {
    Click("SpinButton");
    ++spinsTaken_;
    ++stats_.spins;
    WaitFor([](const Driver& d) { return !d.Aim("SpinButton").ok; }, 5, "the spin to be taken");
    return;
  }
  // Until paired the duel waits in the lobby; once paired, the other's turn is bounded
  // by the server's idle limit.
  const bool paired = Shown("Duel");
  WaitFor([paired](const Driver& d) {
    return d.CheckActive("WinCanvers", true).ok || d.Aim("DontPlay").ok || d.Aim("SpinButton").ok ||
           (!paired && d.CheckActive("Duel", true).ok) || !d.CheckScene(kMatchScene).ok;
  }, paired ? kTurnSeconds : kLobbySeconds, paired ? "the duel's next turn" : "a duel partner");
}

void PlayerBot::StartBoard() {
  const std::string stake = "Stake" + std::to_string(options_.stake);
  MenuClick("OnlineBoard");
  WaitFor([stake](const Driver& d) { return d.Aim(stake).ok; }, 10, "the board's stakes");
  Click(stake);
  Click("Players2");
  Click("OnlineBoardPlay");
  WaitFor([](const Driver& d) { return d.CheckScene(kMatchScene).ok; }, kScreenSeconds, "the board screen");
}

namespace {
// The die this device throws in a two-player match: the first seat plays blue, the
// second green.
const char* OwnDie(int actor) { return actor == 2 ? "DiceGreen" : "DiceBlue"; }
// This device's tokens that may move now (the throw is made and they are offered).
std::vector<std::string> MovableTokens(const Driver& d, int actor) {
  const std::string colour = actor == 2 ? "Green" : "Blue";
  std::vector<std::string> movable;
  for (int i = 0; i < 4; ++i) {
    const std::string name = colour + "Token" + std::to_string(i);
    GameObject* o = d.Find(name);
    Token* token = o && o->activeInHierarchy() ? o->GetComponent<Token>() : nullptr;
    if (token && token->SelectionMode() && !token->IsAnimating()) movable.push_back(name);
  }
  return movable;
}
bool DieReady(const Driver& d, const char* die) {
  GameObject* o = d.Find(die);
  if (!o || !o->activeInHierarchy()) return false;
  Dice* dice = o->GetComponent<Dice>();
  return dice && dice->EnableUserInteraction() && !dice->Rolling() && !dice->AwaitingFace();
}
}  // namespace

void PlayerBot::BoardTurn() {
  if (Shown("WinCanvas")) {
    ++stats_.boards;
    phase_ = Phase::Menu;
    Click("NextButton");
    WaitFor([](const Driver& d) { return d.CheckScene(kMenuScene).ok; }, kScreenSeconds, "the menu after the board");
    return;
  }
  if (Shown("WatingWindow")) {
    WaitFor([](const Driver& d) {
      return !d.CheckActive("WatingWindow", true).ok || d.CheckActive("WinCanvas", true).ok;
    }, kLobbySeconds, "board partners");
    return;
  }
  const int actor = rooms_->LocalActorNumber();
  const char* die = OwnDie(actor);
  // A throw that offers moves: the bot picks one, as a player's thumb would, rather than
  // leave the server to play the turn once it has waited.
  if (const std::vector<std::string> movable = MovableTokens(*driver_, actor); !movable.empty()) {
    const std::string pick = movable[std::uniform_int_distribution<size_t>(0, movable.size() - 1)(random_)];
    Queue(Driver::MakeWait(0.3));
    Queue(Driver::MakeTap(pick));
    WaitFor([actor](const Driver& d) { return MovableTokens(d, actor).empty() || d.CheckActive("WinCanvas", true).ok; },
            5, "the move to be made");
    return;
  }
  if (DieReady(*driver_, die)) {
    // A moment to see the die, as a player's thumb takes.
    Queue(Driver::MakeWait(0.3));
    Queue(Driver::MakeTap(std::string(die)));
    WaitFor([die](const Driver& d) { return !DieReady(d, die) || d.CheckActive("WinCanvas", true).ok; }, 5,
            "the die to roll");
    return;
  }
  WaitFor([die, actor](const Driver& d) {
    return d.CheckActive("WinCanvas", true).ok || DieReady(d, die) || !MovableTokens(d, actor).empty() ||
           d.CheckActive("WatingWindow", true).ok || !d.CheckScene(kMatchScene).ok;
  }, kTurnSeconds, "the board's next turn");
}

}  // namespace khela::bot
