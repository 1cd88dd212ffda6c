// Whole matches on the fixed clock, with the rules checked on every frame.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "board/square.h"
#include "board_match.h"
#include "platform/media/audio_source.h"
#include "platform/ui/image_widget.h"
#include "platform/ui/text.h"
#include "scenes/board_theme.h"
#include "shell/game_sounds.h"
#include "shell/sound_manager.h"

namespace khela::test {
namespace {

using S = Token::TokenState;
using T = Token::TokenType;

// Watches a running match and records every broken rule.
struct RuleWatch {
  // The constructor's listeners capture this, so the watch must stay at one address for as long as
  // its match ticks. Broken rules are collected as text instead of asserted on the spot, and
  // ExpectWinner compares the whole list with an empty one at the end.
  BoardMatch& m;
  std::vector<std::string> faults;
  std::map<Token*, int> moveFrom;  // where each moving token set out
  std::vector<T> throwsBy;         // colour of every reported throw, in order
  std::vector<int> throwValues;
  // Starting at Blue means the first reported pass must name another colour, or it counts as a
  // fault.
  T lastTurnColour = T::Blue;
  int passes = 0;

  explicit RuleWatch(BoardMatch& match) : m(match) {
    for (Token* t : m.tokens->TokenComps())
      t->onStateChanged.Add([this, t](S from, S to) {
        // The index has already taken its first step when MovingForward is reported, hence the
        // minus one. A token that leaves index 4 reads 5 here and stores 4; after a throw of 3 it
        // must come to rest at 7.
        if (to == S::MovingForward) moveFrom[t] = t->CurrentWaypointIndex() - 1;
        if (from == S::MovingForward && to == S::Idle && t->CurrentWaypointIndex() != moveFrom[t] + m.turns->lastDiceNum)
          faults.push_back(t->gameObject().name() + " moved from " + std::to_string(moveFrom[t]) + " to " +
                           std::to_string(t->CurrentWaypointIndex()) + " on a " + std::to_string(m.turns->lastDiceNum));
      });
    m.dice->onDiceRolled.Add([this](int n, T colour) {
      // The previous throw is read before this one is appended, and the empty check covers the
      // first throw. Blue 6 then Blue 2 passes; Blue 2 then Blue 5 is a fault.
      if (!throwsBy.empty() && throwsBy.back() == colour && throwValues.back() != 6)
        faults.push_back(std::string(TokenTypeName(colour)) + " threw again after a " + std::to_string(throwValues.back()));
      throwsBy.push_back(colour);
      throwValues.push_back(n);
    });
    m.turns->onNextTurn.Add([this](T colour) {
      if (colour == lastTurnColour) faults.push_back("the turn passed to the colour that had it");
      lastTurnColour = colour;
      ++passes;
    });
  }

