/*
 * Guards a data folder with a non-blocking flock whose open descriptor stands for ownership. Take
 * locks before it writes, so a process that loses the race reads the holder's id instead of
 * overwriting it.
 */
#include "server/program/data_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace khela {

namespace {
// Gives an empty string when the holder has locked the file but not yet written its id; the
// message then leaves the process out.
std::string ReadHolder(int fd) {
  char buf[32] = {};
  ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
  std::string text = n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}
}  // namespace

std::optional<DataFolderLock> DataFolderLock::Take(const std::filesystem::path& data_dir, std::string& error) {
  std::filesystem::path file = data_dir / kFileName;
  int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot open " + file.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first because ReadHolder and close may change errno.
    int why = errno;
    std::string holder = ReadHolder(fd);
    close(fd);
    if (why == EWOULDBLOCK) {
      error = "the data folder " + data_dir.string() + " is in use by another khela-server" +
              (holder.empty() ? std::string() : " (process " + holder + ")") +
              "; stop it or choose another folder with --data-dir";
    } else {
      error = "cannot lock " + file.string() + ": " + std::strerror(why);
    }
    return std::nullopt;
  }
  std::string pid = std::to_string(getpid()) + "\n";
  // Without the truncation, writing 99 over an older 12345 would leave a stray 45 on a second
  // line.
  if (ftruncate(fd, 0) != 0 || pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
    error = "cannot write " + file.string() + ": " + std::strerror(errno);
    close(fd);
    return std::nullopt;
  }
  return DataFolderLock(fd);
}

// The -1 stops the moved-from object's destructor from closing the descriptor, which would release
// the lock.
DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace khela
