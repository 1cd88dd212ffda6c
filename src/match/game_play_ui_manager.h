#pragma once
// GamePlayUIManager: while the back key (Escape) is held, asks whether to end the game;
// a yes goes back to the main menu.
#include "platform/engine/component.h"

namespace khela {

class QuestionDialog;

class GamePlayUIManager : public Component {
 public:
  QuestionDialog* questionDialog = nullptr;  // scene data

  static constexpr const char* kEndGameQuestion = "Are you sure want to end this game?";

  void GoToMainMenu();
  // Shows the end-game question (the back key, or the board's menu button).
  void AskToEnd();

 protected:
  void OnUpdate() override;
};

}  // namespace khela
