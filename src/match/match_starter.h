#pragma once
// MatchStarter: wires and starts a board match once the board's own start-up has run
// (paths, home bases and dice found): the token manager, the dice manager, the computer
// opponent, the result watch and the turn manager, with the colours and player kinds
// kept by GameMaster, then the first turn.
#include "platform/engine/component.h"

namespace khela {

class BoardHighlighter;
class DiceManager;
class HomeBaseManager;
class MatchResult;
class TokenManager;
class TurnManager;
class TurnPlayer;
class WaypointManager;

class MatchStarter : public Component {
 public:
  WaypointManager* waypointManager = nullptr;
  HomeBaseManager* homeBaseManager = nullptr;
  TokenManager* tokenManager = nullptr;
  DiceManager* diceManager = nullptr;
  TurnManager* turnManager = nullptr;
  TurnPlayer* opponentCtrl = nullptr;
  BoardHighlighter* highlighter = nullptr;
  MatchResult* matchResult = nullptr;

  // Both steps below, once.
  void StartMatch();
  // Step one: the token manager creates the sets with GameMaster's colours and kinds.
  void CreateTokens();
  // Step two: dice, opponent, result watch and turn manager, then the first turn.
  void StartTurns();
  bool Started() const { return started_; }

 protected:
  void OnStart() override { StartMatch(); }

 private:
  bool Ready() const;

  bool tokensCreated_ = false;
  bool started_ = false;
};

}  // namespace khela
