#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "server/auth/address_limit.h"
#include "server/outbox/delivery.h"

namespace khela {

struct ServerConfig {
  // Holds khela.db, outbox/mail and outbox/sms. Created when missing.
  std::filesystem::path data_dir;
  // Base of addresses the server hands out (file downloads, password-reset links).
  std::string public_url = "http://127.0.0.1:7350";
  // Wall clock in milliseconds since the Unix epoch. Tests inject a fixed clock.
  std::function<std::int64_t()> now_ms;
  // 0: ids, tokens and codes come from the OS's secure random source (always in
  // the server program). Non-zero: a deterministic stream, for tests only.
  std::uint64_t random_seed = 0;
  // Argon2id cost: the interactive cost in the server; tests may use the minimum.
  bool minimum_password_cost = false;
  // Mail server and SMS gateway; empty: messages go to DIR/outbox/.
  DeliveryConfig delivery;
  // A session token unused this long (no sign-in, resume or HTTP request) ends.
  std::int64_t session_idle_ms = 30LL * 24 * 60 * 60 * 1000;
  // Password hashing: worker threads (0: one per core) and how many hashes may wait
  // for one (0: 4 per worker); beyond that sign-ups and sign-ins answer 503.
  unsigned hash_workers = 0;
  std::size_t hash_queue = 0;
  // New email accounts and phone codes per client address and server-wide, per hour.
  SignUpLimits sign_up_limits;
  // Request keys of money operations: kept this long (at least a day), at most this
  // many per player within that time.
  std::int64_t request_key_keep_ms = 24LL * 60 * 60 * 1000;
  std::int64_t request_keys_per_player = 10000;
  // Tests only: runs on the hash worker before each password hash (a gate that
  // keeps hashes pending while the test looks at the rest of the server).
  std::function<void()> before_hash;
  // Tests only: every frame is parsed whole, even one a frame reader would take
  // (tests compare the two paths' answers).
  bool parse_every_frame = false;
};

}  // namespace khela
