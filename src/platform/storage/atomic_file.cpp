/*
 * Reads whole files and replaces or removes them through POSIX calls, reporting failures as text
 * built from errno. The two public readers share one template and differ only in the container it
 * fills. The write path must keep its order of write, flush, close, rename, then folder flush:
 * renaming before the flush could leave the target's name on incomplete data after a crash.
 * Removal ends with the same folder flush.
 */
#include "platform/storage/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace khela {
namespace {

// Reads errno, so it has to run before the close or unlink that cleans up, since those calls may
// overwrite it.
std::string Why(const std::string& what, const std::string& path) {
  return what + " '" + path + "': " + std::strerror(errno);
}

std::string FolderOf(const std::string& path) {
  std::string dir = std::filesystem::path(path).parent_path().string();
  // A bare name has no parent: "save.json" gives "", which open would reject, so the current
  // folder is used.
  return dir.empty() ? "." : dir;
}

// A rename or unlink is on disk only once the folder holding the name is flushed.
std::string SyncFolder(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Why("cannot open folder", dir);
  int rc = ::fsync(fd);
  std::string err = rc != 0 ? Why("cannot flush folder", dir) : "";
  ::close(fd);
  return err;
}

template <typename Bytes>
Result<Bytes> ReadAll(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    int e = errno;
    return Error(e == ENOENT ? kFileMissing : kFileIo, Why("cannot open", path));
  }
  Bytes out;
  char buf[16384];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    // A signal interrupted the call before anything was read, so trying again loses nothing.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Error err(kFileIo, Why("cannot read", path));
      ::close(fd);
      return err;
    }
    if (n == 0) break;
    out.insert(out.end(), buf, buf + n);
  }
  ::close(fd);
  return out;
}

}  // namespace

Result<std::string> ReadWholeFile(const std::string& path) { return ReadAll<std::string>(path); }
Result<std::vector<uint8_t>> ReadFileBytes(const std::string& path) { return ReadAll<std::vector<uint8_t>>(path); }

std::string WriteFileAtomic(const std::string& path, std::string_view contents) {
  // A name of its own for every write, so two writers never share a temporary file.
  static std::atomic<uint64_t> counter{0};
  std::string tmp = path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return Why("cannot create", tmp);
  const char* p = contents.data();
  size_t left = contents.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      std::string err = Why("cannot write", tmp);
      ::close(fd);
      ::unlink(tmp.c_str());
      return err;
    }
    // write may accept only part of the data: if 4096 of 10000 bytes go out, the next pass starts
    // at byte 4096 with 5904 left.
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) {
    std::string err = Why("cannot flush", tmp);
    ::close(fd);
    ::unlink(tmp.c_str());
    return err;
  }
  if (::close(fd) != 0) {
    std::string err = Why("cannot close", tmp);
    ::unlink(tmp.c_str());
    return err;
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    std::string err = Why("cannot replace", path);
    ::unlink(tmp.c_str());
    return err;
  }
  // The target already has its new contents by now, so an error from here does not mean the old
  // ones are still in place.
  return SyncFolder(FolderOf(path));
}

std::string RemoveFileDurably(const std::string& path) {
  if (::unlink(path.c_str()) != 0) {
    if (errno == ENOENT) return "";
    return Why("cannot remove", path);
  }
  return SyncFolder(FolderOf(path));
}

std::string MakeFolders(const std::string& path) {
  if (path.empty()) return "";
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec) return "cannot create folder '" + path + "': " + ec.message();
  return "";
}

}  // namespace khela
