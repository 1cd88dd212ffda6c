/*
 * Forks a child that assembles the server core, installs the room service and binds a port, while
 * the parent waits on a pipe for the port number. The constructor returns only once that number
 * has arrived, so callers can connect straight away. Stopping the child and reading its memory
 * both go by the pid kept here.
 */
#include "forked_server.h"

#include "../support/child_process.h"
#include "../support/scratch_dir.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/log/log.h"
#include "server/core/server_core.h"
#include "server/program/core_assembly.h"
#include "server/http/http_server.h"
#include "server/rooms/room_service.h"

namespace khela::bench {

ForkedServer::ForkedServer(rooms::LobbyLimits limits, Setup setup) {
  dir_ = bench_support::MakeScratchDir("khela-rooms-bench");
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::close(fds[0]);
    // The child leaves through _exit, so it never returns into the benchmark code or runs the exit
    // handlers it inherited.
    int code = 0;
    try {
      Log::SetStderr(false);
      ServerConfig config;
      config.data_dir = dir_ + "/data";
      config.minimum_password_cost = true;  // sign-ups are set-up here, not what is measured
      // Every bench player signs up from this machine's one address.
      config.sign_up_limits.email_per_address = 1 << 30;
      config.sign_up_limits.email_server_wide = 1 << 30;
      auto assembled = AssembleCore(config);
      ServerCore& core = *assembled;
      auto service = rooms::RoomService::Install(core, limits);
      if (setup) setup(core, *service);
      HttpServer::Options options;
      // Port 0 lets the system choose a free one, which Bind reports.
      options.port = 0;
      HttpServer front(options);
      uint16_t port = front.Bind();
      if (::write(fds[1], &port, sizeof port) != sizeof port) ::_exit(1);
      ::close(fds[1]);
      front.Serve(core);  // until SIGTERM
    } catch (...) {
      code = 1;
    }
    ::_exit(code);
  }
  ::close(fds[1]);
  uint16_t port = 0;
  // The parent has closed its write end, so a child that dies before writing makes this read
  // return 0 and the check below throws instead of hanging.
  ssize_t n = ::read(fds[0], &port, sizeof port);
  ::close(fds[0]);
  if (n != sizeof port || port == 0) throw std::runtime_error("the room server did not start");
  port_ = port;
}

ForkedServer::~ForkedServer() { bench_support::StopChild(pid_, dir_); }

int64_t ForkedServer::ResidentBytes() const { return bench_support::ResidentBytesOf(pid_); }

}  // namespace khela::bench
