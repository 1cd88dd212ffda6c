#pragma once
// What the engine asks of the device it runs on. The desktop backend installs its own;
// the defaults (used headless and in tests) keep everything in memory.
#include <string>

namespace khela {

class PlatformHooks {
 public:
  virtual ~PlatformHooks() = default;
  virtual bool InternetReachable() { return reachable; }
  virtual std::string GetClipboard() { return clipboard; }
  virtual void SetClipboard(const std::string& text) { clipboard = text; }
  // Opens a file or address with the system's handler; false when that failed.
  virtual bool OpenWithSystem(const std::string& target);

  bool reachable = true;
  std::string clipboard;
  std::string lastOpened;  // what the default OpenWithSystem was asked to open
};

}  // namespace khela
