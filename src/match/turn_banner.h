#pragma once
// TurnBanner: one line at the top of the board telling the players what the match waits
// for: "Blue to throw", "Green threw 4", "Blue: choose a token", "Green is thinking".
#include <string>

#include "platform/engine/component.h"

namespace khela {

class DiceManager;
class Text;
class TokenManager;
class TurnManager;

class TurnBanner : public Component {
 public:
  TurnManager* turnManager = nullptr;
  TokenManager* tokenManager = nullptr;
  DiceManager* diceManager = nullptr;
  Text* label = nullptr;

  // What the banner shows now.
  std::string Describe() const;

 protected:
  void OnStart() override;
  void OnLateUpdate() override;

 private:
  std::string lastThrow_;
};

}  // namespace khela
