#pragma once
// A real khela-server process on a free loopback port with a temporary data folder,
// for the client benchmarks: started with --listen 127.0.0.1:0, its port read from
// the ready line, stopped with SIGTERM at the end.
#include <sys/types.h>

#include <cstdint>
#include <string>

namespace khela {

class LoopbackServer {
 public:
  LoopbackServer();  // throws std::runtime_error when the server does not get ready
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::string wsUrl() const { return "ws://127.0.0.1:" + std::to_string(port_); }
  // The server process's resident memory, in bytes (VmRSS).
  int64_t ResidentBytes() const;

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string dir_;
};

}  // namespace khela
