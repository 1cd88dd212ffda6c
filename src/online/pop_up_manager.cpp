/*
 * Writes the message into its label, if set, and destroys the whole owning object on closing.
 */
#include "online/pop_up_manager.h"

#include "platform/engine/engine.h"
#include "platform/ui/text.h"

namespace khela {

void PopUpManager::SetMassage(const std::string& text) {
  if (PopUp) PopUp->text = text;
}

void PopUpManager::DestroyThis() { engine().Destroy(gameObject()); }

}  // namespace khela
