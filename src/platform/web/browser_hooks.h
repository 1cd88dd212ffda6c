#pragma once
// The browser's answers to the engine's device questions: reachability from the
// browser's own online flag (and the link to the server, as on the desktop), the
// clipboard kept in the page and handed to the browser's clipboard, and addresses
// opened in a new tab.
#include <string>

#include "platform/engine/platform_hooks.h"

namespace khela {

class BrowserHooks : public PlatformHooks {
 public:
  // False while the browser says it is offline, or while the link to the server is down.
  bool InternetReachable() override;
  // What the game copied last (the browser gives its clipboard to a page only through
  // a permission prompt, so pasting from other apps is left to the text field).
  std::string GetClipboard() override;
  // Kept here and written to the browser's clipboard.
  void SetClipboard(const std::string& text) override;
  // http:// and https:// addresses open in a new tab; anything else is refused.
  bool OpenWithSystem(const std::string& target) override;
};

}  // namespace khela
