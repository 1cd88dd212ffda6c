/*
 * Sends log lines to stderr and to the attached sinks. One process-wide registry holds the sinks
 * and the stderr settings, and its mutex guards every use of them. LogCapture is built on the same
 * sink calls: it attaches on construction, copies each line into a state with its own lock, and
 * detaches on destruction.
 */
#include "platform/log/log.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <utility>

namespace khela {
namespace {

struct Registry {
  std::mutex mutex;
  std::map<int, Log::Sink> sinks;
  int next = 1;
  bool toStderr = true;
  LogLevel stderrLevel = LogLevel::Plain;
};

// Built on first use, so code that logs during static initialisation finds it ready.
Registry& R() {
  static Registry r;
  return r;
}

const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug: ";
    case LogLevel::Plain: return "";
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Error: return "error: ";
  }
  return "";
}

}  // namespace

// The lock is held while the sinks run and is not recursive, so a sink must not log or add or
// remove sinks itself.
void Log::Write(LogLevel level, std::string_view text) {
  Registry& r = R();
  std::lock_guard lock(r.mutex);
  // Relies on LogLevel being declared in rising severity; with the level at Warning, Plain lines
  // stay off stderr but still reach the sinks.
  if (r.toStderr && level >= r.stderrLevel) {
    // The text is a view and may lack a terminating zero, so its length is passed along.
    std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
  }
  LogLine line{level, std::string(text)};
  // Handles grow and the map is sorted, so sinks run in the order they were added.
  for (auto& [_, sink] : r.sinks) sink(line);
}

void Log::Debug(std::string_view text) { Write(LogLevel::Debug, text); }
void Log::Info(std::string_view text) { Write(LogLevel::Plain, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

int Log::AddSink(Sink sink) {
  Registry& r = R();
  std::lock_guard lock(r.mutex);
  int h = r.next++;
  r.sinks.emplace(h, std::move(sink));
  return h;
}

// Waits for a Write in progress, so once this returns the sink is no longer running. An unknown
// handle is ignored.
void Log::RemoveSink(int handle) {
  Registry& r = R();
  std::lock_guard lock(r.mutex);
  r.sinks.erase(handle);
}

void Log::SetStderr(bool enabled) {
  Registry& r = R();
  std::lock_guard lock(r.mutex);
  r.toStderr = enabled;
}

void Log::SetLevel(LogLevel level) {
  Registry& r = R();
  std::lock_guard lock(r.mutex);
  r.stderrLevel = level;
}

// Leaves `out` untouched when the name is unknown.
bool Log::ParseLevel(std::string_view name, LogLevel& out) {
  static constexpr std::pair<std::string_view, LogLevel> kNames[] = {
      {"debug", LogLevel::Debug}, {"info", LogLevel::Plain}, {"warning", LogLevel::Warning}, {"error", LogLevel::Error}};
  for (const auto& [n, level] : kNames)
    if (n == name) {
      out = level;
      return true;
    }
  return false;
}

struct LogCapture::State {
  mutable std::mutex mutex;
  std::vector<LogLine> lines;
};

LogCapture::LogCapture() : state_(new State) {
  State* s = state_;
  // The state must exist before this call, since another thread may log as soon as the sink is
  // attached.
  handle_ = Log::AddSink([s](const LogLine& line) {
    std::lock_guard lock(s->mutex);
    s->lines.push_back(line);
  });
}

LogCapture::~LogCapture() {
  // Detach first: the sink holds a plain pointer to the state deleted next.
  Log::RemoveSink(handle_);
  delete state_;
}

std::vector<LogLine> LogCapture::Lines() const {
  std::lock_guard lock(state_->mutex);
  return state_->lines;
}

// The level must match exactly; a Warning search does not find an Error line.
bool LogCapture::Contains(std::string_view text, LogLevel level) const {
  std::lock_guard lock(state_->mutex);
  for (const auto& l : state_->lines)
    if (l.level == level && l.text.find(text) != std::string::npos) return true;
  return false;
}

bool LogCapture::Contains(std::string_view text) const {
  std::lock_guard lock(state_->mutex);
  for (const auto& l : state_->lines)
    if (l.text.find(text) != std::string::npos) return true;
  return false;
}

void LogCapture::Clear() {
  std::lock_guard lock(state_->mutex);
  state_->lines.clear();
}

}  // namespace khela
