#pragma once
// A real khela-server in a child process for the hostile-client tests: on a free
// loopback port, in a scratch folder, under an address-space cap so that a server
// that grows without bound fails inside its cap instead of hurting the machine. The
// child's log is read on a thread of its own, so the server never blocks on it.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace khela::testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;  // the sanitizer reserves far more address space than any cap
#else
inline constexpr bool kSanitized = false;
#endif

class ServerChild {
 public:
  // `args` follow the program name (--listen and --data-dir are added). `cap_bytes`
  // caps the child's address space (0: no cap; never under the sanitizer).
  ServerChild(const std::filesystem::path& data_dir, std::vector<std::string> args, std::uint64_t cap_bytes) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    args.insert(args.begin(), {KHELA_SERVER_BIN, "--listen", "127.0.0.1:0", "--data-dir", data_dir.string()});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      if (cap_bytes && !kSanitized) {
        rlimit cap{cap_bytes, cap_bytes};
        setrlimit(RLIMIT_AS, &cap);
      }
      if (kSanitized) setenv("ASAN_OPTIONS", "quarantine_size_mb=8:detect_leaks=0", 1);
      dup2(fds[1], 2);
      close(fds[0]);
      close(fds[1]);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(fds[1]);
    reader_ = std::thread([this, fd = fds[0]] { ReadLog(fd); });
    std::unique_lock lock(mu_);
    // Generous: a loaded machine may take a while to start a process.
    ready_cv_.wait_for(lock, std::chrono::seconds(60), [this] { return port_ != 0 || log_done_; });
  }
  ~ServerChild() {
    Stop(SIGKILL);
    if (reader_.joinable()) reader_.join();
  }
  ServerChild(const ServerChild&) = delete;
  ServerChild& operator=(const ServerChild&) = delete;

  unsigned short port() const { return port_; }
  pid_t pid() const { return pid_; }

  // True while the child runs (it has neither exited nor been killed).
  bool Alive() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == 0) return true;
    exit_status_ = status;
    pid_ = -1;
    return false;
  }
  // The child's status once it ended (for messages).
  int exit_status() const { return exit_status_; }

  // The largest resident size the child has had so far, in bytes (VmHWM).
  std::int64_t PeakResidentBytes() const { return StatusKb("VmHWM:") * 1024; }
  std::int64_t ResidentBytes() const { return StatusKb("VmRSS:") * 1024; }

  std::string Log() {
    std::lock_guard lock(mu_);
    return log_;
  }

  // Sends `sig` and waits for the child; returns its wait status.
  int Stop(int sig) {
    if (pid_ <= 0) return exit_status_;
    kill(pid_, sig);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    exit_status_ = status;
    return status;
  }

 private:
  void ReadLog(int fd) {
    FILE* f = fdopen(fd, "r");
    char line[1024];
    while (fgets(line, sizeof line, f)) {
      std::lock_guard lock(mu_);
      log_ += line;
      std::string l(line);
      auto at = l.find("ready on 127.0.0.1:");
      if (at != std::string::npos && port_ == 0) {
        port_ = static_cast<unsigned short>(std::stoi(l.substr(at + 19)));
        ready_cv_.notify_all();
      }
    }
    fclose(f);
    std::lock_guard lock(mu_);
    log_done_ = true;
    ready_cv_.notify_all();
  }

  std::int64_t StatusKb(const std::string& key) const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    std::string word;
    while (in >> word) {
      if (word == key) {
        std::int64_t kb = 0;
        in >> kb;
        return kb;
      }
    }
    return 0;
  }

  pid_t pid_ = -1;
  int exit_status_ = 0;
  std::thread reader_;
  std::mutex mu_;
  std::condition_variable ready_cv_;
  std::string log_;
  unsigned short port_ = 0;
  bool log_done_ = false;
};

}  // namespace khela::testing
