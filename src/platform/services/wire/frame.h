#pragma once
// The frames of the app's WebSocket protocol (docs/protocol.md), shared by khela-server
// and the client: requests {"id","op",...arguments}, responses {"id","ok",...} and
// pushed events {"event",...}; the error codes and the size limits both sides enforce.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace khela::wire {

// Error codes beside the sign-in ones (8, 11, 12, 13, 14, 23, 37, 38 in AuthError).
struct Code {
  enum : int {
    PhoneInvalid = 40,       // phone number missing or malformed
    PhoneWrongCode = 41,     // wrong verification code
    PhoneExpired = 42,       // verification expired or unknown
    ResetLinkInvalid = 43,   // password-reset link invalid, used or expired
    PhoneUsedUp = 44,        // verification's wrong-code tries used up
    BadRequest = 400,
    NotSignedIn = 401,
    Forbidden = 403,
    UnknownOp = 404,
    Conflict = 409,
    TooLarge = 413,
    CheckFailed = 422,
    Internal = 500,
  };
};

struct Limits {
  static constexpr size_t kFrameBytes = 4u << 20;
  static constexpr size_t kPathBytes = 768;
  static constexpr size_t kPathKeys = 32;
  static constexpr size_t kKeyBytes = 256;
  static constexpr size_t kValueBytes = 1u << 20;
  static constexpr size_t kFileBytes = 2u << 20;
  static constexpr size_t kDisplayNameBytes = 128;
  // Nesting of arrays and objects in JSON text one side sends (requests, bodies) and
  // in a stored value below its path (at most 32 path keys above a 64-level value).
  static constexpr int kJsonDepth = 64;
  static constexpr int kReceivedJsonDepth = 128;
};

// Builders. `args` / `body` must be objects (or null for none); their members are
// merged into the frame beside "id"/"op" or "event". A string that is not valid UTF-8
// makes them throw nlohmann::json::type_error (MakeFailure replaces such bytes).
std::string MakeRequest(int64_t id, std::string_view op, const nlohmann::json& args);
std::string MakeSuccess(const nlohmann::json& id, const nlohmann::json& result);
std::string MakeFailure(const nlohmann::json& id, int code, std::string_view message);
std::string MakeEvent(std::string_view name, const nlohmann::json& body);

// A parsed frame. Unknown members stay in `body` (the whole object).
struct Frame {
  enum class Kind { Request, Response, Event, Invalid };
  Kind kind = Kind::Invalid;
  nlohmann::json id;       // request/response id (null when missing)
  std::string name;        // the op of a request, the event name of an event
  bool ok = false;         // responses
  nlohmann::json result;   // successful responses
  int code = 0;            // failed responses
  std::string message;     // failed responses; for Invalid frames, what was wrong
  nlohmann::json body;     // the whole object
};
Frame ParseFrame(std::string_view text);

// The snapshot object of reads and "db.value" events.
nlohmann::json MakeSnapshot(std::string_view path, const nlohmann::json& value);

// Standard base64 (with padding), for file bytes in "file.upload".
std::string Base64Encode(const uint8_t* data, size_t size);
// False on any character outside the alphabet or a bad length.
bool Base64Decode(std::string_view text, std::string& out);

}  // namespace khela::wire
