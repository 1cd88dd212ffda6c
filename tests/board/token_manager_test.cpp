// The token manager's sets, queries, selection switch and animations-done event.
#include <gtest/gtest.h>

#include "board/board_highlighter.h"
#include "mini_board.h"

namespace khela::test {
namespace {

using S = Token::TokenState;
using T = Token::TokenType;
using P = Token::TokenPlayer;

TEST(TokenManagerTest, InitMakesBlueThenGreenFourEachLockedInTheirSlots) {
  MiniBoard b;
  b.tokens->Init(*b.waypoints, *b.homes, {T::Blue, T::Red, T::Green, T::Yellow}, {P::Human, P::Human, P::Computer, P::Human});
  const auto& map = b.tokens->Tokens();
  // This is fatal on failure because the lines below index map[0] and map[1]. Four colours were
  // requested, so a size of two also proves that Red and Yellow get no entry.
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map[0].first, T::Blue);
  EXPECT_EQ(map[1].first, T::Green);
  for (int c = 0; c < 2; ++c) {
    ASSERT_EQ(map[c].second.size(), 4u);
    for (int i = 0; i < 4; ++i) {
      Token* t = map[c].second[i];
      EXPECT_EQ(t->State(), S::Locked);
      EXPECT_EQ(t->Type(), map[c].first);
      EXPECT_EQ(t->gameObject().name(), std::string(c == 0 ? "Blue" : "Green") + "Token" + std::to_string(i));
      const auto& slots = c == 0 ? b.homes->BlueHomeBase() : b.homes->GreenHomeBase();
      // The position in the token list is also the slot number: token i must stand exactly on slot
      // i of its own colour.
      EXPECT_EQ(t->transform().position(), slots[i]->position());
    }
  }
  // Each side plays as the kind chosen for its colour.
  EXPECT_EQ(b.Blue(0).Player(), P::Human);
  // Green is third in the colour list, so its kind comes from the third entry, Computer. Pairing
  // kinds by place in the finished list would give Green the second entry, Human, and fail here.
  EXPECT_EQ(b.Green(3).Player(), P::Computer);
}

// Each case breaks one rule alone. Five colours with five kinds match in length but exceed four,
// while two colours with one kind are few enough but uneven.
TEST(TokenManagerTest, InitRefusesMoreThanFourColoursOrUnevenArrays) {
  for (auto [sel, kinds] : {std::pair<std::vector<T>, std::vector<P>>{{T::Blue, T::Red, T::Green, T::Yellow, T::Blue}, std::vector<P>(5, P::Human)},
                            std::pair<std::vector<T>, std::vector<P>>{{T::Blue, T::Green}, {P::Human}}}) {
    MiniBoard b;
    b.tokens->Init(*b.waypoints, *b.homes, sel, kinds);
    EXPECT_TRUE(b.tokens->Tokens().empty());
    // Looking the object up by name also catches a token that was created before the refusal and
    // merely left out of the list.
    EXPECT_EQ(b.engine.Find("BlueToken0"), nullptr);
  }
}

TEST(TokenManagerTest, QueriesFollowStatesAndExactMoves) {
  MiniBoard b;
  b.CreateTokens();
  // With all four tokens locked, a six offers the whole colour and a five offers none, so a locked
  // token counts as movable only on a six.
  EXPECT_EQ(b.tokens->GetMovableTokens(T::Blue, 6), b.tokens->GetTokensOfType(T::Blue));
  EXPECT_TRUE(b.tokens->GetMovableTokens(T::Blue, 5).empty());
  // Token 1 out and on to the finishing square; token 2 out and near the end.
  b.Unlock(b.Blue(1));
  b.Move(b.Blue(1), 6);
  b.Move(b.Blue(1), 6);
  b.Move(b.Blue(1), 6);  // index 18: the finishing square
  ASSERT_EQ(b.Blue(1).CurrentWaypointIndex(), kPathLength - 1);
  b.Unlock(b.Blue(2));
  b.Move(b.Blue(2), 6);
  b.Move(b.Blue(2), 6);  // index 12
  EXPECT_EQ(b.tokens->GetLockedTokens(T::Blue), (std::vector<Token*>{&b.Blue(0), &b.Blue(3)}));
  EXPECT_EQ(b.tokens->GetUnlockedTokens(T::Blue), (std::vector<Token*>{&b.Blue(1), &b.Blue(2)}));
  for (int n = 1; n <= 6; ++n) {
    auto movable = b.tokens->GetMovableTokens(T::Blue, n);
    EXPECT_EQ(std::count(movable.begin(), movable.end(), &b.Blue(1)), 0) << n;  // finished: never movable
    EXPECT_EQ(std::count(movable.begin(), movable.end(), &b.Blue(2)), 1) << n;  // 12 + 6 = 18 still fits
  }
  // A six joins both rules: locked tokens 0 and 3 may come out, and token 2 fits with 12 + 6 = 18.
  // Token 1 is left out since 18 + 6 passes the end. Vectors are compared, so token order matters
  // too.
  EXPECT_EQ(b.tokens->GetMovableTokens(T::Blue, 6), (std::vector<Token*>{&b.Blue(0), &b.Blue(2), &b.Blue(3)}));
}

TEST(TokenManagerTest, AnimationsDoneWaitsForEveryReturningToken) {
  MiniBoard b;
  b.CreateTokens();
  for (int i : {0, 1}) {
    b.Unlock(b.Green(i));
    b.Move(b.Green(i), 2);  // both on ring 10
  }
  Token& blue = b.Blue(0);
  b.Unlock(blue);
  // Nine squares put Blue one short of ring 10, so the single step below lands on both Green
  // tokens at once.
  b.Move(blue, 9);
  int done = 0;
  // The listeners are added only after the set-up moves, so those moves are not counted.
  b.tokens->onTokenAnimationsDone.Add([&] { ++done; });
  std::vector<bool> lockedWhenDone;
  b.tokens->onTokenAnimationsDone.Add([&] {
    // The states are sampled inside the event, not afterwards. Raising it when only the first
    // captured token was locked would record false, and raising it twice would make the vector
    // longer than the expected single entry.
    lockedWhenDone.push_back(b.Green(0).State() == S::Locked && b.Green(1).State() == S::Locked);
  });
  ASSERT_TRUE(blue.MoveToken(1));
  b.RunUntil([&] { return blue.State() == S::Idle; });
  EXPECT_EQ(done, 0);  // the mover is home but the captured are still walking
  b.RunUntil([&] { return !b.tokens->AnyAnimatingToken(); });
  EXPECT_EQ(done, 1);
  EXPECT_EQ(lockedWhenDone, std::vector<bool>{true});
}

TEST(TokenManagerTest, APlainMoveAndAnUnlockEachRaiseDoneOnce) {
  MiniBoard b;
  b.CreateTokens();
  int done = 0;
  b.tokens->onTokenAnimationsDone.Add([&] { ++done; });
  b.Unlock(b.Blue(0));
  EXPECT_EQ(done, 1);
  // A move over four squares must raise the event once for the whole move, not once for each
  // square, so the count goes from 1 to 2.
  b.Move(b.Blue(0), 4);
  EXPECT_EQ(done, 2);
}

TEST(TokenManagerTest, ChoosingOneTokenSwitchesOffItsWholeColour) {
  MiniBoard b;
  b.CreateTokens();
  b.tokens->EnableSelectionMode(T::Blue);
  b.tokens->EnableSelectionMode(T::Green);
  bool allOffWhenLaterListenerRuns = false;
  b.Blue(2).onTokenSelected.Add([&](GameObject*) {
    // The flag starts false outside and becomes true only here, so the test also fails if the
    // listener is not called. One token still in selection mode turns it back to false.
    allOffWhenLaterListenerRuns = true;
    for (Token* t : b.tokens->GetTokensOfType(T::Blue)) allOffWhenLaterListenerRuns &= !t->SelectionMode();
  });
  b.Blue(2).SelectToken();
  EXPECT_TRUE(allOffWhenLaterListenerRuns);
  // Choosing a Blue token must leave the other colour's offer standing.
  for (Token* t : b.tokens->GetTokensOfType(T::Green)) EXPECT_TRUE(t->SelectionMode());
  // Out of selection mode a replayed tap raises nothing.
  int raised = 0;
  b.Blue(2).onTokenSelected.Add([&](GameObject*) { ++raised; });
  b.Blue(2).SelectToken();
  EXPECT_EQ(raised, 0);
}

TEST(BoardHighlighterTest, HighlightAddsAndStopHidesAll) {
  Engine e;
  BoardHighlighter& h = e.CreateObject("H").AddComponent<BoardHighlighter>();
  GameObject* objs[4];
  for (int i = 0; i < 4; ++i) {
    objs[i] = &e.CreateObject("h" + std::to_string(i));
    // All four start inactive, so an active object below can only be the work of Highlight.
    objs[i]->SetActive(false);
  }
  h.blueHighlight = objs[0];
  h.redHighlight = objs[1];
  h.greenHighlight = objs[2];
  h.yellowHighlight = objs[3];
  h.Highlight(T::Blue);
  // The second call must not clear the first: Blue is still expected to be active afterwards, and
  // Red, which was not asked for, stays off.
  h.Highlight(T::Green);
  EXPECT_TRUE(objs[0]->activeSelf());
  EXPECT_FALSE(objs[1]->activeSelf());
  EXPECT_TRUE(objs[2]->activeSelf());
  h.StopHighlight();
  for (auto* o : objs) EXPECT_FALSE(o->activeSelf());
}

}  // namespace
}  // namespace khela::test
