/*
 * Reads, replaces and deletes a small token file through POSIX descriptors. Store fills a
 * neighbouring path ending in .tmp and puts it in place with a rename as its last step; Load opens
 * the final path alone. Store adds a newline after the token, and Load strips it.
 */
#include "platform/client/credentials_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace khela {

namespace {
bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  // write may take fewer bytes than offered, so each round resumes at done.
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}
}  // namespace

std::optional<std::string> CredentialsFile::Load() const {
  // O_NOFOLLOW makes the open fail when the path's last component is a symbolic link.
  int fd = ::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  // Checked on the open descriptor, so the file tested is the one read; the size limit bounds the
  // buffer.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 4096) {
    ::close(fd);
    return std::nullopt;
  }
  std::string text(static_cast<size_t>(st.st_size), '\0');
  size_t got = 0;
  while (got < text.size()) {
    ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  text.resize(got);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  if (text.empty()) return std::nullopt;
  return text;
}

bool CredentialsFile::Store(const std::string& token) const {
  std::error_code ec;
  std::filesystem::path p(path_);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
  const std::string tmp = path_ + ".tmp";
  ::unlink(tmp.c_str());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // The umask can only remove bits; set the mode explicitly anyway.
  bool ok = ::fchmod(fd, 0600) == 0 && WriteAll(fd, token + "\n") && ::fsync(fd) == 0;
  // close comes first in the expression so that the descriptor is released even after a failed
  // step.
  ok = (::close(fd) == 0) && ok;
  if (!ok || ::rename(tmp.c_str(), path_.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

void CredentialsFile::Erase() const { ::unlink(path_.c_str()); }

}  // namespace khela
