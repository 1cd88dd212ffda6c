#pragma once
// Download: one HTTP GET running on its own, polled once per frame by a routine: its
// progress (0 to 1), whether it is done, and how it failed. The body goes into a file
// (the update package) or stays in memory (a picture, a manifest).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/error.h"

namespace khela {

class Download {
 public:
  virtual ~Download() = default;
  virtual float progress() const = 0;  // 0 to 1; 0 while the size is unknown
  virtual bool done() const = 0;
  // Set once done when it failed: no connection, or an HTTP status that is not success.
  virtual std::optional<Error> failure() const = 0;
  // The body, for a download kept in memory (once done).
  virtual std::vector<uint8_t> body() const = 0;
  bool IsCompleted() const { return done(); }
};

// Starts a GET of `url`; `file` empty keeps the body in memory, else the body is
// written to that file (replacing it).
using StartDownload = std::function<std::shared_ptr<Download>(const std::string& url, const std::string& file)>;

}  // namespace khela
