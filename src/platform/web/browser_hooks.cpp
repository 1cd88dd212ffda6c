/*
 * Reaches the browser through small JavaScript functions, which get strings as pointers into the
 * program's memory and decode them with UTF8ToString.
 */
#include "platform/web/browser_hooks.h"

#include <emscripten.h>

#include "platform/log/log.h"

namespace khela {
namespace {

EM_JS(int, khela_browser_online, (), { return navigator.onLine ? 1 : 0; });

// The browser's write finishes later and may be refused; the empty catch keeps that from surfacing
// as an unhandled rejection, and the game's own copy is already stored by then.
EM_JS(void, khela_browser_copy, (const char* text), {
  if (navigator.clipboard && navigator.clipboard.writeText) navigator.clipboard.writeText(UTF8ToString(text)).catch(function () {});
});

EM_JS(int, khela_browser_open, (const char* address), {
  return window.open(UTF8ToString(address), "_blank", "noopener") ? 1 : 0;
});

}  // namespace

bool BrowserHooks::InternetReachable() { return reachable && khela_browser_online() != 0; }

std::string BrowserHooks::GetClipboard() { return clipboard; }

void BrowserHooks::SetClipboard(const std::string& text) {
  clipboard = text;
  khela_browser_copy(text.c_str());
}

bool BrowserHooks::OpenWithSystem(const std::string& target) {
  lastOpened = target;
  if (target.rfind("http://", 0) != 0 && target.rfind("https://", 0) != 0) {
    Log::Warning("Open refused: not a web address");
    return false;
  }
  // noopener: the new tab gets no handle on this page, so window.open answers null.
  khela_browser_open(target.c_str());
  // True means the address was accepted, not that a tab is known to have opened.
  return true;
}

}  // namespace khela
