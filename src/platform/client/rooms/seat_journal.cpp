/*
 * Keeps JSON objects in a file, one per line, and reads them back after a restart. Start empties
 * the file and writes the first line; Add appends while active_ is set. Load only reads and leaves
 * active_ alone, so a caller resuming a journal must call Continue before Add has any effect.
 */
#include "platform/client/rooms/seat_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/log/log.h"

namespace khela {

namespace fs = std::filesystem;

SeatJournal::SeatJournal(std::string path) : path_(std::move(path)) {}

void SeatJournal::Write(const nlohmann::json& line, bool truncate) {
  if (path_.empty()) return;
  const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (truncate ? O_TRUNC : O_APPEND), 0600);
  if (fd < 0) {
    Log::Warning("The match journal cannot be written; a restart will not take the seat back");
    active_ = false;
    return;
  }
  const std::string text = line.dump() + "\n";
  // One write call per line: a killed process leaves whole lines, or a last one cut short.
  const ssize_t n = ::write(fd, text.data(), text.size());
  ::close(fd);
  if (n != static_cast<ssize_t>(text.size())) Log::Warning("The match journal lost a line");
}

void SeatJournal::Start(const nlohmann::json& joined) {
  // Set before Write, which clears it again if the file cannot be opened; later Add calls then do
  // nothing.
  active_ = !path_.empty();
  Write(joined, true);
}

void SeatJournal::Add(const nlohmann::json& call) {
  if (active_) Write(call, false);
}

void SeatJournal::Continue() { active_ = !path_.empty(); }

void SeatJournal::Clear() {
  active_ = false;
  if (path_.empty()) return;
  std::error_code ec;
  fs::remove(path_, ec);
}

std::optional<SeatJournal::Kept> SeatJournal::Load() const {
  if (path_.empty()) return std::nullopt;
  std::ifstream in(path_);
  if (!in) return std::nullopt;
  Kept kept;
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    // With exceptions off, bad text gives a discarded value instead of throwing.
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) break;  // a line cut short by a kill ends it
    if (first) kept.joined = std::move(j);
    else kept.calls.push_back(std::move(j));
    first = false;
  }
  // If first is still true, no usable line was read.
  if (first || !kept.joined.contains("name") || !kept.joined["name"].is_string()) return std::nullopt;
  std::error_code ec;
  const auto written = fs::last_write_time(path_, ec);
  if (!ec) {
    const auto age = fs::file_time_type::clock::now() - written;
    // A file time ahead of the clock, say by 5 s, gives -5 and is raised to 0.
    kept.secondsSinceWritten = std::max(0.0, std::chrono::duration<double>(age).count());
  }
  return kept;
}

}  // namespace khela
