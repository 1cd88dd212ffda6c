#include "player_bot.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "accounts/connect_services.h"
#include "match/dice.h"
#include "platform/client/rooms/room_client.h"
#include "platform/client/service_connection.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/log/log.h"
#include "scenes/scenes.h"
#include "wallet/private_data.h"

namespace khela::bot {

namespace {

constexpr int kSignInScene = 0;
constexpr int kMenuScene = 1;
constexpr int kMatchScene = 2;
// How long a step may take before the bot calls it an error a player would have seen.
constexpr double kScreenSeconds = 30;
constexpr double kTurnSeconds = 180;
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

// A press that waits until it reaches its target: a menu entry an interstitial ad or a
// closing window covers for a few seconds is pressed once it shows, as a player does.
// Fails with the press's own reason after `frames` frames.
class PatientClick final : public Action {
 public:
  PatientClick(std::string target, int frames) : target_(std::move(target)), frames_(frames) {}
  std::optional<DriveResult> Before(Driver& d) override {
    if (!press_) press_ = Driver::MakeClick(target_);
    return Retry(press_->Before(d));
  }
  std::optional<DriveResult> After(Driver& d) override {
    ++frame_;
    if (!press_) return std::nullopt;
    return Retry(press_->After(d));
  }

 private:
  std::optional<DriveResult> Retry(std::optional<DriveResult> r) {
    if (!r || r->ok || frame_ >= frames_) return r;
    press_.reset();  // not reached yet: a new press next frame
    return std::nullopt;
  }
  std::string target_;
  int frames_;
  int frame_ = 0;
  std::unique_ptr<Action> press_;
};

bool StartsWith(const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; }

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
  email_ = "bot" + std::to_string(setup_.index + 1) + "." + std::to_string(now) + "@bots.example.com";
  static constexpr char kAlphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::uniform_int_distribution<size_t> pick(0, sizeof kAlphabet - 2);
  for (int i = 0; i < 20; ++i) password_ += kAlphabet[pick(random_)];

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
    if (!r->ok) Fail(r->message);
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
void PlayerBot::MenuClick(std::string target) {
  Queue(std::make_unique<PatientClick>(std::move(target), static_cast<int>(kScreenSeconds / kFrameSeconds)));
}

void PlayerBot::Do(std::function<void()> fn) { Queue(std::make_unique<DoAction>(std::move(fn))); }

// An error the player would have seen (a screen that did not come, a button that did
// not answer): counted, logged, and the bot goes back to the menu as a player would.
void PlayerBot::Fail(const std::string& why) {
  ++stats_.errors;
  stats_.lastError = why;
  Log::Warning(name_ + ": " + why);
  queue_.clear();
  phase_ = Phase::Back;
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
    return weighted[static_cast<size_t>(setup_.index) % weighted.size()];
  }
  std::uniform_int_distribution<int> roll(0, mix.Total() - 1);
  const int r = roll(random_);
  if (r < mix.duel) return Activity::Duel;
  if (r < mix.duel + mix.board) return Activity::Board;
  return Activity::Ads;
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
        WaitFor([](const Driver& d) { return d.Aim("LoginButton").ok; }, kScreenSeconds, "the sign-in screen");
      phase_ = Phase::SignIn;
      return;
    case Phase::SignIn:
      if (scene == kMenuScene) {
        phase_ = Phase::Menu;
        return Decide();
      }
      if (accountKept_) return SignIn();
      return SignUp();
    case Phase::Menu:
    case Phase::Earn:
      if (scene != kMenuScene || Coin() < 0 || !Pressable("PublicMatch")) {
        WaitFor([this](const Driver& d) { return d.CheckScene(kMenuScene).ok && Coin() >= 0 && d.Aim("PublicMatch").ok; },
                kScreenSeconds, "the main menu");
        return;
      }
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
      if (scene != kMenuScene) {
        rooms_->LeaveRoom(false);
        engine_->LoadScene(kMenuScene);
      }
      phase_ = Phase::Menu;
      return;
  }
}

