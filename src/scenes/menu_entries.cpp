#include "scenes/menu_entries.h"

#include "match/game_master.h"
#include "platform/engine/engine.h"
#include "scenes/board_scene.h"

namespace khela {

void MenuEntries::PlayComputer() {
  GameMaster::Ensure(engine()).SetBoardMode(BoardMode::HumanVsComputer);
  engine().LoadScene(kBoardSceneIndex);
}

void MenuEntries::PlayOnDevice() {
  GameMaster::Ensure(engine()).SetBoardMode(BoardMode::TwoHumans);
  engine().LoadScene(kBoardSceneIndex);
}

}  // namespace khela
