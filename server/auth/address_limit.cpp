#include "server/auth/address_limit.h"

namespace khela {

AddressLimit::AddressLimit(int per_address, int server_wide, std::int64_t window_ms)
    : per_address_(per_address), server_wide_(server_wide), by_address_(per_address, window_ms),
      whole_(server_wide, window_ms) {}

AddressLimit::Verdict AddressLimit::Take(const std::string& address, std::int64_t now_ms) {
  std::lock_guard lock(mu_);
  // "" is an in-process link (tests, benches): the socket front always names the peer.
  const bool counted = !address.empty();
  if (counted && !by_address_.Allowed(address, now_ms)) {
    ++refused_address_;
    return Verdict::AddressFull;
  }
  if (!whole_.Allowed("", now_ms)) {
    ++refused_server_;
    return Verdict::ServerFull;
  }
  if (counted) by_address_.Record(address, now_ms);
  whole_.Record("", now_ms);
  // Addresses seen once stay counted until their window passes; forgetting the
  // passed ones now and then keeps the table as small as the server-wide count.
  if (++taken_since_sweep_ >= static_cast<std::uint64_t>(server_wide_)) {
    taken_since_sweep_ = 0;
    by_address_.Sweep(now_ms);
  }
  return Verdict::Taken;
}

}  // namespace khela
