#pragma once
// A small board for the board tests: a ring of 16 squares, Blue entering at square 0 and
// leaving at square 15, Green entering at square 8 and leaving at square 6 (so its path
// wraps round the ring's end), 3-square private columns, safe squares 0, 8 and 4, and
// four home slots per colour. Tokens are plain pieces with a tap box.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/home_base_manager.h"
#include "board/square.h"
#include "board/token.h"
#include "board/token_manager.h"
#include "board/waypoint_manager.h"
#include "online/recive_data.h"
#include "platform/engine/camera.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics2d.h"

namespace khela::test {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kRing = 16;
constexpr int kColumn = 3;
// Each colour's path: its start, the ring after it up to its gateway, its column.
constexpr int kPathLength = kRing + kColumn;

inline void Frames(Engine& e, int n) {
  for (int i = 0; i < n; ++i) e.Tick(kFrame);
}

struct MiniBoard {
  Engine engine;
  WaypointManager* waypoints = nullptr;
  HomeBaseManager* homes = nullptr;
  TokenManager* tokens = nullptr;
  ReciveData* hub = nullptr;
  std::vector<Square*> ring;

  MiniBoard() {
    engine.RegisterScene(0, "Mini", [this](Engine& e) { Build(e); });
    engine.LoadSceneNow(0);
  }

  static Vec2 RingPos(int i) {
    // A 4 x 4 square loop of 16 cells, clockwise.
    static const Vec2 cells[16] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, -1}, {4, -2}, {4, -3},
                                   {4, -4}, {3, -4}, {2, -4}, {1, -4}, {0, -4}, {0, -3}, {0, -2}, {0, -1}};
    return cells[i];
  }

  void Build(Engine& e) {
    GameObject& cam = e.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>().orthographicSize = 8;
    hub = &e.CreateObject("ReciveData").AddComponent<ReciveData>();
    GameObject& root = e.CreateObject("Waypoints");
    GameObject& pub = e.CreateObject("PublicWaypoints", root);
    for (int i = 0; i < kRing; ++i) {
      GameObject& s = e.CreateObject("Ring" + std::to_string(i), pub);
      s.transform().SetPosition(RingPos(i));
      Square& sq = s.AddComponent<Square>();
      sq.isSafe = i == 0 || i == 8 || i == 4;
      if (i == 0) s.SetTag("BlueStartingPoint");
      if (i == 15) s.SetTag("BlueGateway");
      if (i == 8) s.SetTag("GreenStartingPoint");
      if (i == 6) s.SetTag("GreenGateway");
      ring.push_back(&sq);
    }
    GameObject& priv = e.CreateObject("PrivateWaypoints", root);
    const char* cols[2] = {"PrivateBlueWaypoints", "PrivateGreenWaypoints"};
    for (int c = 0; c < 2; ++c) {
      GameObject& col = e.CreateObject(cols[c], priv);
      for (int j = 0; j < kColumn; ++j) {
        GameObject& s = e.CreateObject(std::string(cols[c]) + std::to_string(j), col);
        s.transform().SetPosition({c == 0 ? 1.0f + j * 0.5f : 3.0f - j * 0.5f, c == 0 ? -1.0f : -3.0f});
        s.AddComponent<Square>();
        if (j == kColumn - 1) s.SetTag("FinishPoint");
      }
    }
    waypoints = &root.AddComponent<WaypointManager>();
    waypoints->waypoints = &root;

    GameObject& hroot = e.CreateObject("HomeBases");
    const char* bases[2] = {"BlueHomeBasePoints", "GreenHomeBasePoints"};
    for (int b = 0; b < 2; ++b) {
      GameObject& base = e.CreateObject(bases[b], hroot);
      for (int s = 0; s < 4; ++s)
        e.CreateObject("Slot" + std::to_string(s), base)
            .transform()
            .SetPosition({b == 0 ? -3.0f - s : 7.0f + s, b == 0 ? 2.0f : -6.0f});
    }
    homes = &hroot.AddComponent<HomeBaseManager>();
    homes->homebases = &hroot;

    tokens = &e.CreateObject("TokenManager").AddComponent<TokenManager>();
    auto piece = [](Token::TokenType type) {
      return [type](Engine& en, Vec2 pos, float) -> GameObject& {
        GameObject& o = en.CreateObject("Piece");
        o.transform().SetPosition(pos);
        o.AddComponent<BoxCollider2D>().size = {0.8f, 0.8f};
        o.AddComponent<Token>().type = type;
        return o;
      };
    };
    tokens->playerBlueTemplate = piece(Token::TokenType::Blue);
    tokens->playerGreenTemplate = piece(Token::TokenType::Green);
  }

  // Creates the Blue and Green sets and lets the tokens start.
  void CreateTokens() {
    using T = Token::TokenType;
    using P = Token::TokenPlayer;
    tokens->Init(*waypoints, *homes, {T::Blue, T::Green}, {P::Human, P::Human});
    Frames(engine, 1);
  }

  Token& Blue(int i) { return *tokens->GetTokensOfType(Token::TokenType::Blue)[i]; }
  Token& Green(int i) { return *tokens->GetTokensOfType(Token::TokenType::Green)[i]; }

  // Brings a locked token out onto its starting square and lets it arrive.
  void Unlock(Token& t) {
    t.Unlock();
    RunUntil([&] { return t.State() == Token::TokenState::Idle; });
  }
  // Moves a token at rest and waits until every token is at rest again.
  void Move(Token& t, int n) {
    ASSERT_TRUE(t.MoveToken(n));
    RunUntil([&] { return !tokens->AnyAnimatingToken(); });
  }
  template <typename Pred>
  void RunUntil(Pred done, int maxFrames = 60 * 60) {
    for (int i = 0; i < maxFrames && !done(); ++i) engine.Tick(kFrame);
    ASSERT_TRUE(done()) << "condition not reached in " << maxFrames << " frames";
  }
};

}  // namespace khela::test
