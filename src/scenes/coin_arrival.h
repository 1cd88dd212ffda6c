#pragma once
// The reward moment at the balance: coins fly from where a prize was won to the balance
// pill; when the first ones land the held balance is let go and counts to its true value,
// "+N" pops up beside the pill and the coin sound plays. A loss shows a calm "-N" and lets
// the balance count down. The flights are pictures only: the balance itself is always
// the server's (PrivateData), this only decides when its label shows it.
#include <cstdint>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace khela {

class CoinsManager;
class Engine;
class GameObject;
class Text;

// A layer filling `parent` on which pooled coin icons fly (canvas units from the
// parent's lower-left corner, as RectTransform::rect gives them).
CoinsManager& CoinFlightLayer(Engine& engine, GameObject& parent, const char* name, int maxCoins);

// Which sound to give a moment with (through the scene's sound manager, which keeps the
// one mute). Creates the scene's manager when it has none yet.
void PlayRewardSound(Engine& engine, int which);
enum RewardSound { kWheelTick = 0, kCoinsLanded = 1, kMatchWon = 2 };

class CoinArrival : public Component {
 public:
  static constexpr double kFlightSeconds = 0.75;  // the slowest coin; the first lands at 0.55
  static constexpr double kFirstLanding = 0.55;
  static constexpr double kPopSeconds = 1.4;
  static constexpr int kMostCoins = 14;

  // The one of the kept balance display, or null.
  static CoinArrival* Of(Engine& engine);

  Ref<CoinsManager> coins;
  Ref<Text> gain;  // "+N" / "-N"

  // Holds the balance's label until Land (or `seconds` at most).
  static void Hold(Engine& engine, double seconds);
  // Coins fly from `from` (canvas units) to the pill for a gain; then the label is let go.
  // A loss or nothing won lets it go at once.
  void Land(Vec2 from, int32_t amount);
  // Where the balance pill is, canvas units.
  Vec2 PillCentre() const;
  int landings() const { return landings_; }

 protected:
  void OnLateUpdate() override;

 private:
  Routine Arrive(int32_t amount);
  double popStartedAt_ = -1;
  float gainTop_ = 0;
  bool placed_ = false;
  int landings_ = 0;
};

}  // namespace khela
