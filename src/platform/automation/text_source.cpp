/*
 * Finds the text for a script to type by picking one file, reading it whole and running the regex
 * over its content, so a match may span lines. A failure on the way returns no text and a reason
 * that names the path.
 */
#include "platform/automation/text_source.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace khela {

namespace fs = std::filesystem;

TextFromFile ExtractTextFromFile(const std::string& path, const std::regex& re) {
  std::error_code ec;
  fs::path file = path;
  if (fs::is_directory(path, ec)) {
    fs::path newest;
    fs::file_time_type newestTime{};
    for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      // Kept apart from ec, so an error on one entry skips that entry without ending the walk.
      std::error_code e2;
      if (!it->is_regular_file(e2)) continue;
      fs::file_time_type t = it->last_write_time(e2);
      if (e2) continue;
      // Ties go to the greater path, so the choice never depends on listing order.
      if (newest.empty() || t > newestTime || (t == newestTime && it->path() > newest)) {
        newest = it->path();
        newestTime = t;
      }
    }
    if (newest.empty()) return {std::nullopt, "no file under \"" + path + "\""};
    file = newest;
  } else if (!fs::is_regular_file(path, ec)) {
    return {std::nullopt, "no file or directory \"" + path + "\""};
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) return {std::nullopt, "cannot read \"" + file.string() + "\""};
  std::stringstream ss;
  ss << in.rdbuf();
  std::string content = ss.str();
  std::smatch m;
  if (!std::regex_search(content, m, re)) return {std::nullopt, "no match in \"" + file.string() + "\""};
  // With the pattern code: (\d+) and the content "code: 4821" this gives "4821"; without the
  // parentheses it gives "code: 4821".
  return {m.size() > 1 ? m[1].str() : m[0].str(), {}};
}

}  // namespace khela
