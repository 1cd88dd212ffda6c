#pragma once
// Errors are values: a numeric code (the service's or the engine's own) and a message.
#include <string>
#include <utility>

namespace khela {

struct Error {
  int code = 0;
  std::string message;

  Error() = default;
  Error(int c, std::string m) : code(c), message(std::move(m)) {}
  bool operator==(const Error&) const = default;
};

}  // namespace khela
