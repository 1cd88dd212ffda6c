#include "match/game_master.h"

#include "platform/engine/engine.h"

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

void GameMaster::OnCreate() {
  gameObject().KeepAcrossScenes();
  if (!instance) {
    instance = this;
  } else if (instance.get() != this) {
    engine().Destroy(gameObject());
  }
  using T = Token::TokenType;
  selectedTokens_ = {T::Blue, T::Red, T::Green, T::Yellow};
  selectedTokenPlayers_.assign(4, Token::TokenPlayer::Human);
}

void GameMaster::SetBoardMode(BoardMode mode) {
  using P = Token::TokenPlayer;
  const P blue = mode == BoardMode::ComputerVsComputer ? P::Computer : P::Human;
  const P green = mode == BoardMode::TwoHumans ? P::Human : P::Computer;
  for (size_t i = 0; i < selectedTokens_.size() && i < selectedTokenPlayers_.size(); ++i) {
    if (selectedTokens_[i] == Token::TokenType::Blue) selectedTokenPlayers_[i] = blue;
    if (selectedTokens_[i] == Token::TokenType::Green) selectedTokenPlayers_[i] = green;
  }
}

GameMaster& GameMaster::Ensure(Engine& engine) {
  if (GameMaster* gm = instance.get()) return *gm;
  return engine.CreateObject("GameMaster").AddComponent<GameMaster>();
}

}  // namespace khela
