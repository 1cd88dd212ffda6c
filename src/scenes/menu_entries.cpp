/*
 * Starts local play: a tap opens the set-up panel if one is assigned, and otherwise the mode is
 * stored in GameMaster before the board scene is loaded, so it is already in place there.
 */
#include "scenes/menu_entries.h"

#include "match/game_master.h"
#include "platform/engine/engine.h"
#include "scenes/board_scene.h"
#include "scenes/board_setup_panel.h"

namespace khela {

void MenuEntries::PlayComputer() {
  if (setup) return setup->Open(true);
  GameMaster::Ensure(engine()).SetBoardMode(BoardMode::HumanVsComputer);
  engine().LoadScene(kBoardSceneIndex);
}

void MenuEntries::PlayOnDevice() {
  if (setup) return setup->Open(false);
  GameMaster::Ensure(engine()).SetBoardMode(BoardMode::TwoHumans);
  engine().LoadScene(kBoardSceneIndex);
}

}  // namespace khela
