// A match whose link drops, on two devices of the real app: the dropped device shows
// "Reconnecting..." with the seconds its seat is held and the match waits under it; the
// other device shows that its opponent is reconnecting; both count down on the engines'
// clocks and both go when the seat is taken back. A seat never taken back ends as a
// leave on both devices.
#include <gtest/gtest.h>

#include "online/spin_wheel.h"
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

}  // namespace
}  // namespace khela::onlinetest
