/*
 * Runs the server binary as a child process on a port chosen by the system and reads its stderr
 * through a pipe. Start returns once the ready line gives the port, and a thread then keeps
 * draining the log into a bounded tail. Kill ends in Reap, which clears the process id so that
 * Start can launch again on the same data directory.
 */
#include "server_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace khela::chaos {

namespace {

// The pointers lead into args, which must stay alive and unchanged until execv.
std::vector<char*> Argv(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return argv;
}

}  // namespace

ServerProcess::ServerProcess(std::string binary, std::filesystem::path data_dir, std::vector<std::string> flags)
    : binary_(std::move(binary)), data_dir_(std::move(data_dir)), flags_(std::move(flags)) {}

ServerProcess::~ServerProcess() {
  if (running()) Kill();
}

void ServerProcess::Start() {
  if (running()) return;
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  std::vector<std::string> args = {binary_, "--listen", "127.0.0.1:0", "--data-dir", data_dir_.string()};
  args.insert(args.end(), flags_.begin(), flags_.end());
  std::vector<char*> argv = Argv(args);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    dup2(fds[1], 2);
    closefrom(3);  // the harness's sockets and pipes stay the harness's
    execv(argv[0], argv.data());
    // Reached only when execv fails; _exit skips the exit handlers and buffers copied from the
    // parent.
    _exit(127);
  }
  // If the parent kept the write end, read would never see the end of the pipe and Reap would wait
  // forever for the drain thread.
  close(fds[1]);
  log_fd_ = fds[0];
  // The log up to the ready line, read a byte at a time so nothing after it is taken.
  std::string line, log;
  char c;
  while (read(log_fd_, &c, 1) == 1) {
    if (c != '\n') {
      line += c;
      continue;
    }
    log += line + "\n";
    auto at = line.find("ready on 127.0.0.1:");
    if (at != std::string::npos) {
      // 19 is the length of the searched text, so the number starts right after the colon.
      port_ = static_cast<unsigned short>(std::stoi(line.substr(at + 19)));
      const int fd = log_fd_;
      // Without a reader the pipe would fill and block the server's logging.
      drain_ = std::thread([this, fd] {
        char buf[4096];
        ssize_t n;
        while ((n = read(fd, buf, sizeof buf)) > 0) {
          std::lock_guard lock(log_mu_);
          log_tail_.append(buf, static_cast<std::size_t>(n));
          if (log_tail_.size() > kLogTail) log_tail_.erase(0, log_tail_.size() - kLogTail);
        }
      });
      return;
    }
    line.clear();
  }
  Reap();
  throw std::runtime_error("khela-server exited before it was ready:\n" + log + line);
}

void ServerProcess::Kill() {
  if (!running()) return;
  kill(pid_, SIGKILL);
  Reap();
}

void ServerProcess::Reap() {
  int status = 0;
  if (pid_ > 0) waitpid(pid_, &status, 0);
  pid_ = -1;
  if (drain_.joinable()) drain_.join();  // the pipe ends with the process
  // Closed after the join, since the thread reads from it until then.
  if (log_fd_ >= 0) close(log_fd_);
  log_fd_ = -1;
}

std::string ServerProcess::LogTail() const {
  std::lock_guard lock(log_mu_);
  return log_tail_;
}

bool ServerProcess::Admin(const std::vector<std::string>& command) const {
  std::vector<std::string> args = {binary_, "admin"};
  args.insert(args.end(), command.begin(), command.end());
  args.push_back("--data-dir");
  args.push_back(data_dir_.string());
  std::vector<char*> argv = Argv(args);
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    closefrom(3);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A binary that could not be run exits with 127 and so counts as a failure.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace khela::chaos
