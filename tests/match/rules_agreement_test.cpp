// The board on screen and the shared rules agree: the same track and safe squares, and a
// whole match replayed on the rules' model (throws, lone moves, choices) reaches the same
// position after every move, so the server's model of a relayed match stays in lockstep.
#include <gtest/gtest.h>

#include <map>

#include "board/board_model.h"
#include "board_match.h"
#include "rules/board_rules.h"

namespace khela::test {
namespace {

using T = Token::TokenType;

TEST(RulesAgreement, TheBoardsPathsAreTheRulesTrack) {
  BoardMatch m(BoardMode::TwoHumans, 7, false);
  auto* wm = m.engine.FindComponent<WaypointManager>();
  ASSERT_NE(wm, nullptr);
  const TokenWaypoints::Path* paths[4] = {&wm->BlueWaypoints(), &wm->RedWaypoints(), &wm->GreenWaypoints(),
                                          &wm->YellowWaypoints()};
  std::map<Transform*, int> ringOf;  // a ring square's object -> the rules' ring index
  for (int k = 0; k < 4; ++k) {
    const auto colour = static_cast<rules::Colour>(k);
    ASSERT_EQ(static_cast<int>(paths[k]->size()), rules::kPathLength) << k;
    for (int i = 0; i < rules::kPathLength; ++i) {
      Transform* sq = (*paths[k])[i];
      const int ring = rules::RingSquareOf(colour, i);
      EXPECT_EQ(sq->gameObject().GetComponent<Square>()->Safe(), ring >= 0 && rules::IsSafeRingSquare(ring))
          << k << "/" << i;
      if (ring < 0) continue;
      auto [it, fresh] = ringOf.emplace(sq, ring);
      EXPECT_EQ(it->second, ring) << "one square, two ring places: " << k << "/" << i;
    }
  }
  EXPECT_EQ(static_cast<int>(ringOf.size()), rules::kRingLength);
}

TEST(RulesAgreement, AWholeMatchReplaysMoveForMoveOnTheModel) {
  BoardMatch m(BoardMode::ComputerVsComputer, 5);
  rules::Board model;
  int checks = 0;
  std::vector<std::string> faults;
  auto indexOf = [&](Token* t) {
    const auto& list = m.tokens->GetTokensOfType(t->Type());
    return static_cast<int>(std::find(list.begin(), list.end(), t) - list.begin());
  };
  // The computer chooses inside the throw's report: its choice is replayed on the model
  // with the number the turn manager took.
  m.opponent->onTokenSelected.Add([&](GameObject* go) {
    Token* t = go ? go->GetComponent<Token>() : nullptr;
    if (!t) return;
    const auto colour = static_cast<rules::Colour>(t->Type());
    const int die = m.turns->lastDiceNum;
    if (!rules::ApplyMove(model, colour, indexOf(t), die).moved) faults.push_back("the model refused a move");
  });
  m.tokens->onTokenAnimationsDone.Add([&] {
    ++checks;
    if (!(BoardOf(*m.tokens) == model)) faults.push_back("positions differ after check " + std::to_string(checks));
    if (rules::StateHash(BoardOf(*m.tokens)) != rules::StateHash(model)) faults.push_back("hashes differ");
    // At rest, every number offers the same tokens on both.
    for (T colour : {T::Blue, T::Green})
      for (int die = 1; die <= 6; ++die) {
        std::vector<int> board;
        for (Token* t : m.tokens->GetMovableTokens(colour, die)) board.push_back(indexOf(t));
        if (board != rules::MovableTokens(model, static_cast<rules::Colour>(colour), die))
          faults.push_back("movable tokens differ for " + std::to_string(die));
      }
  });
  for (int i = 0; i < 60 * 60 * 60 && !m.result->Over(); ++i) m.engine.Tick(kStep);
  ASSERT_TRUE(m.result->Over());
  EXPECT_TRUE(rules::HasFinished(model, static_cast<rules::Colour>(m.result->Winner())));
  EXPECT_GT(checks, 20);
  EXPECT_EQ(faults, std::vector<std::string>{});
}

}  // namespace
}  // namespace khela::test
