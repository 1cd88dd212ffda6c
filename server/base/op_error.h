#pragma once
// The one error shape of the server: a numeric code and a message that go to the
// client as they are. Ops, the wallet and the stores throw it as OpError; code that
// answers with values instead (room logic, the lobby, the room host's wallet calls)
// carries the same two fields as a Refusal. Codes are listed in docs/protocol.md.
#include <stdexcept>
#include <string>

namespace khela {

struct OpError : std::runtime_error {
  int code;
  OpError(int c, const std::string& message) : std::runtime_error(message), code(c) {}
};

// Common codes (sign-in codes live in server/auth/auth_codes.h).
namespace op_code {
inline constexpr int kTooManyAttempts = 13;
inline constexpr int kBadRequest = 400;
inline constexpr int kNotSignedIn = 401;
inline constexpr int kForbidden = 403;
inline constexpr int kNotFound = 404;
inline constexpr int kConflict = 409;
inline constexpr int kTooLarge = 413;
inline constexpr int kCheckFailed = 422;
inline constexpr int kInternal = 500;
inline constexpr int kBusy = 503;
}  // namespace op_code

// An OpError as a value: code 0 is no refusal.
struct Refusal {
  int code = 0;
  std::string message;

  bool refused() const { return code != 0; }
  [[noreturn]] void Throw() const { throw OpError(code, message); }
  static Refusal Of(const OpError& e) { return {e.code, e.what()}; }
};

}  // namespace khela
