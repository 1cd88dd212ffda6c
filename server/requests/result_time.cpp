/*
 * Formats a millisecond timestamp as a UTC minute, dropping the seconds, so times within one
 * minute give the same text.
 */
#include "server/requests/result_time.h"

#include <array>
#include <cstdio>
#include <ctime>

namespace khela::requests {

std::string ResultTimeKey(std::int64_t unix_ms) {
  static constexpr std::array<const char*, 12> kMonths = {"January", "February", "March",     "April",
                                                          "May",     "June",     "July",      "August",
                                                          "September", "October", "November", "December"};
  // Floor division, so a time before 1970 still names its own minute.
  std::int64_t seconds = unix_ms >= 0 ? unix_ms / 1000 : -((-unix_ms + 999) / 1000);
  // For -1 ms the division above gives -(1000 / 1000) = -1 second, which prints as 23:59 31
  // December, 1969.
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char out[64];
  std::snprintf(out, sizeof out, "%02d:%02d %02d %s, %04d", tm.tm_hour, tm.tm_min, tm.tm_mday, kMonths[tm.tm_mon],
                tm.tm_year + 1900);
  return out;
}

}  // namespace khela::requests
