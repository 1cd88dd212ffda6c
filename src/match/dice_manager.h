#pragma once
// DiceManager: finds the four dice, shows only the die of the colour whose turn it is,
// and forwards every throw with that colour.
#include <array>
#include <string_view>
#include <vector>

#include "board/token.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"

namespace khela {

class Dice;

class DiceManager : public Component {
 public:
  using OnDiceRolled = Event<int, Token::TokenType>;

  OnDiceRolled onDiceRolled;
  std::array<GameObject*, 4> placeHolders{};  // index = colour
  std::array<GameObject*, 4> dices{};
  Token::TokenType activeDice = Token::TokenType::Blue;

  void Init(const std::vector<Token::TokenType>& selected);
  void ShowDice(Token::TokenType type);
  Dice* GetCurrentActiveDice() const;
  void DeactivateAllDice();
  static GameObject* FindDiceFrom(GameObject* parent, std::string_view diceName);
  void DiceRolled(int diceNum);

 protected:
  void OnCreate() override;
};

}  // namespace khela
