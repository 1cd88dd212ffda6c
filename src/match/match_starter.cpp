/*
 * Starts a board match in two guarded steps: first the tokens are created from the stored choices,
 * then dice, result watching and turns are wired up to those tokens. StartMatch does both, but a
 * caller may run them separately, in that order. Each step takes effect once.
 */
#include "match/match_starter.h"

#include "board/board_highlighter.h"
#include "board/home_base_manager.h"
#include "board/token_manager.h"
#include "board/waypoint_manager.h"
#include "match/dice_manager.h"
#include "match/game_master.h"
#include "match/match_result.h"
#include "match/turn_manager.h"
#include "match/turn_player.h"

namespace khela {

// The result watcher is not required, so a match can run without one.
bool MatchStarter::Ready() const {
  return waypointManager && homeBaseManager && tokenManager && diceManager && turnManager && opponentCtrl && highlighter;
}

void MatchStarter::StartMatch() {
  CreateTokens();
  StartTurns();
}

void MatchStarter::CreateTokens() {
  // The flag is set only once everything is present, so a call made too early can be repeated.
  if (tokensCreated_ || !Ready()) return;
  tokensCreated_ = true;
  // These defaults serve a board that runs without a GameMaster.
  std::vector<Token::TokenType> colours{Token::TokenType::Blue, Token::TokenType::Red, Token::TokenType::Green,
                                        Token::TokenType::Yellow};
  std::vector<Token::TokenPlayer> players(4, Token::TokenPlayer::Human);
  bool chosen = false;
  if (GameMaster* gm = GameMaster::instance(engine())) {
    colours = gm->SelectedTokens();
    players = gm->SelectedTokenPlayers();
    chosen = gm->PlaysChosenColours();
  }
  if (chosen)
    tokenManager->InitChosen(*waypointManager, *homeBaseManager, colours, players);
  else
    tokenManager->Init(*waypointManager, *homeBaseManager, colours, players);
}

void MatchStarter::StartTurns() {
  // Without tokens this returns with started_ still false, so it can be called again after
  // CreateTokens.
  if (started_ || !tokensCreated_) return;
  started_ = true;
  // The dice of the colours that really play (the token manager's, in turn order).
  std::vector<Token::TokenType> playing;
  // The created tokens are the source here, not the selection: four colours may be selected while
  // only Blue and Green were created, and then just two holders are shown.
  for (auto& [type, list] : tokenManager->Tokens()) playing.push_back(type);
  diceManager->Init(playing);
  opponentCtrl->SetDiceManager(diceManager);
  if (matchResult) matchResult->Watch(*tokenManager, *turnManager);
  turnManager->Init(*tokenManager, *diceManager, *opponentCtrl, *highlighter);
  turnManager->StartFirstTurn();
}

}  // namespace khela
