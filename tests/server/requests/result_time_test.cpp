// The {time} key of a request's result.
#include <gtest/gtest.h>

#include "server/requests/result_time.h"

namespace khela::requests {
namespace {

TEST(ResultTimeKey, UtcHoursMinutesDayMonthNameAndYear) {
  struct Case {
    std::int64_t ms;
    const char* key;
  };
  const Case cases[] = {
      {0, "00:00 01 January, 1970"},
      {1767225600000, "00:00 01 January, 2026"},
      {1777626359999, "09:05 01 May, 2026"},  // seconds and milliseconds are dropped
      {1788959220000, "13:07 09 September, 2026"},
      {1798720200000, "12:30 31 December, 2026"},
      {1835481540000, "23:59 29 February, 2028"},
      {-1, "23:59 31 December, 1969"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResultTimeKey(c.ms), c.key) << c.ms;
}

}  // namespace
}  // namespace khela::requests
