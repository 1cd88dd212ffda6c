#include "server/updates/update_store.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <ostream>

#include <nlohmann/json.hpp>

#include "platform/services/wire/json_text.h"

namespace khela::updates {

namespace fs = std::filesystem;

namespace {

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-' || c == '+';
}

std::string Hex(const unsigned char* data, size_t size) {
  std::string hex(size * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), data, size);
  hex.pop_back();
  return hex;
}

std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// Writes all of `size` bytes; false with errno set on failure.
bool WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Syncs a folder so a rename into it survives a crash.
void SyncFolder(const fs::path& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// Writes `bytes` to dir/name through a temporary file and a rename. Empty on success,
// else the failure.
std::string ReplaceFile(const fs::path& dir, const std::string& name, const std::string& bytes, mode_t mode) {
  fs::path tmp = dir / ("." + name + ".tmp");
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return SystemError("cannot write " + tmp.string());
  bool ok = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
  std::string why = ok ? "" : SystemError("cannot write " + tmp.string());
  ::close(fd);
  if (ok && ::rename(tmp.c_str(), (dir / name).c_str()) != 0) {
    why = SystemError("cannot replace " + (dir / name).string());
    ok = false;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    return why;
  }
  SyncFolder(dir);
  return "";
}

// Copies `from` to dir/name through a temporary file and a rename, hashing the bytes
// written; the SHA-256 in hex, or nullopt with `why` set.
std::optional<std::string> CopyAndHash(const fs::path& from, const fs::path& dir, const std::string& name,
                                       std::string& why) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    why = SystemError("cannot read " + from.string());
    return std::nullopt;
  }
  fs::path tmp = dir / ("." + name + ".tmp");
  int out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (out < 0) {
    why = SystemError("cannot write " + tmp.string());
    ::close(in);
    return std::nullopt;
  }
  crypto_hash_sha256_state state;
  crypto_hash_sha256_init(&state);
  std::vector<unsigned char> chunk(256 * 1024);
  bool ok = true;
  while (ok) {
    ssize_t n = ::read(in, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = SystemError("cannot read " + from.string());
      ok = false;
    } else if (n == 0) {
      break;
    } else {
      crypto_hash_sha256_update(&state, chunk.data(), static_cast<unsigned long long>(n));
      if (!WriteAll(out, chunk.data(), static_cast<size_t>(n))) {
        why = SystemError("cannot write " + tmp.string());
        ok = false;
      }
    }
  }
  if (ok && ::fsync(out) != 0) {
    why = SystemError("cannot write " + tmp.string());
    ok = false;
  }
  ::close(in);
  ::close(out);
  if (ok && ::rename(tmp.c_str(), (dir / name).c_str()) != 0) {
    why = SystemError("cannot replace " + (dir / name).string());
    ok = false;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    return std::nullopt;
  }
  SyncFolder(dir);
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256_final(&state, digest.data());
  return Hex(digest.data(), digest.size());
}

