/*
 * Returns by loading scene 1, the index the shell uses for its main menu.
 */
#include "shell/game_canvas.h"

#include "platform/engine/engine.h"

namespace khela {

void GameCanvas::Back() { engine().LoadScene(1); }

}  // namespace khela
