#pragma once
// The wall clock the server runs on unless a test gives it another.
#include <chrono>
#include <cstdint>

namespace khela {

// Milliseconds since the Unix epoch.
inline std::int64_t WallClockMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace khela
