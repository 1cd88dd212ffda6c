/*
 * Starts the server binary as a child process and learns its port from what it prints. The
 * constructor forks, reads the child's output through a pipe up to the ready line, then leaves the
 * pipe to a detached thread. The destructor and the memory reading work from the stored pid.
 */
#include "loopback_server.h"

#include "../support/child_process.h"
#include "../support/scratch_dir.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace khela {

LoopbackServer::LoopbackServer() {
  dir_ = bench_support::MakeScratchDir("khela-bench");
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  // If exec fails, the child exits and the pipe closes, so the parent's read loop ends with port_
  // still 0.
  if (pid_ == 0) {
    ::dup2(fds[1], 1);
    ::dup2(fds[1], 2);
    ::close(fds[0]);
    ::close(fds[1]);
    const std::string data = dir_ + "/data";
    ::execl(KHELA_SERVER_PATH, KHELA_SERVER_PATH, "--listen", "127.0.0.1:0", "--data-dir", data.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  // Reads the server's output until its ready line ("... ready on 127.0.0.1:PORT").
  FILE* out = ::fdopen(fds[0], "r");
  char line[512];
  while (out && std::fgets(line, sizeof line, out)) {
    std::string s(line);
    size_t at = s.find("ready on 127.0.0.1:");
    if (at != std::string::npos) {
      // 19 is the length of the searched text; stoi stops at the first non-digit, so the line's
      // newline does no harm.
      port_ = std::stoi(s.substr(at + 19));
      break;
    }
  }
  if (port_ == 0) {
    if (out) std::fclose(out);
    throw std::runtime_error("khela-server did not get ready");
  }
  // Keep draining its output so the server never blocks on a full pipe.
  std::thread([out] {
    char buf[512];
    while (std::fgets(buf, sizeof buf, out)) {
    }
    std::fclose(out);
  }).detach();
}

LoopbackServer::~LoopbackServer() { bench_support::StopChild(pid_, dir_); }

int64_t LoopbackServer::ResidentBytes() const { return bench_support::ResidentBytesOf(pid_); }

}  // namespace khela
