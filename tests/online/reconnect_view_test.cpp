// A match whose link drops, on two devices of the real app: the dropped device shows
// "Reconnecting..." with the seconds its seat is held and the match waits under it; the
// other device shows that its opponent is reconnecting; both count down on the engines'
// clocks and both go when the seat is taken back. A seat never taken back ends as a
// leave on both devices.
#include <gtest/gtest.h>

#include "online/spin_wheel.h"
#include "online/stake_match_manager.h"
#include "platform/ui/layer.h"
#include "online_fixture.h"

namespace khela::onlinetest {
namespace {

rooms::LobbyLimits HeldSeats() {
  rooms::LobbyLimits l;
  l.seatGraceSeconds = 30;
  return l;
}

class ReconnectViewTest : public OnlineTest {
 protected:
  ReconnectViewTest() : OnlineTest(HeldSeats()) {}

  void MeetInDuel(Device& a, Device& b) {
    a.Click("PublicMatch");
    ASSERT_TRUE(Until([&] { return a.rooms->InRoom(); }));
    b.Click("PublicMatch");
    ASSERT_TRUE(Until([&] { return a.Shown("Duel") && b.Shown("Duel"); }));
    Frames(2);
  }
  void MeetOnBoard(Device& a, Device& b) {
    for (Device* d : {&a, &b}) {
      d->Click("OnlineBoard");
      d->Click("Stake100");
      d->Click("Players2");
      d->Click("OnlineBoardPlay");
      ASSERT_TRUE(Until([&] { return d->rooms->InRoom(); }));
    }
    ASSERT_TRUE(Until([&] { return !a.Shown("WatingWindow") && !b.Shown("WatingWindow"); }));
    Frames(2);
  }
  static SpinWheel& Wheel(Device& d) { return *d.engine->FindComponent<SpinWheel>(); }
  bool Settle(Device& a, Device& b) {
    const bool settled = Until(
        [&] { return !Wheel(a).spinning && !Wheel(b).spinning && Wheel(a).TurnCount == Wheel(b).TurnCount; }, 1200);
    Frames(1);
    return settled;
  }
  bool Spins(Device& d, const char* button) {
    const int before = Wheel(d).TurnCount;
    d.Click(button);
    return Until([&] { return Wheel(d).TurnCount == before + 1; }, 120);
  }
  // The app of `d` is killed (nothing said to the server: its link just goes) and
  // started again on the same data folder, signed in by its kept sign-in, on the menu.
  Device& Restart(Device& d) {
    const std::string dir = d.engine->dataDir();
    const std::string id = d.id;
    std::erase_if(devices, [&](const std::unique_ptr<Device>& p) { return p.get() == &d; });
    Frames(5);
    devices.push_back(std::make_unique<Device>(server, dir));
    Device& again = *devices.back();
    again.id = id;
    Task<DependencyStatus> signIn = again.connection->CheckDependencies();
    EXPECT_TRUE(Until([&] { return signIn.IsCompleted(); }));
    again.engine->LoadSceneNow(kMainMenu);
    return again;
  }
  static bool Covered(Device& d) {
    GameObject* o = d.Find("ReconnectingPanel");
    Layer* layer = o ? o->GetComponent<Layer>() : nullptr;
    return layer && o->activeInHierarchy() && layer->isTop();
  }

