#pragma once
// OpponentController: plays every colour whose player is the computer. Throws that
// colour's die with a number it draws itself and, once the die has shown the number,
// chooses one token by a fixed weighted score and reports it like a tap.
#include <vector>

#include "board/token.h"
#include "match/turn_player.h"
#include "platform/engine/component.h"

namespace khela {

class DiceManager;
class Engine;
class TokenManager;

struct MoveScoreParameterWeights {
  int32_t ToFinishPoint = 0;
  int32_t ToSafeSquare = 0;
  int32_t NoTokenBehind = 0;
  int32_t BeatsOther = 0;
  int32_t GetSum() const { return ToFinishPoint + ToSafeSquare + NoTokenBehind + BeatsOther; }
};

struct StayRiskScoreParameterWeights {
  int32_t AnyTokenBehind = 0;
};

// The weights every score of one engine's controllers uses (engine.Get<OpponentWeights>()):
// all zero until a controller starts.
struct OpponentWeights {
  explicit OpponentWeights(Engine&) {}
  MoveScoreParameterWeights defMoveScoreParamWeights{};
  StayRiskScoreParameterWeights defStayRiskScoreParamWeights{};
};

class OpponentController : public Component, public TurnPlayer {
 public:
  static constexpr int32_t BACK_RADIUS = 6;

  Token::TokenType currentTokenType = Token::TokenType::Blue;
  bool isStarted = false;
  int32_t minDiceNumber = 1;
  int32_t maxDiceNumber = 6;

  DiceManager* GetDiceManager() const { return diceManager_; }
  void SetDiceManager(DiceManager* d) override { diceManager_ = d; }
  TokenManager* GetTokenManager() const { return tokenManager_; }
  void SetTokenManager(TokenManager* t) override { tokenManager_ = t; }

  void StartTurn(Token::TokenType tokenType) override;
  void Play(int diceNum) override;
  // The token Play would choose (null when none), without raising anything.
  Token* ChooseToken(int diceNum) const;

  // --- scores: pure reads of the board ---
  int GetFinalScore(const Token& currToken, const std::vector<Token*>& others, int diceNum) const;
  int GetMoveScore(const MoveScoreParameterWeights& paramWeights, const Token& token, int diceNum) const;
  int GetStayRiskScore(const StayRiskScoreParameterWeights& paramWeights, const Token& token) const;
  static int IsToFinishPoint(const Token& token, int diceNum);
  static int IsToSafeSquare(const Token& token, int diceNum);
  static int IsNoTokenBehind(const Token& token, int diceNum);
  static int IsBeatsOther(const Token& token, int diceNum);
  static int IsInBeatRange(const Token& token);
  static bool IsInSafeSquare(const Token& token);

  // The shared weights of this controller's engine.
  OpponentWeights& Weights() const;
  // Sets them to the values a started controller uses.
  void SetDefaultWeights();

 protected:
  void OnStart() override;

 private:
  DiceManager* diceManager_ = nullptr;
  TokenManager* tokenManager_ = nullptr;
};

}  // namespace khela
