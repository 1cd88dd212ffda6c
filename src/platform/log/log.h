#pragma once
// The engine log: four levels, written to stderr from the chosen level up and to
// every attached sink. Process-wide and thread-safe, so server threads and every
// engine share it. No line ever holds a password, code, token, email address, phone
// number or a raw player record: name what happened, not the values typed.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace khela {

enum class LogLevel { Debug, Plain, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  using Sink = std::function<void(const LogLine&)>;

  static void Debug(std::string_view text);    // trace lines of the flows (off by default)
  static void Info(std::string_view text);     // what happened, in plain words
  static void Warning(std::string_view text);  // failed hosted-service operations
  static void Error(std::string_view text);    // failed start-up checks
  static void Write(LogLevel level, std::string_view text);

  // Returns a handle for RemoveSink. Sinks run under the log's lock: keep them short.
  static int AddSink(Sink sink);
  static void RemoveSink(int handle);
  // Off by default in tests that want a quiet stderr; sinks still receive every line.
  static void SetStderr(bool enabled);
  // Lines below `level` are not written to stderr (the default: Plain); sinks still
  // receive every line.
  static void SetLevel(LogLevel level);
  // "debug", "info", "warning", "error"; false for anything else.
  static bool ParseLevel(std::string_view name, LogLevel& out);
};

// Collects log lines while alive: the way tests assert on what was logged.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> Lines() const;
  bool Contains(std::string_view text, LogLevel level) const;
  bool Contains(std::string_view text) const;
  void Clear();

 private:
  struct State;
  State* state_;
  int handle_;
};

}  // namespace khela
