/*
 * Answers clipboard, opener and network questions through SDL, a spawned process and the system's
 * interface list, turning failures into an empty string, false or a logged warning.
 */
#include "platform/sdl/desktop_hooks.h"

#include <SDL.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include "platform/log/log.h"
#include "platform/sdl/spawn.h"

namespace khela {

bool DesktopHooks::InternetReachable() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool up = false;
  for (ifaddrs* a = list; a && !up; a = a->ifa_next) {
    // getifaddrs may give an entry a null address, which must be skipped before its family is
    // read.
    if (!a->ifa_addr) continue;
    int family = a->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    unsigned flags = a->ifa_flags;
    up = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
  }
  // The loop breaks out only through its condition, so the list is freed whether or not an
  // interface matched.
  freeifaddrs(list);
  return up;
}

std::string DesktopHooks::GetClipboard() {
  char* text = SDL_GetClipboardText();
  std::string out = text ? text : "";
  // SDL allocated the text, so SDL_free releases it once it is copied.
  SDL_free(text);
  return out;
}

void DesktopHooks::SetClipboard(const std::string& text) {
  if (SDL_SetClipboardText(text.c_str()) != 0) Log::Warning(std::string("Clipboard: ") + SDL_GetError());
}

bool DesktopHooks::OpenWithSystem(const std::string& target) {
  if (target.empty() || target[0] == '-') {
    Log::Warning("Open with system refused: \"" + target + "\"");
    return false;
  }
  std::string error;
  if (!SpawnDetached({opener_, target}, &error)) {
    Log::Warning("Open with system failed: " + error);
    return false;
  }
  return true;
}

}  // namespace khela
