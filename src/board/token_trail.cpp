/*
 * Ends the mark by destroying its whole game object, not just this component.
 */
#include "board/token_trail.h"

#include "platform/engine/engine.h"

namespace khela {

void TokenTrail::AnimationDone() { engine().Destroy(gameObject()); }

}  // namespace khela
