// Two games side by side in one process, their frames interleaved: a board match of a
// person against the computer on one engine, and a duel of two devices on the in-process
// server. Every piece of game state belongs to its engine, so neither game sees the other:
// each keeps its own choices, turn flag and sound player, and both end as alone.
#include <gtest/gtest.h>

#include "board/board_turn.h"
#include "match/board_match.h"
#include "online/spin_wheel.h"
#include "online_fixture.h"
#include "platform/media/audio_source.h"
#include "platform/ui/text.h"
#include "shell/game_sounds.h"
#include "shell/sound_manager.h"

namespace khela::onlinetest {
namespace {

using T = Token::TokenType;

class SideBySideTest : public OnlineTest {
 protected:
  // One frame of the board (a person's tap on Blue's open die or first offered token, or a
  // plain frame), then one frame of every device and the server.
  void Step() {
    test::BoardMatch& m = *board;
    if (!m.result->Over() && m.DieOpen(T::Blue) && m.engine.Get<BoardTurn>().canTurn) {
      m.TapWorld(m.engine.Find("DiceBlue")->transform().position());
      ++taps;
    } else if (auto offered = m.Offered(T::Blue); !m.result->Over() && !offered.empty()) {
      m.TapToken(*offered.front());
      ++taps;
    } else {
      m.engine.Tick(kStep);
    }
    Frames(1);
  }
  bool Both(const std::function<bool()>& done, int maxSteps = 1200) {
    for (int i = 0; i < maxSteps && !done(); ++i) Step();
    return done();
  }
  static SpinWheel& Wheel(Device& d) { return *d.engine->FindComponent<SpinWheel>(); }
  // Waits for the device's button, presses it and waits for the spin it starts.
  bool Spins(Device& d, const char* button) {
    if (!Both([&] { return d.Shown(button); }, 120)) return false;
    const int before = Wheel(d).TurnCount;
    d.Click(button);
    return Both([&] { return Wheel(d).TurnCount == before + 1; }, 120);
  }
  bool Settle(Device& a, Device& b) {
    return Both([&] { return !Wheel(a).spinning && !Wheel(b).spinning && Wheel(a).TurnCount == Wheel(b).TurnCount; });
  }

  std::unique_ptr<test::BoardMatch> board;
  int taps = 0;
};

TEST_F(SideBySideTest, ABoardMatchAgainstTheComputerAndADuelBothEndInOneProcess) {
  Device& a = NewPlayer(1000, "Asha");
  Device& b = NewPlayer(1000, "Bina");
  board = std::make_unique<test::BoardMatch>(BoardMode::HumanVsComputer, 11);
  test::BoardMatch& m = *board;
  const int32_t sum = Stored(a) + Stored(b);

  // The duel starts while the board plays.
  a.Click("PublicMatch");
  ASSERT_TRUE(Both([&] { return a.rooms->InRoom(); }));
  b.Click("PublicMatch");
  ASSERT_TRUE(Both([&] { return a.Shown("Duel") && b.Shown("Duel"); }));
  EXPECT_FALSE(m.engine.Find("Duel")) << "the duel reached the board's engine";
  ASSERT_NE(GameMaster::instance(*a.engine), nullptr);
  EXPECT_EQ(GameMaster::instance(*a.engine)->Kind(), MatchKind::Duel);
  EXPECT_EQ(GameMaster::instance(m.engine)->Kind(), MatchKind::LocalBoard);
  EXPECT_FALSE(a.engine->Get<BoardTurn>().canTurn) << "the board's turn flag reached a duel device";

  // Four spins, a stop and the last spin, with board frames between every duel frame.
  for (Device* d : {&a, &b, &a, &b}) {
    ASSERT_TRUE(Spins(*d, "SpinButton"));
    ASSERT_TRUE(Settle(a, b));
  }
  ASSERT_TRUE(Spins(a, "Exit"));
  ASSERT_TRUE(Both([&] { return Wheel(b).OtherDontwannaplay; }, 120));
  ASSERT_TRUE(Settle(a, b));
  ASSERT_TRUE(Spins(b, "DontPlay"));
  ASSERT_TRUE(Both([&] { return Wheel(a).resultShown() && Wheel(b).resultShown(); }));
  EXPECT_FALSE(m.result->Over()) << "the board ended before the duel: the games did not overlap";

  // The duel's end: six spins on both, the coins moved between the two and nowhere else.
  EXPECT_EQ(Wheel(a).TurnCount, 6);
  EXPECT_EQ(Wheel(b).TurnCount, 6);
  EXPECT_EQ(Stored(a) + Stored(b), sum);
  EXPECT_NE(Stored(a), 1000);
  EXPECT_EQ(a.Coin(), Stored(a));
  EXPECT_EQ(b.Coin(), Stored(b));
  EXPECT_EQ(a.Label("ResultCoinText"), "Coin: " + std::to_string(1000 - Stored(a)));

  // The board plays on to its winner while the duel's devices go back to the menu.
  ASSERT_TRUE(Both([&] { return m.result->Over(); }, 60 * 60 * 90));
  EXPECT_EQ(a.scene(), kMainMenu);
  EXPECT_EQ(b.scene(), kMainMenu);

  // The board's end: four tokens of the winner home, the result shown, the win sound on
  // the board's own sound player, and nothing of the duel's choices on its engine.
  const T winner = m.result->Winner();
  int finished = 0;
  for (Token* t : m.tokens->GetTokensOfType(winner)) finished += t->CurrentWaypointIndex() == m.PathLength(*t) - 1;
  EXPECT_EQ(finished, 4);
  EXPECT_TRUE(m.turns->MatchEnded());
  EXPECT_EQ(m.engine.Find("Canvas/ResultPanel/Card/Ribbon/resultText")->GetComponent<Text>()->text,
            std::string(TokenTypeName(winner)) + " wins!");
  ASSERT_NE(SoundManager::instance(m.engine), nullptr);
  EXPECT_EQ(&SoundManager::instance(m.engine)->engine(), &m.engine);
  EXPECT_EQ(SoundManager::instance(m.engine)->accentSource->clip, GameSounds::Get().win);
  EXPECT_EQ(GameMaster::instance(m.engine)->Kind(), MatchKind::LocalBoard);
  EXPECT_GT(taps, 20);
}

}  // namespace
}  // namespace khela::onlinetest
