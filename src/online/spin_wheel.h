#pragma once
// SpinWheel: the spin-wheel duel on this device. The server's duel draws every spin and
// books it; this device asks for spins in its turn ("Spin", or "Stop" for a last one),
// turns the wheel to the angle the server drew when "SpinServer" arrives (its own spin
// with SpinTheWheel, the opponent's with OtherSpinTheWheel), shows the coins moved when
// the wheel stops and the result with its stars when the server ends the duel. The two
// devices tell each other their names and ids ("SetName", "SendID").
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/media/animation_curve.h"
#include "platform/services/wire/games.h"

namespace khela {

class GameObject;
class IconWidget;
class NetworkView;
class CoinsManager;
class StakeMatchManager;
class Text;
class Transform;

// The duel's calls travel on this view, the server's and the devices' alike.
constexpr int32_t kDuelView = wire::games::duel::kView;

class SpinWheel : public Component {
 public:
  struct Data {
    std::vector<AnimationCurve> animationCurves;
    GameObject* SpinButton = nullptr;
    GameObject* Exit = nullptr;
    GameObject* DontPlay = nullptr;
    GameObject* WinCanvers = nullptr;
    Text* ResultCoinText = nullptr;
    Color WinSprite;
    Color LossSprite;
    std::array<IconWidget*, 3> ThreeStart{};  // stars, painted WinSprite or LossSprite
    Text* MyName = nullptr;
    Text* OthersName = nullptr;
    GameObject* MyTurnAni = nullptr;     // shown while it is this player's turn
    GameObject* OthersOthers = nullptr;  // shown while it is the opponent's
    Transform* MyCoinPos = nullptr;
  };

  int TurnCount = 0;
  bool MyTurn = false;
  bool spinning = false;
  bool lastspin = false;
  bool OtherDontwannaplay = false;
  bool IExit = false;
  bool EndMatch = false;
  bool OtherPlayerNetWorkLoss = false;
  float anglePerItem = 0;
  int32_t StartCoin = 0;
  std::vector<int32_t> prize;
  std::string OtherPlayerID;
  Text* LastORExit = nullptr;
  Text* OthercoinUIText = nullptr;
  Text* Countdown = nullptr;  // the idle countdown of the turn
  Text* Status = nullptr;     // a refused request's message
  Transform* wheel = nullptr;  // the turning face (this object's transform when unset)
  StakeMatchManager* stakeMatch = nullptr;
  // The coins that fly when a stopped wheel moves coins: from the opponent's coins to
  // this player's after an own spin, the other way after the opponent's.
  Ref<CoinsManager> coinsManager;
  static constexpr int kCoinsPerFlight = 50;
  NetworkView* view = nullptr;
  Event<> OnSpinStart, OnSpinStop;
  // Raised once with the result: the coins this player gained over the duel (negative:
  // lost), as the result line's net loss c is, with the sign turned.
  Event<int32_t> OnResult;
  Data data;

  // Takes the duel's calls on `relay` (an object that stays active, so nothing the
  // opponent sends before this device's start is lost).
  void Bind(NetworkView& relay);
  // When the duel starts (both players in the room).
  void Initialize();
  void Spin();
  void DontWannaPlay();
  Routine SpinTheWheel(float time, float maxAngle, int32_t pRIZE);
  Routine OtherSpinTheWheel(float time, float maxAngle, int32_t pRIZE);
  void Result();
  void GameEnd();
  // From the result: leaves the room and looks for a new duel at once.
  void PlayAgain();

  // Message handlers.
  void SetName(const std::string& name);
  void SendID(const std::string& id);
  void SpinServer(int randomTime, int itemNumber, int spinner, int moved, int spinNumber);
  void OtherWanna(int stopper);
  void ServerResult(const std::string& reason, int spins);
  void ShowCountdown(int actor, int seconds);

  // The wheel's rest after a spin: the segment's angle plus whole turns.
  float TargetAngle(int randomTime, int itemNumber) const;
  // The three stars for a net loss `c` over `TurnCount` spins (T = 250 x spins): won
  // (true) or lost per star, or nothing when no row of the table applies.
  static std::optional<std::array<bool, 3>> Stars(int32_t c, int32_t T);
  bool started() const { return started_; }
  bool resultShown() const { return resultShown_; }
  // Coins the replayed spins of a match taken back after a restart moved to this
  // player (negative: away from it); the balance read at its start already holds them.
  int32_t replayedNet() const { return replayedNet_; }

  static constexpr double kSecondsPerTurn = 5;
  static constexpr float kReplayedSpinSeconds = 0.2f;
  // The server's duel refusals that say the turn is not this player's to take (protocol.md).
  static constexpr int kRefusedNotYourTurn = 32021;
  static constexpr int kRefusedEnded = 32023;
  // The server has decided the duel (a refusal said so): nothing more to press; the result follows.
  bool decided() const { return decided_; }
  static constexpr double kLeaveAfterResult = 8;

 protected:
  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  // Shows the buttons and turn marks for the duel's state.
  void Refresh();
  Routine Turn(float time, float maxAngle);
  void FlyCoins(bool toMe);
  Routine Ask(std::string method);
  Routine ResultWhenStopped();
  Routine LeaveLater();
  Transform& face();
  int localActor() const;

  bool started_ = false;
  bool resultShown_ = false;
  bool asking_ = false;
  bool decided_ = false;
  int pendingSpins_ = 0;
  int32_t replayedNet_ = 0;
  int left_ = 0;
  int again_ = 0;
  bool listening_ = false;
};

}  // namespace khela
