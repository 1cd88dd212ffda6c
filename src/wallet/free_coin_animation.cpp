/*
 * Destroys the whole label object, not just this component.
 */
#include "wallet/free_coin_animation.h"

#include "platform/engine/engine.h"

namespace khela {

void FreeCoinAnimation::DestroyThis() { engine().Destroy(gameObject()); }

}  // namespace khela
