/*
 * Decides when a board match is won. Each time the token manager reports its tokens at rest, newly
 * finished tokens are turned into marker objects under their colour's holder, and the holders are
 * then counted. The first colour with enough markers ends the turn loop, fills the result panel
 * and is announced to listeners; later reports are ignored.
 */
#include "match/match_result.h"

#include <iostream>
#include <string>

#include "board/sound_player.h"
#include "board/token_manager.h"
#include "match/game_master.h"
#include "match/turn_manager.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/ui/text.h"

namespace khela {

void MatchResult::Watch(TokenManager& tm, TurnManager& turns) {
  tokenManager_ = &tm;
  turnManager_ = &turns;
  tm.onTokenAnimationsDone.Add([this] { TokensAtRest(); });
}

GameObject* MatchResult::HolderOf(Token::TokenType type) const {
  switch (type) {
    case Token::TokenType::Blue: return PlayerBlue;
    case Token::TokenType::Red: return PlayerRed;
    case Token::TokenType::Green: return PlayerGreen;
    case Token::TokenType::Yellow: return PlayerYellow;
  }
  return nullptr;
}

void MatchResult::TokensAtRest() {
  if (over_ || !tokenManager_) return;
  for (Token* t : tokenManager_->TokenComps()) {
    const TokenWaypoints* w = t->Waypoints();
    // The finished_ set gives a token one marker however often it is seen resting on its last
    // square.
    if (!w || finished_.count(t) || t->State() != Token::TokenState::Idle) continue;
    // The last square has index size - 1, so on a path of 5 squares a token counts at index 4. The
    // cast keeps an empty path at -1 instead of wrapping round.
    if (w->CurrentWaypointIndex() != static_cast<int>(w->Waypoints().size()) - 1) continue;
    finished_.insert(t);
    if (GameObject* holder = HolderOf(t->Type())) engine().CreateObject(t->gameObject().name() + "Home", *holder);
  }
  // Markers added above count in this same pass, so a fourth token home wins at once. Colours are
  // checked in creation order, and a colour without a holder cannot win.
  for (auto& [type, list] : tokenManager_->Tokens()) {
    GameObject* holder = HolderOf(type);
    if (!holder || holder->transform().childCount() < kTokensToWin) continue;
    // Set before listeners run, so a further rest report cannot announce a second winner.
    over_ = true;
    winner_ = type;
    const int turns = turnManager_ ? turnManager_->TurnCount() : 0;
    if (turnManager_) turnManager_->EndMatch();
    const std::string line = std::string(TokenTypeName(type)) + " wins";
    if (resultText) resultText->text = line + "!";
    if (resultPanel) resultPanel->SetActive(true);
    PlayAccentSfx(engine(), winAudioClip);
    Log::Info("Match over: " + line + " after " + std::to_string(turns) + " turns");
    if (onMatchOver.HasListeners()) onMatchOver.Raise(type, turns);
    // Quitting comes after the event, so listeners have already received the result.
    if (GameMaster* gm = GameMaster::instance(engine()); gm && gm->ExitWhenMatchEnds) {
      std::cout << "Winner: " << TokenTypeName(type) << "\nTurns: " << turns << std::endl;
      engine().Quit(0);
    }
    return;
  }
}

void MatchResult::GoToMainMenu() { engine().LoadScene("MainMenu"); }

}  // namespace khela