  // Checked once a frame.
  void Check() {
    for (Token* t : m.tokens->TokenComps()) {
      // Indices start at 0, so a path of 10 squares ends at 9. The destination is tested as well,
      // which catches a bad move before the token gets there.
      const int last = m.PathLength(*t) - 1;
      if (t->CurrentWaypointIndex() > last || t->Waypoints()->DestWaypointIndex() > last)
        faults.push_back(t->gameObject().name() + " overshot");
    }
    // The checks below are meant for a board at rest, since scales and squares can be in between
    // during a move. The overshoot check applies in every frame, so it comes before this return.
    if (m.tokens->AnyAnimatingToken()) return;
    for (Token* t : m.tokens->TokenComps())
      if (t->CurrentSquare() && t->transform().localScale().x < 0.15f)
        faults.push_back(t->gameObject().name() + " shrank to " + std::to_string(t->transform().localScale().x) +
                         " among " + std::to_string(t->CurrentSquare()->Tokens().size()));
    // Two idle Blues on a square give a set of size 1 and pass; a Blue and a Green give size 2,
    // which is allowed only where Safe() is true. Moving tokens and tokens without a square are
    // left out.
    std::map<Square*, std::set<T>> colours;
    for (Token* t : m.tokens->TokenComps())
      if (Square* s = t->CurrentSquare(); s && t->State() == S::Idle) colours[s].insert(t->Type());
    for (auto& [sq, set] : colours)
      if (set.size() > 1 && !sq->Safe()) faults.push_back("two colours at rest on " + sq->gameObject().name());
    for (auto& [sq, set] : colours) {
      size_t here = 0;
      // Each comparison adds 0 or 1, so this counts the idle tokens that name the square. The
      // square's own list must have the same size: two listed with one idle there is a fault.
      for (Token* t : m.tokens->TokenComps()) here += t->CurrentSquare() == sq && t->State() == S::Idle;
      if (sq->Tokens().size() != here) faults.push_back(sq->gameObject().name() + " lost count of its tokens");
    }
  }
};

// Over() is asserted first because the callers' loops also stop at their pass limit. A failed
// ASSERT returns from this helper only, so the calling test carries on.
void ExpectWinner(BoardMatch& m, RuleWatch& w) {
  ASSERT_TRUE(m.result->Over());
  const T winner = m.result->Winner();
  int finished = 0;
  for (Token* t : m.tokens->GetTokensOfType(winner)) finished += t->CurrentWaypointIndex() == m.PathLength(*t) - 1;
  EXPECT_EQ(finished, 4);
  EXPECT_EQ(m.result->HolderOf(winner)->transform().childCount(), 4);
  EXPECT_TRUE(m.engine.Find("Canvas/ResultPanel"));
  // The result panel names the winner on a ribbon of its colour, with the turns played.
  EXPECT_EQ(m.engine.Find("Canvas/ResultPanel/Card/Ribbon/resultText")->GetComponent<Text>()->text,
            std::string(TokenTypeName(winner)) + " wins!");
  EXPECT_EQ(m.engine.Find("Canvas/ResultPanel/Card/Ribbon")->GetComponent<ImageWidget>()->color,
            board_theme::kColours[static_cast<int>(winner)]);
  EXPECT_EQ(m.engine.Find("Canvas/ResultPanel/Card/resultTurns")->GetComponent<Text>()->text,
            "after " + std::to_string(m.turns->TurnCount()) + " turns");
  ASSERT_TRUE(SoundManager::instance(m.engine));
  EXPECT_EQ(SoundManager::instance(m.engine)->accentSource->clip, GameSounds::Get().win);
  EXPECT_TRUE(m.turns->MatchEnded());
  // Comparing with an empty vector makes a failure print the broken rules themselves.
  EXPECT_EQ(w.faults, std::vector<std::string>{});
  EXPECT_GT(w.passes, 20);
  // Nothing happens after the end: no die opens again.
  const size_t throws = w.throwsBy.size();
  for (int i = 0; i < 300; ++i) m.engine.Tick(kStep);
  EXPECT_EQ(w.throwsBy.size(), throws);
  EXPECT_FALSE(m.DieOpen(T::Blue) || m.DieOpen(T::Green));
}

TEST(WholeMatchTest, ComputerAgainstComputerPlaysToAWinner) {
  for (uint64_t seed : {1u, 2u, 3u}) {
    BoardMatch m(BoardMode::ComputerVsComputer, seed);
    RuleWatch w(m);
    // The limit of 216000 frames keeps a stalled match from hanging the test; ExpectWinner then
    // fails on Over().
    for (int i = 0; i < 60 * 60 * 60 && !m.result->Over(); ++i) {
      m.engine.Tick(kStep);
      w.Check();
      ASSERT_FALSE(ReciveData::CanTurn(m.engine)) << "no person plays here";
    }
    SCOPED_TRACE("seed " + std::to_string(seed));
    ExpectWinner(m, w);
  }
}

TEST(WholeMatchTest, APersonTappingAgainstTheComputerPlaysToAWinner) {
  BoardMatch m(BoardMode::HumanVsComputer, 11);
  RuleWatch w(m);
  int taps = 0;
  bool greenShown = false;
  for (int i = 0; i < 60 * 60 * 90 && !m.result->Over(); ++i) {
    // Blue is the person: tap the open die, then the first offered token.
    if (m.DieOpen(T::Blue) && ReciveData::CanTurn(m.engine)) {
      m.TapWorld(m.engine.Find("DiceBlue")->transform().position());
      ++taps;
    } else if (auto offered = m.Offered(T::Blue); !offered.empty()) {
      m.TapToken(*offered.front());
      ++taps;
    } else {
      m.engine.Tick(kStep);
    }
    w.Check();
    // The flag follows the die shown at the start of each frame.
    if (greenShown && m.dice->activeDice == T::Green) {
      EXPECT_FALSE(ReciveData::CanTurn(m.engine));
    }
    // Stored after the check and read in the next pass, so the flag is tested only when Green's
    // die was shown in two passes running. The first pass with Green is exempt.
    greenShown = m.dice->activeDice == T::Green;
  }
  ExpectWinner(m, w);
  EXPECT_GT(taps, 20);
}

// Two boards in one process, their frames interleaved: the person's turns on one never
// open or close input on the other, and both play to a winner by the rules.
TEST(WholeMatchTest, TwoBoardsSideBySideKeepTheirOwnTurns) {
  BoardMatch person(BoardMode::HumanVsComputer, 11);
  BoardMatch computers(BoardMode::ComputerVsComputer, 2);
  RuleWatch personRules(person), computerRules(computers);
  int taps = 0;
  for (int i = 0; i < 60 * 60 * 90 && !(person.result->Over() && computers.result->Over()); ++i) {
    // Once the person's board is over, both tap conditions are false and it falls through to Tick,
    // so it keeps running while the other board finishes.
    if (!person.result->Over() && person.DieOpen(T::Blue) && ReciveData::CanTurn(person.engine)) {
      person.TapWorld(person.engine.Find("DiceBlue")->transform().position());
      ++taps;
    } else if (auto offered = person.Offered(T::Blue); !person.result->Over() && !offered.empty()) {
      person.TapToken(*offered.front());
      ++taps;
    } else {
      person.engine.Tick(kStep);
    }
    personRules.Check();
    computers.engine.Tick(kStep);
    computerRules.Check();
    ASSERT_FALSE(ReciveData::CanTurn(computers.engine)) << "a person's turn reached the computers' board";
  }
  {
    // The braces end each trace before the next begins, so a failure names one board only.
    SCOPED_TRACE("the person's board");
    ExpectWinner(person, personRules);
  }
  {
    SCOPED_TRACE("the computers' board");
    ExpectWinner(computers, computerRules);
  }
  EXPECT_GT(taps, 20);
}

}  // namespace
}  // namespace khela::test
