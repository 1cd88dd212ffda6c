/*
 * Keeps the match set-up as two parallel arrays: entry i of the players says who plays entry i of
 * the colours. The menu-side setters rewrite both arrays together with the match kind, and the
 * board scene reads them later. One instance per engine is registered in an InstanceSlot and
 * outlives scene changes.
 */
#include "match/game_master.h"

#include "platform/engine/engine.h"
#include "platform/engine/instance_slot.h"

namespace khela {

std::optional<BoardMode> ParseBoardMode(std::string_view text) {
  if (text == "two-humans") return BoardMode::TwoHumans;
  if (text == "human-vs-computer") return BoardMode::HumanVsComputer;
  if (text == "computer-vs-computer") return BoardMode::ComputerVsComputer;
  return std::nullopt;
}

const char* BoardModeName(BoardMode mode) {
  switch (mode) {
    case BoardMode::TwoHumans: return "two-humans";
    case BoardMode::HumanVsComputer: return "human-vs-computer";
    case BoardMode::ComputerVsComputer: return "computer-vs-computer";
  }
  return "?";
}

GameMaster* GameMaster::instance(Engine& engine) { return engine.Get<InstanceSlot<GameMaster>>().instance.get(); }

void GameMaster::OnCreate() {
  gameObject().KeepAcrossScenes();
  // The first instance takes the slot; a later one finds it occupied and destroys its own object,
  // so choices already made survive a scene that brings another copy.
  Ref<GameMaster>& slot = engine().Get<InstanceSlot<GameMaster>>().instance;
  if (!slot) {
    slot = this;
  } else if (slot.get() != this) {
    engine().Destroy(gameObject());
  }
  using T = Token::TokenType;
  selectedTokens_ = {T::Blue, T::Red, T::Green, T::Yellow};
  selectedTokenPlayers_.assign(4, Token::TokenPlayer::Human);
}

std::vector<Token::TokenType> GameMaster::LocalColours(int playerCount, Token::TokenType colour) {
  // Round the board in the direction tokens move: Red's start, Green's, Yellow's, Blue's.
  using T = Token::TokenType;
  // The list must hold every colour, since the search below stops only on a match.
  const T round[4] = {T::Red, T::Green, T::Yellow, T::Blue};
  int at = 0;
  while (round[at] != colour) ++at;
  // Opposite colours are two steps apart in the round. Green is at 1, so two players give Green
  // and round[3], Blue; four players starting from Yellow give Yellow, Blue, Red, Green.
  if (playerCount == 2) return {colour, round[(at + 2) % 4]};
  if (playerCount != 4) return {};
  return {colour, round[(at + 1) % 4], round[(at + 2) % 4], round[(at + 3) % 4]};
}

bool GameMaster::SetLocalMatch(int playerCount, Token::TokenType colour, bool againstComputer) {
  // The colours are worked out before any member is touched, so a refused count leaves the earlier
  // set-up whole.
  std::vector<Token::TokenType> colours = LocalColours(playerCount, colour);
  if (colours.empty()) return false;
  selectedTokenPlayers_.assign(colours.size(), againstComputer ? Token::TokenPlayer::Computer : Token::TokenPlayer::Human);
  // The player's own colour is first in the list, so four colours against the computer become
  // Human, Computer, Computer, Computer.
  selectedTokenPlayers_[0] = Token::TokenPlayer::Human;
  selectedTokens_ = std::move(colours);
  playsChosen_ = true;
  kind_ = MatchKind::LocalBoard;
  return true;
}

void GameMaster::SetBoardMode(BoardMode mode) {
  using P = Token::TokenPlayer;
  using T = Token::TokenType;
  // A local set-up may have left two colours or another order. Without one, arrays given through
  // the setters are kept.
  if (playsChosen_) {  // back from a local set-up: the start-up arrays again
    selectedTokens_ = {T::Blue, T::Red, T::Green, T::Yellow};
    selectedTokenPlayers_.assign(4, P::Human);
  }
  playsChosen_ = false;
  kind_ = MatchKind::LocalBoard;
  const P blue = mode == BoardMode::ComputerVsComputer ? P::Computer : P::Human;
  const P green = mode == BoardMode::TwoHumans ? P::Human : P::Computer;
  // Red and Yellow keep their kinds: from the start-up arrays, HumanVsComputer gives Human, Human,
  // Computer, Human.
  for (size_t i = 0; i < selectedTokens_.size() && i < selectedTokenPlayers_.size(); ++i) {
    if (selectedTokens_[i] == Token::TokenType::Blue) selectedTokenPlayers_[i] = blue;
    if (selectedTokens_[i] == Token::TokenType::Green) selectedTokenPlayers_[i] = green;
  }
}

void GameMaster::SetOnlineBoard() {
  // This has to come first, because SetBoardMode sets the kind to LocalBoard.
  SetBoardMode(BoardMode::TwoHumans);
  kind_ = MatchKind::OnlineBoard;
}

GameMaster& GameMaster::Ensure(Engine& engine) {
  if (GameMaster* gm = instance(engine)) return *gm;
  return engine.CreateObject("GameMaster").AddComponent<GameMaster>();
}

}  // namespace khela
