/*
 * Decides whether board input is let through, asking the engine afresh on each call. Keys need an
 * uncovered board; a pointer press must also miss the widgets.
 */
#include "board/board_input.h"

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/ui/event_system.h"
#include "platform/ui/layer.h"

namespace khela {

bool BoardCovered(Engine& engine) {
  if (!engine.Get<LayerStack>().Open().empty()) return true;
  for (BoardCover* c : engine.FindComponents<BoardCover>())
    if (c->gameObject().activeInHierarchy()) return true;
  return false;
}

bool BoardTakesPointer(Engine& engine) {
  return !BoardCovered(engine) && !engine.Get<EventSystem>().IsPointerOverWidget();
}

bool BoardTakesKeys(Engine& engine) { return !BoardCovered(engine); }

}  // namespace khela
