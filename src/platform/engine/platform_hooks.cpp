/*
 * Default system-open hook: records and logs the target, launches nothing, reports success.
 */
#include "platform/engine/platform_hooks.h"

#include "platform/log/log.h"

namespace khela {

bool PlatformHooks::OpenWithSystem(const std::string& target) {
  lastOpened = target;
  Log::Info("Open with system: " + target);
  return true;
}

}  // namespace khela
