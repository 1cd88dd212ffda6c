#pragma once
// Text taken from a file for a script to type, e.g. a one-time code out of the
// server's mail outbox: the first match of a regular expression (ECMAScript syntax) in
// the newest regular file under a directory (by modification time, searched
// recursively), or in the file itself. With a capture group, group 1 is taken.
#include <optional>
#include <regex>
#include <string>

namespace khela {

struct TextFromFile {
  std::optional<std::string> text;
  std::string error;  // when there is no text: why
};

TextFromFile ExtractTextFromFile(const std::string& path, const std::regex& re);

}  // namespace khela
