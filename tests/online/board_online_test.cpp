// The board match over the network on two devices of the real app against the server's
// board: throws the server draws, taps relayed, the turn only for its owner, the board
// hashes the server checks, and a result given and paid once.
#include <gtest/gtest.h>

#include "board/board_model.h"
#include "board/token.h"
#include "board/token_manager.h"
#include "match/dice.h"
#include "match/dice_manager.h"
#include "online/board_relay.h"
#include "online/win_manager.h"
#include "online_fixture.h"
#include "platform/engine/camera.h"
#include "server/wallet/wallet.h"

namespace khela::onlinetest {
namespace {

using T = Token::TokenType;

class BoardOnlineTest : public OnlineTest {
 protected:
  // Two players with 1000 coins each in a board room for 100 coins; `a` is actor 1.
  void Meet(Device& a, Device& b) {
    for (Device* d : {&a, &b}) {
      d->Click("OnlineBoard");
      d->Click("Stake100");
      d->Click("Players2");
      d->Click("OnlineBoardPlay");
      ASSERT_TRUE(Until([&] { return d->rooms->InRoom(); }));
    }
    ASSERT_TRUE(Until([&] { return !a.Shown("WatingWindow") && !b.Shown("WatingWindow"); }));
    ASSERT_EQ(a.rooms->LocalActorNumber(), 1);
  }
  static DiceManager& DiceOf(Device& d) { return *d.engine->FindComponent<DiceManager>(); }
  static TokenManager& TokensOf(Device& d) { return *d.engine->FindComponent<TokenManager>(); }
  static WinManager& WinOf(Device& d) { return *d.engine->FindComponent<WinManager>(); }
  // A press and release of the pointer at a world point of `d`'s board.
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
  int Pot(const Device& d) {
    int n = 0;
    for (const LedgerRow& row : server.core().wallet().Ledger(d.id)) n += row.reason == "board.pot";
    return n;
  }
  // Plays the match: whoever's die is open taps it, then the first token offered.
  bool PlayToTheEnd(Device& a, Device& b, int maxThrows) {
    for (int n = 0; n < maxThrows; ++n) {
      if (WinOf(a).called && WinOf(b).called) return true;
      Device* mover = nullptr;
      Dice* die = nullptr;
      if (!Until([&] {
            if (WinOf(a).called && WinOf(b).called) return true;
            if ((die = ShownDie(a, T::Blue))) mover = &a;
            else if ((die = ShownDie(b, T::Green))) mover = &b;
            return die != nullptr;
          }, 3000)) {
        ADD_FAILURE() << "stalled at throw " << n << ": dice a " << static_cast<int>(DiceOf(a).activeDice) << " b "
                      << static_cast<int>(DiceOf(b).activeDice) << ", server throws "
                      << a.engine->FindComponent<BoardRelay>()->lastThrow() << ", mismatches "
                      << gameStats->hashMismatches.load() << ", offered a " << Offered(a, T::Blue).size() << " b "
                      << Offered(b, T::Green).size();
        return false;
      }
      if (!die) return true;
      const T colour = mover == &a ? T::Blue : T::Green;
      Tap(*mover, die->transform().position());
      // Either tokens are offered to the mover, or the throw moved one itself / passed.
      Until([&] { return !Offered(*mover, colour).empty() || !mover->engine->FindComponent<Dice>() ||
                         !die->Rolling(); }, 200);
      Frames(2);
      std::vector<Token*> offered = Offered(*mover, colour);
      if (!offered.empty()) Tap(*mover, offered.front()->transform().position());
    }
    return WinOf(a).called && WinOf(b).called;
  }
};

TEST_F(BoardOnlineTest, TheServerThrowsForTheTapAndBothBoardsShowTheSameFace) {
  Device& a = NewPlayer(1000, "Asha");
  Device& b = NewPlayer(1000, "Bina");
  Meet(a, b);
  // The stakes are held when the match starts.
  ASSERT_TRUE(Until([&] { return Stored(a) == 900 && Stored(b) == 900; }));
  ASSERT_TRUE(Until([&] { return ShownDie(a, T::Blue) && DiceOf(b).activeDice == T::Blue; }));
  // Green's player taps Blue's die: nothing happens and nothing is sent.
  Dice* blueOnB = DiceOf(b).GetCurrentActiveDice();
  const size_t bSent = b.link->framesSent();
  Tap(b, blueOnB->transform().position());
  EXPECT_FALSE(blueOnB->Rolling());
  EXPECT_EQ(b.link->framesSent(), bSent);
  BoardRelay& relayA = *a.engine->FindComponent<BoardRelay>();
  EXPECT_EQ(relayA.lastThrow(), 0);

  // Blue's player taps: the roll starts at once, the server draws the face.
  std::vector<int> aFaces, bFaces;
  DiceOf(a).onDiceRolled.Add([&](int n, T) { aFaces.push_back(n); });
  DiceOf(b).onDiceRolled.Add([&](int n, T) { bFaces.push_back(n); });
  Dice* blueOnA = ShownDie(a, T::Blue);
  const Vec2 at = a.engine->mainCamera()->WorldToScreen(blueOnA->transform().position());
  a.engine->input().FeedPointerPress(at);
  Frames(1);
  a.engine->input().FeedPointerRelease(at);
  EXPECT_TRUE(blueOnA->Rolling());
  EXPECT_TRUE(blueOnA->AwaitingFace());
  ASSERT_TRUE(Until([&] { return aFaces.size() == 1 && bFaces.size() == 1; }, 120));
  EXPECT_EQ(aFaces, bFaces);
  EXPECT_EQ(relayA.lastThrow(), 1);
}

TEST_F(BoardOnlineTest, AFaceLaterThanTheRollIsShownWhenItComes) {
  Device& a = NewPlayer(1000, "Asha");
  Device& b = NewPlayer(1000, "Bina");
  Meet(a, b);
  ASSERT_TRUE(Until([&] { return ShownDie(a, T::Blue) != nullptr; }));
  std::vector<int> aFaces, bFaces;
  DiceOf(a).onDiceRolled.Add([&](int n, T) { aFaces.push_back(n); });
  DiceOf(b).onDiceRolled.Add([&](int n, T) { bFaces.push_back(n); });
  Dice* die = ShownDie(a, T::Blue);
  a.link->Hold();  // nothing from the server reaches a for now
  Tap(a, die->transform().position());
  Frames(static_cast<int>(2 / kStep));
  // The second is over; the die keeps rolling for its face.
  EXPECT_TRUE(die->Rolling());
  EXPECT_TRUE(aFaces.empty());
  ASSERT_EQ(bFaces.size(), 1u);
  a.link->Release();
  ASSERT_TRUE(Until([&] { return aFaces.size() == 1; }, 10));
  EXPECT_EQ(aFaces, bFaces);
}

TEST_F(BoardOnlineTest, AMatchPlayedToItsEndIsDecidedOnceAndPaysTheWinnerOnce) {
  Device& a = NewPlayer(1000, "Asha");
  Device& b = NewPlayer(1000, "Bina");
  Meet(a, b);
  ASSERT_TRUE(PlayToTheEnd(a, b, 600));
  Frames(30);
  // One winner, one loser, on both devices and in the books.
  const bool aWon = a.Label("WinRoLossText") == "Match Win!!";
  EXPECT_EQ(b.Label("WinRoLossText"), aWon ? "Match loss!!" : "Match Win!!");
  EXPECT_EQ((aWon ? a : b).Label("Coin"), "Coin: 100");
  EXPECT_EQ((aWon ? b : a).Label("Coin"), "Coin loss: 100");
  // And in plain words with the stake signed.
  EXPECT_EQ((aWon ? a : b).Label("ResultHeadline"), "You won!");
  EXPECT_EQ((aWon ? a : b).Label("ResultAmount"), "+100");
  EXPECT_EQ((aWon ? b : a).Label("ResultHeadline"), "You lost");
  EXPECT_EQ((aWon ? b : a).Label("ResultAmount"), "-100");
  EXPECT_EQ(Stored(aWon ? a : b), 1100);
  EXPECT_EQ(Stored(aWon ? b : a), 900);
  EXPECT_EQ(Pot(a) + Pot(b), 1);
  // Both boards ended where the server's did: every hash it checked agreed.
  EXPECT_EQ(BoardOf(TokensOf(a)).places, BoardOf(TokensOf(b)).places);
  EXPECT_GT(gameStats->hashChecks.load(), 0u);
  EXPECT_EQ(gameStats->hashMismatches.load(), 0u);
}

TEST_F(BoardOnlineTest, AnOpponentLeavingGivesTheOtherTheWinOnceAndPaysOnce) {
  Device& a = NewPlayer(1000, "Asha");
  Device& b = NewPlayer(1000, "Bina");
  Meet(a, b);
  ASSERT_TRUE(Until([&] { return Stored(a) == 900 && Stored(b) == 900; }));
  b.rooms->LeaveRoom(false);
  ASSERT_TRUE(Until([&] { return WinOf(a).called; }, 120));
  Frames(60);
  EXPECT_EQ(a.Label("WinRoLossText"), "Match Win!!");
  EXPECT_EQ(Stored(a), 1100);
  EXPECT_EQ(Stored(b), 900);
  EXPECT_EQ(Pot(a), 1);
  EXPECT_EQ(Pot(b), 0);
}

}  // namespace
}  // namespace khela::onlinetest

