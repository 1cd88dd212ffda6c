#pragma once
// The sign-in code a local server sent to one phone number, read from its outbox of
// text messages (one file a message, "To: NUMBER", a blank line, then the text), as a
// player reads it off the phone. The newest message to that exact number counts
// (file names start with the time they were written).
#include <optional>
#include <string>

namespace khela::bot {

std::optional<std::string> SmsCode(const std::string& outbox, const std::string& number);

}  // namespace khela::bot
