#pragma once
// GameMaster: holds the match choices (colours in turn order and who plays each) for the
// whole run of an engine. The first one kept across scenes stays; later copies remove
// themselves.
#include <optional>
#include <string_view>
#include <vector>

#include "board/token.h"
#include "platform/engine/component.h"
#include "platform/engine/object.h"

namespace khela {

class Engine;

// Who plays Blue and Green in a board match on this device.
enum class BoardMode { TwoHumans, HumanVsComputer, ComputerVsComputer };
// What the match scene (build index 2) holds: a board match on this device, the spin-wheel
// duel, or a board match against another device through a room.
enum class MatchKind { LocalBoard, Duel, OnlineBoard };

// "two-humans", "human-vs-computer", "computer-vs-computer"; nullopt for anything else.
std::optional<BoardMode> ParseBoardMode(std::string_view text);
const char* BoardModeName(BoardMode mode);

class GameMaster : public Component {
 public:
  // The surviving GameMaster of `engine`, or null.
  static GameMaster* instance(Engine& engine);

  const std::vector<Token::TokenType>& SelectedTokens() const { return selectedTokens_; }
  void SetSelectedTokens(std::vector<Token::TokenType> v) { selectedTokens_ = std::move(v); }
  const std::vector<Token::TokenPlayer>& SelectedTokenPlayers() const { return selectedTokenPlayers_; }
  void SetSelectedTokenPlayers(std::vector<Token::TokenPlayer> v) { selectedTokenPlayers_ = std::move(v); }

  // Sets the player kinds of Blue and Green for the mode (a match of Blue and Green).
  void SetBoardMode(BoardMode mode);
  MatchKind Kind() const { return kind_; }
  // The match scene holds the duel.
  void SetDuel() { kind_ = MatchKind::Duel; }
  // The match scene holds a board match of Blue (actor 1) against Green (actor 2), each
  // played by a person on its own device.
  void SetOnlineBoard();

  // A local match the player set up: `playerCount` colours (2 or 4), the player's own
  // `colour` first and the rest in the order the track runs (Blue, Red, Green, Yellow,
  // round); two players are the colour and the one across the board. Against the
  // computer the player's colour is Human and the others Computer; on one device all
  // are Human. False, changing nothing, for another count.
  bool SetLocalMatch(int playerCount, Token::TokenType colour, bool againstComputer);
  // Whether the board plays exactly SelectedTokens (a local set-up), rather than Blue
  // against Green. SetBoardMode clears it.
  bool PlaysChosenColours() const { return playsChosen_; }
  // The colours of a local match, as SetLocalMatch orders them.
  static std::vector<Token::TokenType> LocalColours(int playerCount, Token::TokenType colour);
  // When set, the app quits (exit code 0) once a board match has a winner.
  bool ExitWhenMatchEnds = false;

  // The surviving GameMaster, made (and kept across scenes) when there is none yet.
  static GameMaster& Ensure(Engine& engine);

 protected:
  void OnCreate() override;

 private:
  std::vector<Token::TokenType> selectedTokens_;
  std::vector<Token::TokenPlayer> selectedTokenPlayers_;
  bool playsChosen_ = false;
  MatchKind kind_ = MatchKind::LocalBoard;
};

}  // namespace khela
