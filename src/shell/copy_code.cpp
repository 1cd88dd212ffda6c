/*
 * Reads the label at the moment of the call, so later changes need another Copy().
 */
#include "shell/copy_code.h"

#include "platform/engine/engine.h"
#include "platform/engine/platform_hooks.h"
#include "platform/ui/text.h"

namespace khela {

void CopyCode::Copy() {
  if (Text_) engine().platform().SetClipboard(Text_->text);
}

}  // namespace khela