// Reads the whole secret key file; empty when it is missing or not a key.
std::vector<unsigned char> ReadSecretKey(const fs::path& path) {
  std::vector<unsigned char> key(crypto_sign_SECRETKEYBYTES);
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return {};
  size_t got = 0;
  while (got < key.size()) {
    ssize_t n = ::read(fd, key.data() + got, key.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  char extra;
  bool more = ::read(fd, &extra, 1) > 0;
  ::close(fd);
  if (got != key.size() || more) {
    sodium_memzero(key.data(), key.size());
    return {};
  }
  return key;
}

}  // namespace

bool IsServableName(std::string_view name) {
  if (name.empty() || name.size() > 128 || name.front() == '.') return false;
  for (char c : name)
    if (!IsNameChar(c)) return false;
  return true;
}

bool IsValidVersion(std::string_view version) {
  if (version.empty() || version.size() > 64) return false;
  for (char c : version)
    if (!IsNameChar(c)) return false;
  return true;
}

std::optional<fs::path> ServedFile(const fs::path& data_dir, std::string_view name) {
  if (!IsServableName(name)) return std::nullopt;
  fs::path file = data_dir / kFolder / std::string(name);
  std::error_code ec;
  fs::file_status st = fs::symlink_status(file, ec);
  if (ec || st.type() != fs::file_type::regular) return std::nullopt;
  return file;
}

std::optional<std::string> ServedManifest(const fs::path& data_dir, const std::string& public_url) {
  auto file = ServedFile(data_dir, kManifestName);
  if (!file) return std::nullopt;
  std::ifstream in(*file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  nlohmann::json doc;
  wire::ParseJsonText(text, std::numeric_limits<std::size_t>::max(), doc);
  if (!doc.is_object()) return std::nullopt;
  auto package = doc.find("package");
  if (package != doc.end() && package->is_string() && IsServableName(package->get<std::string>())) {
    std::string base = public_url;
    while (!base.empty() && base.back() == '/') base.pop_back();
    *package = base + "/" + kFolder + "/" + package->get<std::string>();
  }
  return doc.dump();
}

int KeygenCommand(const fs::path& data_dir, std::ostream& out, std::ostream& err) {
  if (sodium_init() < 0) {
    err << "the crypto library could not start\n";
    return 1;
  }
  fs::path dir = data_dir / kKeyFolder;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    err << "cannot create " << dir.string() << ": " << ec.message() << "\n";
    return 1;
  }
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
  fs::path secret_path = dir / kSecretKeyName;
  if (fs::exists(fs::symlink_status(secret_path))) {
    err << "a publisher key already exists in " << dir.string()
        << "; installed apps trust it, so it is not replaced\n";
    return 1;
  }
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> pk{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> sk{};
  crypto_sign_keypair(pk.data(), sk.data());
  // O_EXCL: never writes through a file or link that appeared meanwhile.
  int fd = ::open(secret_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  bool ok = fd >= 0 && ::fchmod(fd, 0600) == 0 && WriteAll(fd, sk.data(), sk.size()) && ::fsync(fd) == 0;
  std::string why = ok ? "" : SystemError("cannot write " + secret_path.string());
  if (fd >= 0) ::close(fd);
  sodium_memzero(sk.data(), sk.size());
  if (!ok) {
    if (fd >= 0) ::unlink(secret_path.c_str());
    err << why << "\n";
    return 1;
  }
  std::string public_hex = Hex(pk.data(), pk.size());
  if (std::string w = ReplaceFile(dir, kPublicKeyName, public_hex + "\n", 0644); !w.empty()) {
    err << w << "\n";
    return 1;
  }
  SyncFolder(dir);
  out << public_hex << "\n";
  return 0;
}

int PublishCommand(const fs::path& data_dir, const std::string& version, const fs::path& package,
                   std::ostream& out, std::ostream& err) {
  if (sodium_init() < 0) {
    err << "the crypto library could not start\n";
    return 1;
  }
  if (!IsValidVersion(version)) {
    err << "the version is 1 to 64 letters, digits, '.', '_', '-' or '+'\n";
    return 2;
  }
  std::error_code ec;
  if (!fs::is_regular_file(package, ec)) {
    err << "no package file at " << package.string() << "\n";
    return 2;
  }
  std::string name = package.filename().string();
  if (!IsServableName(name) || name == kManifestName) {
    err << "the package's file name must be letters, digits, '.', '_', '-' or '+', not starting with '.', "
           "and not \"" << kManifestName << "\"\n";
    return 2;
  }
  std::vector<unsigned char> sk = ReadSecretKey(data_dir / kKeyFolder / kSecretKeyName);
  if (sk.empty()) {
    err << "no publisher key in " << (data_dir / kKeyFolder).string() << ": run update-keygen first\n";
    return 1;
  }
  fs::path dir = data_dir / kFolder;
  fs::create_directories(dir, ec);
  if (ec) {
    sodium_memzero(sk.data(), sk.size());
    err << "cannot create " << dir.string() << ": " << ec.message() << "\n";
    return 1;
  }
  std::string why;
  std::optional<std::string> digest = CopyAndHash(package, dir, name, why);
  if (!digest) {
    sodium_memzero(sk.data(), sk.size());
    err << why << "\n";
    return 1;
  }
  std::string text = "khela-update\n" + version + "\n" + *digest + "\n";
  std::array<unsigned char, crypto_sign_BYTES> sig{};
  crypto_sign_detached(sig.data(), nullptr, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                       sk.data());
  sodium_memzero(sk.data(), sk.size());
  nlohmann::json manifest = {
      {"version", version}, {"package", name}, {"sha256", *digest}, {"signature", Hex(sig.data(), sig.size())}};
  if (std::string w = ReplaceFile(dir, kManifestName, manifest.dump(2) + "\n", 0644); !w.empty()) {
    err << w << "\n";
    return 1;
  }
  out << "published version " << version << ": " << name << " sha256 " << *digest << "\n";
  return 0;
}

}  // namespace khela::updates
