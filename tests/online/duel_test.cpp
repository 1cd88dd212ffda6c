// The spin-wheel duel on two devices of the real app against the server's duel: the
// start, turns, the stop button, the last-spin exchange, the result and its stars, the
// opponent leaving, and what the server refuses.
#include <gtest/gtest.h>

#include "online/online_match.h"
#include "online/spin_wheel.h"
#include "online/stake_match_manager.h"
#include "platform/media/tween.h"
#include "platform/ui/rect_transform.h"
#include "wallet/coins_manager.h"
#include "online_fixture.h"

namespace khela::onlinetest {
namespace {

class DuelTest : public OnlineTest {
 protected:
  // Two players in a public duel; `a` is actor 1.
  void Meet(Device& a, Device& b) {
    a.Click("PublicMatch");
    ASSERT_TRUE(Until([&] { return a.rooms->InRoom(); }));
    b.Click("PublicMatch");
    ASSERT_TRUE(Until([&] { return a.Shown("Duel") && b.Shown("Duel"); }));
    ASSERT_EQ(a.rooms->LocalActorNumber(), 1);
    Frames(2);
  }
  static SpinWheel& Wheel(Device& d) { return *d.engine->FindComponent<SpinWheel>(); }
  // Runs frames until both wheels rest on the same spin, and one more for the buttons.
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
};

TEST(DuelResultTest, TheStarTableOfTheResult) {
  struct Case {
    int32_t c, T;
    std::optional<std::array<bool, 3>> stars;
  } cases[] = {
      {1000, 1000, std::array<bool, 3>{true, true, true}},   {600, 1000, std::array<bool, 3>{true, false, true}},
      {400, 1000, std::array<bool, 3>{true, false, false}},  {200, 1000, std::array<bool, 3>{false, false, false}},
      {-100, 1000, std::array<bool, 3>{false, false, false}}, {1200, 1000, std::array<bool, 3>{true, false, true}},
  };
  for (const Case& k : cases) EXPECT_EQ(SpinWheel::Stars(k.c, k.T), k.stars) << k.c << " of " << k.T;
}

TEST_F(DuelTest, StartsWithBothInTheRoomExchangingNamesAndTheServersPrizes) {
  Device& a = NewPlayer(1000, "Asha");
  Device& b = NewPlayer(1000, "Bina");
  a.Click("PublicMatch");
  ASSERT_TRUE(Until([&] { return a.rooms->InRoom(); }));
  Frames(30);
  // Alone in the room: still searching, nothing of the duel shown.
  EXPECT_TRUE(a.Shown("SearchingPanel"));
  EXPECT_FALSE(a.Shown("Duel"));
  b.Click("PublicMatch");
  ASSERT_TRUE(Until([&] { return a.Shown("Duel") && b.Shown("Duel"); }));
  Frames(3);
  EXPECT_FALSE(a.Shown("SearchingPanel"));
  EXPECT_EQ(a.Label("OthersName"), "Bina");
  EXPECT_EQ(b.Label("OthersName"), "Asha");
  EXPECT_EQ(Wheel(a).OtherPlayerID, b.id);
  EXPECT_EQ(Wheel(b).OtherPlayerID, a.id);
  const std::vector<int32_t> prizes{10, 50, 20, 100, 5, 200, 30, 70};
  EXPECT_EQ(Wheel(a).prize, prizes);
  EXPECT_EQ(a.Label("Sector5"), "200");
  EXPECT_FLOAT_EQ(Wheel(a).anglePerItem, 45);
  // Actor 1 spins first; the stop button waits for the second spin.
  EXPECT_TRUE(a.Shown("SpinButton"));
  EXPECT_FALSE(b.Shown("SpinButton"));
  EXPECT_FALSE(a.Shown("Exit"));
  EXPECT_EQ(Wheel(a).LastORExit->text, "Last Spin");
  EXPECT_EQ(Wheel(b).LastORExit->text, "Exit");
  // The idle countdown of actor 1's turn, on both devices.
  ASSERT_TRUE(Until([&] { return !a.Label("CountdownText").empty() && !b.Label("CountdownText").empty(); }));
  EXPECT_NE(a.Label("CountdownText").find("Your turn"), std::string::npos);
  EXPECT_NE(b.Label("CountdownText").find("Opponent's turn"), std::string::npos);
}

// The coins a stopped wheel moved fly on both devices: to the spinner's coins on the
// spinner's device, from its own coins to the opponent's on the other, and land within
// a second.
TEST_F(DuelTest, CoinsFlyTowardsWhomTheStoppedWheelPaid) {
  Device& a = NewPlayer(1000, "Asha");
  Device& b = NewPlayer(1000, "Bina");
  Meet(a, b);
  auto flying = [](Device& d) {
    std::vector<GameObject*> out;
    for (Transform* t : d.Find("CoinFlights")->transform().children())
      if (t->gameObject().activeSelf()) out.push_back(&t->gameObject());
    return out;
  };
  auto centre = [](Device& d, const char* label) { return RectTransform::Of(*d.Find(label)).rect().Center(); };
  ASSERT_TRUE(Spins(a, "SpinButton"));
  Frames(30);
  EXPECT_TRUE(flying(a).empty() && flying(b).empty());  // nothing flies while the wheel turns
  ASSERT_TRUE(Until([&] { return !Wheel(a).spinning && !Wheel(b).spinning; }, 1200));
  struct Side {
    Device& d;
    const char* from;
    const char* to;
  } sides[] = {{a, "OthersCoin", "MyCoin"}, {b, "MyCoin", "OthersCoin"}};
  for (const Side& side : sides) {
    std::vector<GameObject*> coins = flying(side.d);
    ASSERT_EQ(coins.size(), static_cast<size_t>(SpinWheel::kCoinsPerFlight));
    const Vec2 from = centre(side.d, side.from), to = centre(side.d, side.to);
    for (GameObject* coin : coins) {
      MoveTween* move = coin->GetComponent<MoveTween>();
      ASSERT_NE(move, nullptr);
      EXPECT_NEAR(move->from().y, from.y, 1);
      EXPECT_NEAR(move->target().x, to.x, 0.01);
      EXPECT_NEAR(move->target().y, to.y, 0.01);
    }
  }
  Frames(61);
  EXPECT_TRUE(flying(a).empty() && flying(b).empty());
}

TEST_F(DuelTest, SpinsAlternateAndAStopGetsOneAnswerThenBothShowTheResult) {
  Device& a = NewPlayer(1000, "Asha");
  Device& b = NewPlayer(1000, "Bina");
  Meet(a, b);
  const int32_t sum = Stored(a) + Stored(b);

  ASSERT_TRUE(Spins(a, "SpinButton"));
  Frames(2);
  // Mid-spin: the same target on both, nobody may spin or stop, balances unchanged.
  EXPECT_TRUE(Wheel(a).spinning);
  EXPECT_TRUE(Wheel(b).spinning);
  EXPECT_FALSE(a.Shown("SpinButton") || b.Shown("SpinButton") || a.Shown("Exit") || b.Shown("Exit"));
  EXPECT_EQ(a.Label("MyCoin"), "0");
  // The server booked the spin already; the balance shown waits for the wheel.
  ASSERT_TRUE(Until([&] { return Stored(a) != 1000; }, 10));
  EXPECT_EQ(a.Label("MyBalance"), "Balance 1000");
  ASSERT_TRUE(Settle(a, b));
  EXPECT_FLOAT_EQ(a.Find("DuelWheel")->transform().localRotation(), b.Find("DuelWheel")->transform().localRotation());
  // The coins moved show once the wheel stopped: net on both sides, opposite.
  const int32_t firstNet = a.engine->FindComponent<StakeMatchManager>()->net();
  EXPECT_GT(firstNet, 0);
  EXPECT_EQ(a.Label("MyCoin"), std::to_string(firstNet));
  EXPECT_EQ(a.Label("OthersCoin"), std::to_string(-firstNet));
  EXPECT_EQ(b.Label("MyCoin"), std::to_string(-firstNet));
  EXPECT_EQ(a.Label("MyBalance"), "Balance " + std::to_string(1000 + firstNet));
  EXPECT_EQ(a.Coin(), 1000 + firstNet);
  EXPECT_EQ(b.Coin(), 1000 - firstNet);
  // Actor 2's turn, and no stop after one spin.
  EXPECT_TRUE(b.Shown("SpinButton"));
  EXPECT_FALSE(b.Shown("Exit"));
  EXPECT_FALSE(a.Shown("SpinButton"));

  ASSERT_TRUE(Spins(b, "SpinButton"));
  ASSERT_TRUE(Settle(a, b));
  ASSERT_TRUE(Spins(a, "SpinButton"));
  ASSERT_TRUE(Settle(a, b));
  ASSERT_TRUE(Spins(b, "SpinButton"));
  ASSERT_TRUE(Settle(a, b));
  // From the second spin the player whose turn it is may stop.
  EXPECT_TRUE(a.Shown("Exit"));
  EXPECT_FALSE(b.Shown("Exit"));
  ASSERT_TRUE(Spins(a, "Exit"));
  // The stop reaches the other device: its caption, and the last-spin button after the replay.
  ASSERT_TRUE(Until([&] { return Wheel(b).OtherDontwannaplay; }, 120));
  EXPECT_EQ(Wheel(b).LastORExit->text, "Last Spin");
  ASSERT_TRUE(Settle(a, b));
  EXPECT_TRUE(b.Shown("DontPlay"));
  EXPECT_FALSE(b.Shown("SpinButton"));
  ASSERT_TRUE(Spins(b, "DontPlay"));
  ASSERT_TRUE(Until([&] { return Wheel(a).resultShown() && Wheel(b).resultShown(); }, 1200));
  EXPECT_EQ(Wheel(a).TurnCount, 6);
  EXPECT_EQ(Wheel(b).TurnCount, 6);
  EXPECT_TRUE(a.Shown("WinCanvers"));
  // Net loss on one side is the net gain on the other; the server's books agree.
  const int32_t aLoss = 1000 - Stored(a);
  EXPECT_EQ(a.Label("ResultCoinText"), "Coin: " + std::to_string(aLoss));
  EXPECT_EQ(b.Label("ResultCoinText"), "Coin: " + std::to_string(-aLoss));
  // Each says it in words with the coins signed: the loser's loss, the winner's gain.
  struct Said { Device& d; int32_t gained; } said[] = {{a, -aLoss}, {b, aLoss}};
  for (const Said& x : said) {
    EXPECT_EQ(x.d.Label("ResultHeadline"), x.gained > 0 ? "You won!" : x.gained < 0 ? "You lost" : "A draw");
    EXPECT_EQ(x.d.Label("ResultAmount"), x.gained > 0   ? "+" + std::to_string(x.gained)
                                         : x.gained < 0 ? "-" + std::to_string(-x.gained)
                                                        : "0");
    // The balance display, still through the duel, counts to the end balance now.
    EXPECT_TRUE(Until([&] { return x.d.Label("CoinText") == std::to_string(x.d.Coin()); }, 90));
  }
  EXPECT_EQ(Stored(a) + Stored(b), sum);
  EXPECT_EQ(a.Coin(), Stored(a));
  EXPECT_EQ(b.Coin(), Stored(b));
  // The server wrote the match log; 8 s later both are back on the menu.
  nlohmann::json log = server.OperatorGet("MatchLog/" + a.id + "Vs" + b.id);
  ASSERT_TRUE(log.is_string()) << log.dump();
  EXPECT_EQ(nlohmann::json::parse(log.get<std::string>())["MyCoin"], Stored(a));
  ASSERT_TRUE(Until([&] { return a.scene() == kMainMenu && b.scene() == kMainMenu; }, 9 * 60 + 60));
}

TEST_F(DuelTest, ABalanceUnder250EndsTheDuelFromTheSecondSpinOnBothDevices) {
  // Every segment pays 20; the balances are set once the duel has started.
  games::GameConfig twenties;
  twenties.duelPrizes = {20, 20};
  UseGames(twenties);
  struct Case {
    const char* name;
    int32_t first, second;  // balances before the first spin
    bool endsAfterSecond;
  } cases[] = {
      // Actor 1 has 260 after its first spin, loses 20 on the second: 240 at its turn.
      {"first under 250 at its turn", 240, 1000, true},
      // Actor 2 is under 250 after the first spin: not an end yet.
      {"second under after the first spin", 1000, 260, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Device& a = NewPlayer(1000, "a" + std::to_string(n));
    Device& b = NewPlayer(1000, "b" + std::to_string(n++));
    Meet(a, b);
    server.OperatorSet("users/" + a.id + "/CoinData", c.first);
    server.OperatorSet("users/" + b.id + "/CoinData", c.second);
    ASSERT_TRUE(Spins(a, "SpinButton"));
    ASSERT_TRUE(Settle(a, b));
    EXPECT_FALSE(Wheel(a).resultShown() || Wheel(b).resultShown());  // never after the first spin
    ASSERT_TRUE(Spins(b, "SpinButton"));
    ASSERT_TRUE(Settle(a, b));
    Frames(30);
    EXPECT_EQ(Wheel(a).resultShown(), c.endsAfterSecond);
    EXPECT_EQ(Wheel(b).resultShown(), c.endsAfterSecond);
    if (!c.endsAfterSecond) {
      EXPECT_TRUE(a.Shown("SpinButton"));
    }
    devices.clear();
  }
}

TEST_F(DuelTest, TheServerRefusesSpinsOutOfTurnTwiceAndAfterTheEnd) {
  Device& a = NewPlayer(1000, "Asha");
  Device& b = NewPlayer(1000, "Bina");
  Meet(a, b);
  auto ask = [&](Device& d, const char* method) {
    Task<nlohmann::json> t = d.rooms->Request(method, {});
    EXPECT_TRUE(Until([&] { return t.IsCompleted(); }, 60));
    return t.IsFaulted() ? t.error().code : 0;
  };
  EXPECT_EQ(ask(b, "Spin"), 32021);  // actor 1's turn
  EXPECT_EQ(ask(a, "Stop"), 32024);  // no stop before two spins
  EXPECT_EQ(ask(a, "Spin"), 0);
  EXPECT_EQ(ask(b, "Spin"), 32022);  // the wheel still turns
  EXPECT_EQ(ask(a, "Spin"), 32021);  // twice in a row
  ASSERT_TRUE(Settle(a, b));
  const int32_t aStored = Stored(a), bStored = Stored(b);
  EXPECT_EQ(ask(a, "Spin"), 32021);
  EXPECT_EQ(Stored(a), aStored);
  EXPECT_EQ(Stored(b), bStored);
  EXPECT_EQ(Wheel(a).TurnCount, 1);
}

// The balance display holds the starting balance through the duel, whatever the spins
// booked; Play again on the result leaves the room for a new search, not the menu.
TEST_F(DuelTest, PlayAgainLooksForANewDuelAndTheBalanceWaitsForTheResult) {
  Device& a = NewPlayer(1000, "Asha");
  Device& b = NewPlayer(1000, "Bina");
  Meet(a, b);
  ASSERT_TRUE(Spins(a, "SpinButton"));
  ASSERT_TRUE(Settle(a, b));
  ASSERT_NE(a.Coin(), 1000);
  EXPECT_EQ(a.Label("CoinText"), "1000");
  ASSERT_TRUE(Spins(b, "SpinButton"));
  ASSERT_TRUE(Settle(a, b));
  ASSERT_TRUE(Spins(a, "Exit"));
  ASSERT_TRUE(Settle(a, b));
  ASSERT_TRUE(Spins(b, "DontPlay"));
  ASSERT_TRUE(Until([&] { return Wheel(a).resultShown() && Wheel(b).resultShown(); }, 1200));
  EXPECT_TRUE(Until([&] { return a.Label("CoinText") == std::to_string(a.Coin()); }, 90));
  a.Click("PlayAgain");
  ASSERT_TRUE(Until([&] { return !a.rooms->InRoom(); }, 120));
  Frames(3);
  EXPECT_EQ(a.scene(), kMatchSceneIndex);
  ASSERT_TRUE(Until([&] { return a.rooms->InRoom(); }, 240)) << "no new search";
  EXPECT_TRUE(a.Shown("SearchingPanel"));
  EXPECT_FALSE(a.Shown("Duel"));
}

// Cancel on the search leaves the waiting room: the next player who looks is not seated
// with the one who went back to the menu.
TEST_F(DuelTest, CancellingTheSearchLeavesTheRoomForTheMenu) {
  Device& a = NewPlayer(1000, "Asha");
  Device& b = NewPlayer(1000, "Bina");
  a.Click("PublicMatch");
  ASSERT_TRUE(Until([&] { return a.rooms->InRoom() && a.Shown("CancelSearch"); }));
  a.Click("CancelSearch");
  ASSERT_TRUE(Until([&] { return a.scene() == kMainMenu && !a.rooms->InRoom(); }, 240));
  b.Click("PublicMatch");
  ASSERT_TRUE(Until([&] { return b.rooms->InRoom(); }));
  Frames(60);
  EXPECT_EQ(b.rooms->PlayerCount(), 1);
  EXPECT_TRUE(b.Shown("SearchingPanel"));
}

// The server decides a duel when the deciding spin is drawn and says so when its wheel
// stops; a press in between is refused as too late. That refusal takes the spin button
// away for good (the result follows); a press refused while the server's wheel still
// turns gives it back.
TEST_F(DuelTest, ASpinRefusedAsTooLateDoesNotComeBackOneRefusedWhileTheWheelTurnsDoes) {
  // The server's wheel turns a second longer than the devices' (as behind a slow link):
  // each device's replay stops while the server still waits on it.
  games::GameConfig slow;
  slow.duelPrizes = {20, 20};
  slow.wheelSecondsPerTurn = SpinWheel::kSecondsPerTurn + 1;
  UseGames(slow);
  Device& a = NewPlayer(1000, "Asha");
  Device& b = NewPlayer(1000, "Bina");
  Meet(a, b);
  auto refusedOnce = [&](Device& d) {
    EXPECT_TRUE(d.Shown("SpinButton"));
    d.Click("SpinButton");
    return Until([&] { return !Wheel(d).Status->text.empty(); }, 60);
  };
  // Still turning on the server: refused, and the button comes back for this turn.
  ASSERT_TRUE(Spins(a, "SpinButton"));
  ASSERT_TRUE(Until([&] { return !Wheel(b).spinning; }, 1200));
  Frames(1);
  ASSERT_TRUE(refusedOnce(b));
  EXPECT_EQ(Wheel(b).Status->text, "The wheel is still turning");
  Frames(2);
  EXPECT_TRUE(b.Shown("SpinButton"));
  ASSERT_TRUE(Until([&] { return Wheel(a).TurnCount == 1 && !Wheel(a).spinning; }, 120));
  Frames(70);  // the server's wheel has stopped
  ASSERT_TRUE(Spins(b, "SpinButton"));
  ASSERT_TRUE(Until([&] { return !Wheel(a).spinning && !Wheel(b).spinning; }, 1200));
  Frames(70);
  // Decided: a falls under 250 with the next spin; a's press comes too late for the server.
  server.OperatorSet("users/" + b.id + "/CoinData", 250);
  ASSERT_TRUE(Spins(a, "SpinButton"));
  ASSERT_TRUE(Until([&] { return !Wheel(b).spinning; }, 1200));
  Frames(1);
  ASSERT_FALSE(Wheel(b).resultShown());
  ASSERT_TRUE(refusedOnce(b));
  EXPECT_EQ(Wheel(b).Status->text, "The match has ended");
  for (int i = 0; i < 40 && !Wheel(b).resultShown(); ++i) {
    Frames(1);
    EXPECT_FALSE(b.Shown("SpinButton") || b.Shown("Exit")) << "frame " << i;
  }
  EXPECT_TRUE(Until([&] { return Wheel(b).resultShown(); }, 120));
}

TEST_F(DuelTest, TheOneWhoStaysGetsALastSpinWhenTheOpponentLeaves) {
  Device& a = NewPlayer(1000, "Asha");
  Device& b = NewPlayer(1000, "Bina");
  Meet(a, b);
  ASSERT_TRUE(Spins(a, "SpinButton"));
  ASSERT_TRUE(Settle(a, b));
  const int32_t sum = Stored(a) + Stored(b);
  b.rooms->LeaveRoom(true);
  ASSERT_TRUE(Until([&] { return Wheel(a).OtherPlayerNetWorkLoss; }, 120));
  EXPECT_EQ(Wheel(a).LastORExit->text, "Last Spin");
  Frames(2);
  EXPECT_TRUE(a.Shown("DontPlay"));
  ASSERT_TRUE(Spins(a, "DontPlay"));
  ASSERT_TRUE(Until([&] { return Wheel(a).resultShown(); }, 1200));
  EXPECT_EQ(Stored(a) + Stored(b), sum);
  EXPECT_TRUE(server.OperatorGet("MatchLog/" + a.id + "Vs" + b.id).is_string());
}

}  // namespace
}  // namespace khela::onlinetest
