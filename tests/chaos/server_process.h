#pragma once
// One khela-server process on a loopback port chosen by the system: started, killed
// with SIGKILL at any moment, started again on the same data folder.
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace khela::chaos {

class ServerProcess {
 public:
  ServerProcess(std::string binary, std::filesystem::path data_dir, std::vector<std::string> flags);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // Starts the server and returns once it is ready (its log names the port).
  // Throws std::runtime_error, with the log, when it exits before that.
  void Start();
  // SIGKILL, and waits for the process to be gone.
  void Kill();
  // An operator command on the data folder (`khela-server admin ...`); true on exit 0.
  bool Admin(const std::vector<std::string>& args) const;

  // The last lines the server logged (its sanitizer's report, when it died of one).
  std::string LogTail() const;

  unsigned short port() const { return port_; }
  bool running() const { return pid_ > 0; }

 private:
  void Reap();

  std::string binary_;
  std::filesystem::path data_dir_;
  std::vector<std::string> flags_;
  pid_t pid_ = -1;
  int log_fd_ = -1;
  std::thread drain_;  // reads the rest of the log so the server never blocks on it
  mutable std::mutex log_mu_;
  std::string log_tail_;  // at most kLogTail bytes
  static constexpr std::size_t kLogTail = 16 * 1024;
  unsigned short port_ = 0;
};

}  // namespace khela::chaos
