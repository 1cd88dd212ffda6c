#pragma once
// The desktop's answers to the engine's device questions: the system clipboard,
// opening a file or address with the system's handler, and internet reachability.
#include <string>

#include "platform/engine/platform_hooks.h"

namespace khela {

class DesktopHooks : public PlatformHooks {
 public:
  // `opener` is the program that opens a file or address ("xdg-open" on the desktop).
  explicit DesktopHooks(std::string opener = "xdg-open") : opener_(std::move(opener)) {}

  // True when a network interface other than loopback is up and has an address. A cheap
  // local test (no packet is sent), like a phone's reachability flag: it says whether
  // the device could reach the internet, not whether a given server answers.
  bool InternetReachable() override;
  // The system clipboard (needs the window's video system running).
  std::string GetClipboard() override;
  void SetClipboard(const std::string& text) override;
  // Starts the opener with `target` as its single argument. An empty target, or one that
  // starts with '-' (which the opener would read as an option), is refused.
  bool OpenWithSystem(const std::string& target) override;

 private:
  std::string opener_;
};

}  // namespace khela
