// A match whose link drops, on two devices of the real app: the dropped device shows
// "Reconnecting..." with the seconds its seat is held and the match waits under it; the
// other device shows that its opponent is reconnecting; both count down on the engines'
// clocks and both go when the seat is taken back. A seat never taken back ends as a
// leave on both devices.
#include <gtest/gtest.h>

#include "board/board_model.h"
#include "board/token.h"
#include "board/token_manager.h"
#include "match/dice.h"
#include "match/dice_manager.h"
#include "online/board_relay.h"
#include "online/spin_wheel.h"
#include "online/win_manager.h"
#include "platform/engine/camera.h"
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
  // The board: whoever's die is open taps it, then the first token offered; `throws`
  // times, or to the result.
  using T = Token::TokenType;
  static DiceManager& DiceOf(Device& d) { return *d.engine->FindComponent<DiceManager>(); }
  static TokenManager& TokensOf(Device& d) { return *d.engine->FindComponent<TokenManager>(); }
  static WinManager& WinOf(Device& d) { return *d.engine->FindComponent<WinManager>(); }
  static BoardRelay& RelayOf(Device& d) { return *d.engine->FindComponent<BoardRelay>(); }
  void Tap(Device& d, Vec2 world) {
    const Vec2 screen = d.engine->mainCamera()->WorldToScreen(world);
    d.engine->input().FeedPointerPress(screen);
    Frames(1);
    d.engine->input().FeedPointerRelease(screen);
    Frames(1);
  }
  Dice* ShownDie(Device& d, T colour) {
    Dice* die = DiceOf(d).GetCurrentActiveDice();
    const bool open = die && DiceOf(d).activeDice == colour && die->gameObject().activeInHierarchy() &&
                      die->EnableUserInteraction() && !die->Rolling();
    return open ? die : nullptr;
  }
  std::vector<Token*> Offered(Device& d, T colour) {
    std::vector<Token*> out;
    for (Token* t : TokensOf(d).GetTokensOfType(colour))
      if (t->SelectionMode()) out.push_back(t);
    return out;
  }
  bool Decided(Device& a, Device& b) { return WinOf(a).called && WinOf(b).called; }
  bool PlayThrows(Device& a, Device& b, int throws) {
    for (int n = 0; n < throws && !Decided(a, b); ++n) {
      Device* mover = nullptr;
      Dice* die = nullptr;
      if (!Until([&] {
            if (Decided(a, b)) return true;
            if ((die = ShownDie(a, T::Blue))) mover = &a;
            else if ((die = ShownDie(b, T::Green))) mover = &b;
            return die != nullptr;
          }, 3000))
        return false;
      if (!die) return true;
      const T colour = mover == &a ? T::Blue : T::Green;
      Tap(*mover, die->transform().position());
      Until([&] { return !Offered(*mover, colour).empty() || !die->Rolling(); }, 200);
      Frames(2);
      std::vector<Token*> offered = Offered(*mover, colour);
      if (!offered.empty()) Tap(*mover, offered.front()->transform().position());
    }
    return true;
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

// The same on the board: killed after a few throws, started again, the board opens with
// every throw and move so far (the same position as the other device's), and the match is
// played to one result, the pot paid once and every hash the server checked agreeing.
TEST_F(ReconnectViewTest, AnAppKilledMidBoardMatchAndStartedAgainInTimeTakesItsSeatBackWithTheSameBoard) {
  Device& a = NewPlayer(1000, "Asha");
  Device* b = &NewPlayer(1000, "Bina");
  const int32_t sum = Stored(a) + Stored(*b);  // before the stakes are held
  MeetOnBoard(a, *b);
  ASSERT_TRUE(PlayThrows(a, *b, 6));
  Frames(60);
  const int throwsBefore = RelayOf(a).lastThrow();
  ASSERT_GT(throwsBefore, 0);

  b = &Restart(*b);
  ASSERT_TRUE(Until([&] { return b->engine->FindComponent<BoardRelay>() && !b->Shown("WatingWindow"); }, 600))
      << ToString(b->rooms->state());
  ASSERT_TRUE(Until([&] { return RelayOf(*b).lastThrow() == RelayOf(a).lastThrow(); }, 600));
  ASSERT_TRUE(Until([&] { return BoardOf(TokensOf(a)).places == BoardOf(TokensOf(*b)).places; }, 3000));
  EXPECT_FALSE(a.rooms->IsAway(2));

  ASSERT_TRUE(PlayThrows(a, *b, 600));
  ASSERT_TRUE(Until([&] { return Decided(a, *b); }, 600));
  Frames(30);
  const bool aWon = a.Label("WinRoLossText") == "Match Win!!";
  EXPECT_EQ(b->Label("WinRoLossText"), aWon ? "Match loss!!" : "Match Win!!");
  EXPECT_EQ(Stored(aWon ? a : *b), 1100);  // the pot of 200, paid once
  EXPECT_EQ(Stored(a) + Stored(*b), sum);
  EXPECT_EQ(BoardOf(TokensOf(a)).places, BoardOf(TokensOf(*b)).places);
  EXPECT_EQ(gameStats->hashMismatches.load(), 0u);
}

}  // namespace
}  // namespace khela::onlinetest