void PlayerBot::SignUp() {
  std::uniform_int_distribution<int> digits(0, 99999999);
  char phone[16];
  std::snprintf(phone, sizeof phone, "017%08d", digits(random_));
  Click("ShowRegister");
  const std::string phoneText = phone;
  Do([this, phoneText] {
    driver_->Type("usernameRegisterField", name_);
    driver_->Type("emailRegisterField", email_);
    driver_->Type("passwordRegisterField", password_);
    driver_->Type("passwordRegisterVerifyField", password_);
    driver_->Type("RegisterPhone", phoneText);
  });
  Click("RegisterButton");
  WaitFor([](const Driver& d) { return d.Aim("SkipPicture").ok; }, kScreenSeconds, "the picture step after sign-up");
  Click("SkipPicture");
  WaitFor([](const Driver& d) { return d.CheckScene(kMenuScene).ok; }, kScreenSeconds, "the menu after sign-up");
  Do([this] { accountKept_ = true; });
}

// The bot signed up in this run and its kept sign-in was lost (signed out): the same
// account again.
void PlayerBot::SignIn() {
  Do([this] {
    driver_->Type("emailLoginField", email_);
    driver_->Type("passwordLoginField", password_);
  });
  Click("LoginButton");
  WaitFor([](const Driver& d) { return d.CheckScene(kMenuScene).ok; }, kScreenSeconds, "the menu after sign-in");
}

void PlayerBot::Choose() {
  // A bot that went to earn its stake comes back to the same activity.
  if (phase_ != Phase::Earn || activity_ == Activity::Ads) activity_ = Draw();
  const int need = activity_ == Activity::Duel ? options_.duelMinimum : activity_ == Activity::Board ? options_.stake : 0;
  if (activity_ == Activity::Ads) {
    phase_ = Phase::Earn;
    if (!wheelEmpty_) return SpinWheel();
    if (!adsEmpty_) return WatchAd();
    return Queue(Driver::MakeWait(5));
  }
  if (Coin() < need) return Earn(need);
  phase_ = activity_ == Activity::Duel ? Phase::Duel : Phase::Board;
  if (activity_ == Activity::Duel) return StartDuel();
  return StartBoard();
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
    const std::string status = driver_->ReadText("WheelStatus").value_or("");
    if (!StartsWith(status, "Spins left: ") || status == "Spins left: 0") {
      wheelEmpty_ = true;
      Click("CloseRewardWheel");
      return;
    }
    const int before = Coin();
    Click("Spin");
    WaitFor([this, before](const Driver&) { return Coin() > before; }, 15, "the wheel's prize");
    Do([this] { ++stats_.wheelSpins; });
    Queue(Driver::MakeWait(0.5));
    Click("CloseRewardWheel");
  });
}

void PlayerBot::WatchAd() {
  WaitFor([](const Driver& d) { return StartsWith(d.ReadText("RewardedLog").value_or(""), "Ad Loaded"); }, kScreenSeconds,
          "a rewarded ad to load");
  MenuClick("RewardedAd");
  WaitFor([](const Driver& d) {
    return d.CheckActive("HouseAd", true).ok ||
           d.ReadText("RewardedLog").value_or("").find("No more rewarded ads") != std::string::npos;
  }, 10, "the rewarded ad");
  Do([this] {
    if (!Shown("HouseAd")) {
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
  const char* die = OwnDie(rooms_->LocalActorNumber());
  if (DieReady(*driver_, die)) {
    // A moment to see the die, as a player's thumb takes.
    Queue(Driver::MakeWait(0.3));
    Queue(Driver::MakeTap(std::string(die)));
    WaitFor([die](const Driver& d) { return !DieReady(d, die) || d.CheckActive("WinCanvas", true).ok; }, 5,
            "the die to roll");
    return;
  }
  WaitFor([die](const Driver& d) {
    return d.CheckActive("WinCanvas", true).ok || DieReady(d, die) || d.CheckActive("WatingWindow", true).ok ||
           !d.CheckScene(kMatchScene).ok;
  }, kTurnSeconds, "the board's next turn");
}

}  // namespace khela::bot
