#pragma once
// The one error shape of the server: a numeric code and a message that go to the
// client as they are. Ops throw it, the wallet and the stores throw it for a
// refusal, and room logic receives it as a value (Refusal). Codes are listed in
// docs/protocol.md.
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

}  // namespace khela
