#pragma once
// PlayerBot: one bot player. An engine of its own with the app's scenes, its own
// connection to the server, room client and data folder, worked through the
// automation driver the way a player works the screen: it signs up (or signs in with
// the account kept in its folder), earns its stakes from the reward wheel and
// rewarded ads, and plays public duels and board matches for a stake.
//
// The owner calls Frame() once per frame; every choice comes from the bot's own
// random stream, so a seed replays the same decisions.
#include <cstdint>
#include <deque>
#include <memory>
#include <random>
#include <string>

#include "bot_options.h"
#include "friend_codes.h"
#include "platform/automation/driver.h"

namespace khela {
class Engine;
class ServiceConnection;
class RoomClient;
}  // namespace khela

namespace khela::bot {

// What a bot has done so far.
struct BotStats {
  int duels = 0;
  int boards = 0;
  int spins = 0;
  int ads = 0;
  int wheelSpins = 0;
  int errors = 0;
  // Duel presses that came as the turn ran out (the server took the turn).
  int lostPresses = 0;
  int referrals = 0;
  int deposits = 0;
  int withdrawals = 0;
  int phoneSignUps = 0;
  // Sign-ups pressed again after the form said "Register Failed!" (the server sheds
  // sign-ups while its password hashing is full).
  int signUpRetries = 0;
  std::string lastError;
};

struct BotSetup {
  int index = 0;
  std::string dataDir;
  std::string server;
  uint64_t seed = 1;
  const BotOptions* options = nullptr;
  // The run's referral codes, shared by its bots.
  FriendCodes* friends = nullptr;
};

class PlayerBot {
 public:
  explicit PlayerBot(const BotSetup& setup);
  ~PlayerBot();
  PlayerBot(const PlayerBot&) = delete;
  PlayerBot& operator=(const PlayerBot&) = delete;

  // One frame of kFrameSeconds: the current step's input, the engine's tick, its check.
  void Frame();
  static constexpr double kFrameSeconds = 1.0 / 60.0;

  const BotStats& stats() const { return stats_; }
  const std::string& name() const { return name_; }
  // Signed in and linked to the server's room service.
  bool Connected() const;
  // Between activities on the main menu (a run may end here without cutting a match).
  bool Idle() const { return phase_ == Phase::Menu && !step_ && queue_.empty(); }
  // A bot with a plan has played all of it and is back on the menu.
  bool Finished() const { return !options_.plan.empty() && planned_ >= options_.plan.size() && Idle(); }
  Engine& engine() { return *engine_; }

 private:
  enum class Phase { Start, SignIn, Menu, Earn, Duel, Board, Back };

  void Queue(std::unique_ptr<Action> action) { queue_.push_back(std::move(action)); }
  void Click(std::string target);
  void WaitFor(std::function<bool(const Driver&)> done, double timeout, std::string what);
  void MenuClick(std::string target);
  void Do(std::function<void()> fn);
  void Fail(const std::string& why);
  std::string Situation() const;

  void Decide();
  void SignUp();
  void EmailSignUp(int triesLeft);
  void PhoneSignUp();
  void SignIn();
  void ShowOwnCode();
  void ClaimReferral(int waitsLeft);
  void FileRequest();
  void Deposit();
  void Withdraw();
  void CloseWallet(int presses);
  void Choose();
  void Earn(int need);
  void SpinWheel();
  void WatchAd();
  void StartDuel();
  void DuelTurn();
  void StartBoard();
  void BoardTurn();

  int Coin() const;
  bool Shown(const char* target) const;
  bool Pressable(const char* target) const;
  Activity Draw();

  BotSetup setup_;
  const BotOptions& options_;
  std::string name_, email_, password_, phone_;
  bool byPhone_ = false;
  bool codeShown_ = false;
  bool depositOpen_ = false, withdrawalOpen_ = false;
  bool accountKept_ = false;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<ServiceConnection> connection_;
  std::unique_ptr<RoomClient> rooms_;
  std::unique_ptr<Driver> driver_;
  std::mt19937_64 random_;

  Phase phase_ = Phase::Start;
  std::unique_ptr<Action> step_;
  std::deque<std::unique_ptr<Action>> queue_;
  BotStats stats_;

  Activity activity_ = Activity::Duel;
  size_t planned_ = 0;
  int spinsWanted_ = 0, spinsTaken_ = 0;
  bool wheelEmpty_ = false, adsEmpty_ = false;
};

}  // namespace khela::bot
