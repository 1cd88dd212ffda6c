#pragma once
// Helpers for benchmarks that run a server in a child process.
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace khela::bench_support {

// The child's resident memory in bytes, from /proc; 0 when it cannot be read.
inline int64_t ResidentBytesOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  while (in >> key) {
    if (key == "VmRSS:") {
      int64_t kb = 0;
      in >> kb;
      return kb * 1024;
    }
    std::string rest;
    std::getline(in, rest);
  }
  return 0;
}

// Stops the child with SIGTERM, waits for it, and removes its scratch folder.
inline void StopChild(pid_t pid, const std::string& scratchDir) {
  if (pid > 0) {
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
  std::error_code ec;
  std::filesystem::remove_all(scratchDir, ec);
}

}  // namespace khela::bench_support
