/*
 * Sorts the outbox's file names newest first and returns the first six-digit code in a message
 * addressed to the number.
 */
#include "sms_code.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

namespace khela::bot {

std::optional<std::string> SmsCode(const std::string& outbox, const std::string& number) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<std::string> names;
  // A missing or unreadable outbox sets ec and ends the loop, so the caller gets nullopt instead
  // of an exception.
  for (auto it = fs::directory_iterator(outbox, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // A message still being written is a hidden temporary file.
    if (!name.empty() && name[0] != '.') names.push_back(name);
  }
  std::sort(names.rbegin(), names.rend());
  // The newline makes the number match whole: "To: 555" is not taken for "To: 5551".
  const std::string head = "To: " + number + "\n";
  static const std::regex kCode("code is ([0-9]{6})");
  for (const std::string& name : names) {
    std::ifstream in(fs::path(outbox) / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string message = text.str();
    if (message.rfind(head, 0) != 0) continue;
    std::smatch m;
    if (std::regex_search(message, m, kCode)) return m[1].str();
  }
  return std::nullopt;
}

}  // namespace khela::bot
