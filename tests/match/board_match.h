#pragma once
// The real board scene, loaded on the fixed clock, with handles on its parts and helpers
// to throw a die, tap a token and set up a position before the turns begin.
#include <gtest/gtest.h>

#include <functional>

#include "ai/opponent_controller.h"
#include "board/square.h"
#include "board/token_manager.h"
#include "board/waypoint_manager.h"
#include "match/dice.h"
#include "match/dice_manager.h"
#include "match/game_master.h"
#include "match/match_result.h"
#include "match/match_starter.h"
#include "match/turn_manager.h"
#include "online/recive_data.h"
#include "platform/engine/camera.h"
#include "platform/engine/engine.h"
#include "platform/ui/rect_transform.h"
#include "scenes/board_scene.h"
#include "support/scratch_dir.h"

namespace khela::test {

constexpr double kStep = 1.0 / 60.0;

struct BoardMatch {
  // The match's own data folder: its settings (the sound switch, say) never reach
  // another test running at the same time.
  testing::ScratchDir data;
  Engine engine;
  MatchStarter* starter = nullptr;
  TokenManager* tokens = nullptr;
  TurnManager* turns = nullptr;
  DiceManager* dice = nullptr;
  OpponentController* opponent = nullptr;
  MatchResult* result = nullptr;

  // `startTurns` false: the tokens are made but the first turn waits for StartTurns().
  explicit BoardMatch(BoardMode mode, uint64_t seed = 7, bool startTurns = true)
      : BoardMatch([mode](GameMaster& gm) { gm.SetBoardMode(mode); }, seed, startTurns) {}
  // The choices made on GameMaster by `choose` (a local set-up, say).
  BoardMatch(const std::function<void(GameMaster&)>& choose, uint64_t seed, bool startTurns = true)
      : engine(Options(seed, data.path().string())) {
    engine.RegisterScene(kBoardSceneIndex, kBoardSceneName, BuildBoardScene);
    choose(GameMaster::Ensure(engine));
    engine.LoadSceneNow(kBoardSceneIndex);
    starter = engine.FindComponent<MatchStarter>();
    tokens = engine.FindComponent<TokenManager>();
    turns = engine.FindComponent<TurnManager>();
    dice = engine.FindComponent<DiceManager>();
    opponent = engine.FindComponent<OpponentController>();
    result = engine.FindComponent<MatchResult>();
    if (!startTurns) {
      starter->SetEnabled(false);
      starter->CreateTokens();
    }
    engine.Tick(kStep);
  }
  static EngineOptions Options(uint64_t seed, const std::string& dataDir) {
    EngineOptions o;
    o.seed = seed;
    o.dataDir = dataDir;
    return o;
  }

  void StartTurns() {
    starter->StartTurns();
    engine.Tick(kStep);
  }

  Token& Blue(int i) { return *tokens->GetTokensOfType(Token::TokenType::Blue)[i]; }
  Token& Green(int i) { return *tokens->GetTokensOfType(Token::TokenType::Green)[i]; }
  int PathLength(const Token& t) const { return static_cast<int>(t.Waypoints()->Waypoints().size()); }

  bool RunUntil(const std::function<bool()>& done, double maxSeconds = 120) {
    for (int i = 0; i < maxSeconds * 60 && !done(); ++i) engine.Tick(kStep);
    return done();
  }
  // Set-up before the turns start: a token out and moved to path index `index`.
  void Place(Token& t, int index) {
    t.Unlock();
    ASSERT_TRUE(RunUntil([&] { return t.State() == Token::TokenState::Idle; }));
    if (index > 0) {
      ASSERT_TRUE(t.MoveToken(index));
      ASSERT_TRUE(RunUntil([&] { return !tokens->AnyAnimatingToken(); }));
    }
    ASSERT_EQ(t.CurrentWaypointIndex(), index);
  }

  // The current colour's die is shown and waits for its player's throw.
  bool DieOpen(Token::TokenType colour) const {
    Dice* d = dice->GetCurrentActiveDice();
    return dice->activeDice == colour && d && d->gameObject().activeInHierarchy() && d->enableUserInteraction &&
           !d->rolling;
  }
  // Waits for the colour's open die and throws `n` as a tap would; returns when it is reported.
  void Throw(Token::TokenType colour, int n) {
    ASSERT_TRUE(RunUntil([&] { return DieOpen(colour); })) << "die of " << TokenTypeName(colour) << " never opened";
    Dice* d = dice->GetCurrentActiveDice();
    bool reported = false;
    auto h = d->onDiceRolled.Add([&](int) { reported = true; });
    d->StartRoutine(d->RollDice(n));
    ASSERT_TRUE(RunUntil([&] { return reported; }, 3));
    d->onDiceRolled.Remove(h);
  }
  // Presses and releases the pointer at a world point.
  void TapWorld(Vec2 world) {
    const Vec2 screen = engine.mainCamera()->WorldToScreen(world);
    engine.input().FeedPointerPress(screen);
    engine.Tick(kStep);
    engine.input().FeedPointerRelease(screen);
    engine.Tick(kStep);
  }
  void TapToken(Token& t) { TapWorld(t.transform().position()); }
  // Presses and releases the pointer on the centre of the interface object at `path`.
  void Click(const char* path) {
    GameObject* o = engine.Find(path);
    ASSERT_NE(o, nullptr) << path;
    const Vec2 at = RectTransform::Of(*o).ScreenCenter();
    engine.input().FeedPointerPress(at);
    engine.Tick(kStep);
    engine.input().FeedPointerRelease(at);
    engine.Tick(kStep);
  }
  std::vector<Token*> Offered(Token::TokenType colour) const {
    std::vector<Token*> out;
    for (Token* t : tokens->GetTokensOfType(colour))
      if (t->SelectionMode()) out.push_back(t);
    return out;
  }
};

}  // namespace khela::test
