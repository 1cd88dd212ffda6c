/*
 * Validates version names and publish arguments, and turns digests, errno values and raw buffers
 * into hex text, messages and complete writes. The helpers keep no state; SystemError reads errno,
 * so it must be called before another system call can change it.
 */
#include "server/updates/update_files.h"

#include <sodium.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>

namespace khela::updates {

// Compares ASCII ranges directly, so the locale has no influence. The slash is excluded, which
// keeps a name to one path component.
bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-' || c == '+';
}

bool IsValidVersion(std::string_view version) {
  if (version.empty() || version.size() > 64) return false;
  for (char c : version)
    if (!IsNameChar(c)) return false;
  return true;
}

int CheckPackageArguments(const std::string& version, const std::filesystem::path& package, std::ostream& err) {
  if (sodium_init() < 0) {
    err << "the crypto library could not start\n";
    return 1;
  }
  if (!IsValidVersion(version)) {
    err << "the version is 1 to 64 letters, digits, '.', '_', '-' or '+'\n";
    return 2;
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(package, ec)) {
    err << "no package file at " << package.string() << "\n";
    return 2;
  }
  return 0;
}

std::string Hex(const unsigned char* data, std::size_t size) {
  // sodium_bin2hex also writes a terminating zero, hence the extra byte: a 32-byte digest needs
  // 65, and pop_back leaves 64.
  std::string hex(size * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), data, size);
  hex.pop_back();
  return hex;
}

std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

bool WriteAll(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      // A signal came before any byte was written, so the same range is tried again.
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace khela::updates