  // b's link drops mid-match: both views for ten seconds, then b back in its seat.
  void DropAndComeBack(Device& a, Device& b) {
    EXPECT_FALSE(a.Shown("ReconnectingPanel") || a.Shown("OpponentAwayCard"));
    EXPECT_FALSE(b.Shown("ReconnectingPanel") || b.Shown("OpponentAwayCard"));
    b.link->Drop();
    ASSERT_TRUE(Until([&] { return b.Shown("ReconnectingPanel") && a.Shown("OpponentAwayCard"); }, 10));
    EXPECT_TRUE(Covered(b));  // the match waits under it: presses reach nothing else
    EXPECT_FALSE(b.Shown("OpponentAwayCard"));
    EXPECT_FALSE(a.Shown("ReconnectingPanel"));
    EXPECT_EQ(b.Label("ReconnectingText"), "Reconnecting...");
    EXPECT_EQ(b.Label("ReconnectingSeconds"), "30 s left");
    EXPECT_EQ(a.Label("OpponentAwayText"), "Your opponent is reconnecting");
    EXPECT_EQ(a.Label("OpponentAwaySeconds"), "30 s left");
    Frames(600);  // ten seconds on both engines
    EXPECT_EQ(b.Label("ReconnectingSeconds"), "20 s left");
    EXPECT_EQ(a.Label("OpponentAwaySeconds"), "20 s left");

    ASSERT_TRUE(b.rooms->ConnectUsingSettings());
    ASSERT_TRUE(Until([&] { return b.rooms->InRoom(); }));
    Frames(2);
    EXPECT_FALSE(b.Shown("ReconnectingPanel"));
    EXPECT_FALSE(a.Shown("OpponentAwayCard"));
    EXPECT_FALSE(b.Shown("OpponentAwayCard"));
  }
};

TEST_F(ReconnectViewTest, InADuelTheDroppedDeviceShowsReconnectingAndTheOtherItsOpponentAwayUntilBack) {
  Device& a = NewPlayer(1000, "Asha");
  Device& b = NewPlayer(1000, "Bina");
  MeetInDuel(a, b);
  DropAndComeBack(a, b);
  EXPECT_TRUE(b.Shown("Duel"));
  EXPECT_EQ(b.engine->FindComponent<SpinWheel>()->OtherPlayerID, a.id);
}

TEST_F(ReconnectViewTest, OnTheOnlineBoardTheSameViewsComeAndGo) {
  Device& a = NewPlayer(1000, "Asha");
  Device& b = NewPlayer(1000, "Bina");
  MeetOnBoard(a, b);
  DropAndComeBack(a, b);
  EXPECT_FALSE(b.Shown("WinCanvas"));
}

// The dropped device never comes back: when the time is up both views go, the dropped
// device is back on the menu and the one who stayed plays on under the player-left rules
// (in the duel: its last spin).
TEST_F(ReconnectViewTest, ASeatNotTakenBackInTimeEndsBothViewsAsALeave) {
  Device& a = NewPlayer(1000, "Asha");
  Device& b = NewPlayer(1000, "Bina");
  MeetInDuel(a, b);
  b.link->Drop();
  ASSERT_TRUE(Until([&] { return b.Shown("ReconnectingPanel") && a.Shown("OpponentAwayCard"); }, 10));
  Frames(60 * 29);
  EXPECT_TRUE(b.Shown("ReconnectingPanel"));
  EXPECT_TRUE(a.Shown("OpponentAwayCard"));
  ASSERT_TRUE(Until([&] { return !b.Shown("ReconnectingPanel") && !a.Shown("OpponentAwayCard"); }, 120));
  ASSERT_TRUE(Until([&] { return b.scene() == kMainMenu; }, 60));
  EXPECT_EQ(a.rooms->PlayerCount(), 1);
  EXPECT_TRUE(a.Shown("Duel"));
  EXPECT_TRUE(a.engine->FindComponent<SpinWheel>()->OtherPlayerNetWorkLoss);
}

// The app is killed mid-spin and started again within the held time: the kept sign-in
// brings it back to its seat, the duel's screen opens with every spin so far, and the
// duel plays on to one result on both devices, the coins only moved between the two.
TEST_F(ReconnectViewTest, AnAppKilledMidDuelAndStartedAgainInTimeTakesItsSeatBackAndTheDuelEndsAlike) {
  Device& a = NewPlayer(1000, "Asha");
  Device* b = &NewPlayer(1000, "Bina");
  MeetInDuel(a, *b);
  const int32_t sum = Stored(a) + Stored(*b);
  ASSERT_TRUE(Spins(a, "SpinButton"));
  ASSERT_TRUE(Settle(a, *b));
  ASSERT_TRUE(Spins(*b, "SpinButton"));
  ASSERT_TRUE(Settle(a, *b));
  ASSERT_TRUE(Spins(a, "SpinButton"));
  const int32_t netBefore = a.engine->FindComponent<StakeMatchManager>()->net();

  b = &Restart(*b);
  ASSERT_TRUE(a.rooms->IsAway(2));
  ASSERT_TRUE(Until([&] { return b->Shown("Duel") && Wheel(*b).TurnCount == 3; }, 300)) << ToString(b->rooms->state());
  EXPECT_EQ(b->rooms->LocalActorNumber(), 2);
  ASSERT_TRUE(Settle(a, *b)) << Wheel(a).TurnCount << " " << Wheel(a).spinning << " " << Wheel(*b).TurnCount << " "
                             << Wheel(*b).spinning;
  EXPECT_FALSE(a.rooms->IsAway(2));
  EXPECT_FALSE(a.Shown("OpponentAwayCard"));
  EXPECT_EQ(b->Label("OthersName"), "Asha");
  // Every spin so far, replayed: the same wheel and the same net on both sides.
  EXPECT_FLOAT_EQ(a.Find("DuelWheel")->transform().localRotation(), b->Find("DuelWheel")->transform().localRotation());
  const int32_t aNet = a.engine->FindComponent<StakeMatchManager>()->net();
  EXPECT_NE(aNet, netBefore);  // the third spin counted on a while b was away
  EXPECT_EQ(b->engine->FindComponent<StakeMatchManager>()->net(), -aNet);
  EXPECT_EQ(b->Label("MyCoin"), std::to_string(-aNet));

  ASSERT_TRUE(b->Shown("SpinButton"));
  ASSERT_TRUE(Spins(*b, "SpinButton"));
  ASSERT_TRUE(Settle(a, *b));
  ASSERT_TRUE(Spins(a, "Exit"));
  ASSERT_TRUE(Until([&] { return Wheel(*b).OtherDontwannaplay; }, 120));
  ASSERT_TRUE(Settle(a, *b));
  ASSERT_TRUE(Spins(*b, "DontPlay"));
  ASSERT_TRUE(Until([&] { return Wheel(a).resultShown() && Wheel(*b).resultShown(); }, 1200));
  EXPECT_EQ(Wheel(a).TurnCount, 6);
  EXPECT_EQ(Wheel(*b).TurnCount, 6);
  const int32_t aLoss = 1000 - Stored(a);
  EXPECT_EQ(a.Label("ResultCoinText"), "Coin: " + std::to_string(aLoss));
  EXPECT_EQ(b->Label("ResultCoinText"), "Coin: " + std::to_string(-aLoss));
  EXPECT_EQ(Stored(a) + Stored(*b), sum);
  EXPECT_EQ(b->Coin(), Stored(*b));
}

}  // namespace
}  // namespace khela::onlinetest
