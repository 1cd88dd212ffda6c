#pragma once
// "At most N per client address and M on the whole server within a window" for
// things that cost the server (sign-ups pay coins, phone codes cost a text
// message). An attempt is taken, counted in both, or refused by the first count
// that is full; a refused attempt counts nowhere. An empty address (an in-process
// link, which has none) counts only server-wide. Thread-safe.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "server/auth/rate_limiter.h"

namespace khela {

// The settings (khela-server flags, ServerConfig::sign_up_limits): counts per hour.
struct SignUpLimits {
  int email_per_address = 10;   // new email accounts from one client address
  int email_server_wide = 1000; // new email accounts on the whole server
  int codes_per_address = 10;   // phone codes asked for from one client address
  int codes_server_wide = 500;  // phone codes sent by the whole server
};

class AddressLimit {
 public:
  enum class Verdict { Taken, AddressFull, ServerFull };

  AddressLimit(int per_address, int server_wide, std::int64_t window_ms);
  Verdict Take(const std::string& address, std::int64_t now_ms);

  int per_address() const { return per_address_; }
  int server_wide() const { return server_wide_; }
  std::uint64_t refused_by_address() const { return refused_address_.load(); }
  std::uint64_t refused_by_server() const { return refused_server_.load(); }

 private:
  int per_address_;
  int server_wide_;
  std::mutex mu_;  // makes the two counts one step
  RateLimiter by_address_;
  RateLimiter whole_;
  std::uint64_t taken_since_sweep_ = 0;
  std::atomic<std::uint64_t> refused_address_{0};
  std::atomic<std::uint64_t> refused_server_{0};
};

}  // namespace khela
