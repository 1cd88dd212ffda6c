/*
 * Leaves the match only through the question dialog: the menu scene loads from its yes callback,
 * and with no dialog set nothing happens.
 */
#include "match/game_play_ui_manager.h"

#include "match/question_dialog.h"
#include "platform/engine/engine.h"

namespace khela {

void GamePlayUIManager::OnUpdate() {
  if (engine().input().KeyHeld(Key::Escape)) AskToEnd();
}

void GamePlayUIManager::AskToEnd() {
  if (questionDialog) questionDialog->ShowDialog(kEndGameQuestion, [this] { GoToMainMenu(); }, nullptr);
}

void GamePlayUIManager::GoToMainMenu() { engine().LoadScene("MainMenu"); }

}  // namespace khela
