#pragma once
// The one error shape of the server: a numeric code and a message that go to the client
// as they are (codes are listed in docs/protocol.md). Ops, the wallet and the stores
// throw it; code that answers with values instead (room logic, the lobby, a room's coin
// moves) returns it, or an answer built on it (OpResult, WalletResult), where code 0 is
// no error. The two meet at an op's edge: a refused answer is thrown there (Throw), and
// a booking that threw is answered with what it threw.
#include <exception>
#include <string>
#include <utility>

namespace khela {

struct OpError : std::exception {
  int code = 0;
  std::string message;

  OpError() = default;  // no error
  OpError(int c, std::string m) : code(c), message(std::move(m)) {}
  const char* what() const noexcept override { return message.c_str(); }

  bool refused() const { return code != 0; }
  // Throws the error alone, whatever answer carries it.
  [[noreturn]] void Throw() const { throw OpError(code, message); }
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
