// The board race: one move choice of the computer opponent, and whole computer-against-
// computer matches simulated headless on the fixed clock.
#include <benchmark/benchmark.h>

#include "ai/opponent_controller.h"
#include "board/token_manager.h"
#include "match/game_master.h"
#include "match/match_result.h"
#include "match/match_starter.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "scenes/board_scene.h"

namespace khela {
namespace {

constexpr double kStep = 1.0 / 60.0;

void Load(Engine& e, BoardMode mode) {
  e.RegisterScene(kBoardSceneIndex, kBoardSceneName, BuildBoardScene);
  GameMaster::Ensure(e).SetBoardMode(mode);
  e.LoadSceneNow(kBoardSceneIndex);
}

template <typename Pred>
void RunUntil(Engine& e, Pred done) {
  for (int i = 0; i < 60 * 3600 && !done(); ++i) e.Tick(kStep);  // an hour of game time at most
}

// A crowded middle game: every token of both colours out, spread round the track, then
// the choice for each number from 1 to 6.
void BM_OpponentMoveChoice(benchmark::State& state) {
  Log::SetStderr(false);
  Engine e;
  Load(e, BoardMode::ComputerVsComputer);
  auto* starter = e.FindComponent<MatchStarter>();
  starter->SetEnabled(false);  // the position is set up by hand; no turns run
  starter->CreateTokens();
  e.Tick(kStep);
  auto* tokens = e.FindComponent<TokenManager>();
  auto* ctrl = e.FindComponent<OpponentController>();
  ctrl->SetTokenManager(tokens);
  const int blueAt[4] = {3, 11, 19, 30}, greenAt[4] = {8, 16, 27, 41};
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < 4; ++i) {
      Token* t = tokens->GetTokensOfType(c == 0 ? Token::TokenType::Blue : Token::TokenType::Green)[i];
      t->Unlock();
      RunUntil(e, [&] { return t->State() == Token::TokenState::Idle; });
      t->MoveToken(c == 0 ? blueAt[i] : greenAt[i]);
      RunUntil(e, [&] { return !tokens->AnyAnimatingToken(); });
    }
  ctrl->currentTokenType = Token::TokenType::Blue;
  int n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ctrl->ChooseToken(1 + n % 6));
    ++n;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OpponentMoveChoice);

// One whole match from the scene load to a winner, on a 60 fps fixed step.
void BM_WholeComputerMatch(benchmark::State& state) {
  Log::SetStderr(false);
  uint64_t seed = 1;
  double gameSeconds = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    EngineOptions o;
    o.seed = seed++;
    Engine e(o);
    Load(e, BoardMode::ComputerVsComputer);
    auto* result = e.FindComponent<MatchResult>();
    RunUntil(e, [&] { return result->Over(); });
    if (!result->Over()) state.SkipWithError("a match did not end");
    gameSeconds += e.time().time;
    frames += e.time().frameCount;
  }
  state.SetItemsProcessed(state.iterations());  // matches per second
  state.counters["game_s_per_wall_s"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
  state.counters["frames_per_match"] = benchmark::Counter(static_cast<double>(frames) / state.iterations());
}
BENCHMARK(BM_WholeComputerMatch)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace khela

BENCHMARK_MAIN();
