#include "platform/sdl/spawn.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace khela {
namespace {

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

}  // namespace

bool SpawnDetached(const std::vector<std::string>& argv, std::string* error) {
  if (argv.empty() || argv[0].empty()) {
    SetError(error, "no program to start");
    return false;
  }
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  // The grandchild reports a failed exec through this pipe; a successful exec closes
  // it (close-on-exec), so the parent reads end-of-file.
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    SetError(error, std::string("pipe: ") + std::strerror(errno));
    return false;
  }
  pid_t child = fork();
  if (child < 0) {
    int e = errno;
    close(fds[0]);
    close(fds[1]);
    SetError(error, std::string("fork: ") + std::strerror(e));
    return false;
  }
  if (child == 0) {
    // Intermediate child: fork the real program and leave at once, so init adopts it.
    close(fds[0]);
    pid_t grandchild = fork();
    if (grandchild == 0) {
      setsid();
      execvp(args[0], args.data());
      int e = errno;
      ssize_t ignored = write(fds[1], &e, sizeof e);
      (void)ignored;
      _exit(127);
    }
    int e = grandchild < 0 ? errno : 0;
    if (grandchild < 0) {
      ssize_t ignored = write(fds[1], &e, sizeof e);
      (void)ignored;
    }
    _exit(0);
  }
  close(fds[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int childErrno = 0;
  ssize_t n;
  do {
    n = read(fds[0], &childErrno, sizeof childErrno);
  } while (n < 0 && errno == EINTR);
  close(fds[0]);
  if (n == static_cast<ssize_t>(sizeof childErrno)) {
    SetError(error, "cannot start " + argv[0] + ": " + std::strerror(childErrno));
    return false;
  }
  return true;
}

}  // namespace khela
