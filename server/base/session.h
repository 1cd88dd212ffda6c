#pragma once
// Who is on the other end of one connection: the signed-in player (if any),
// the kind of account and whether the server granted the admin role.
#include <cstdint>
#include <string>

namespace khela {

using ConnectionId = std::uint64_t;

enum class AccountKind { None, Email, Phone };

struct Session {
  ConnectionId connection = 0;  // unique per connection for the core's lifetime
  std::string player_id;        // empty until signed in
  AccountKind kind = AccountKind::None;
  std::string email;            // email accounts
  std::string phone;            // phone accounts: the number exactly as typed (= player_id)
  std::string token_hash;       // hash of the session token (never the token itself)
  bool admin = false;           // granted by admin.unlock
  // The client's network address as the socket front saw it (the TCP peer; an IPv6
  // peer by its /64), which the sign-up limits count; "" for in-process links.
  std::string address;

  bool SignedIn() const { return !player_id.empty(); }
  bool operator==(const Session&) const = default;
  // The same connection with nobody signed in (after a sign-out).
  Session SignedOut() const {
    Session s;
    s.connection = connection;
    s.address = address;
    return s;
  }
};

}  // namespace khela
