/*
 * Makes a signing key pair and signs update packages with it. Run parses the arguments and hands
 * over to Keygen, which stores the raw secret key and prints the public one in hex, or to Sign,
 * which reads that key file back, hashes the package and writes version, digest and signature as
 * JSON. Return values serve as exit codes, with 0 for success and 2 for wrong usage. The secret
 * key is wiped from memory as soon as it has been used or a later step fails.
 */
#include "publish.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <ostream>

#include <nlohmann/json.hpp>

#include "platform/services/wire/updates.h"
#include "server/updates/update_files.h"

namespace khela::publish {

namespace fs = std::filesystem;
using updates::CheckPackageArguments;
using updates::Hex;
using updates::SystemError;
using updates::WriteAll;

namespace {

// The whole secret key file; empty when it is missing or not exactly a key.
std::vector<unsigned char> ReadSecretKey(const fs::path& path) {
  std::vector<unsigned char> key(crypto_sign_SECRETKEYBYTES);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  size_t got = 0;
  // read may return fewer bytes than asked for or be interrupted by a signal, so it repeats until
  // the key is full, the file ends or an error comes.
  while (got < key.size()) {
    ssize_t n = ::read(fd, key.data() + got, key.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  char extra;
  // Trying for one byte past the key tells a longer file apart: with a 64-byte key, a 65-byte file
  // is refused, not cut short.
  bool more = ::read(fd, &extra, 1) > 0;
  ::close(fd);
  if (got != key.size() || more) {
    sodium_memzero(key.data(), key.size());
    return {};
  }
  return key;
}

// Hashes in chunks of 256 KiB, so memory use does not grow with the package. On failure it returns
// nullopt and leaves the reason in why.
std::optional<std::string> Sha256OfFile(const fs::path& path, std::string& why) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    why = SystemError("cannot read " + path.string());
    return std::nullopt;
  }
  crypto_hash_sha256_state state;
  crypto_hash_sha256_init(&state);
  std::vector<unsigned char> chunk(256 * 1024);
  while (true) {
    ssize_t n = ::read(fd, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = SystemError("cannot read " + path.string());
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    crypto_hash_sha256_update(&state, chunk.data(), static_cast<unsigned long long>(n));
  }
  ::close(fd);
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256_final(&state, digest.data());
  return Hex(digest.data(), digest.size());
}

int Usage(std::ostream& err) {
  err << "usage: khela-publish keygen --key FILE\n"
         "       khela-publish sign --key FILE --version V --package PKG [--signature OUT]\n"
         "Keep the key file where you publish from, never on the server. keygen prints the public key\n"
         "a build trusts (-DKHELA_UPDATE_KEY=KEY, or khela --update-key KEY); sign writes PKG.sig, which\n"
         "khela-server admin publish-update --version V --package PKG --signature PKG.sig takes.\n";
  return 2;
}

}  // namespace

int Keygen(const fs::path& key_file, std::ostream& out, std::ostream& err) {
  if (sodium_init() < 0) {
    err << "the crypto library could not start\n";
    return 1;
  }
  std::error_code ec;
  // symlink_status looks at the link itself, so even a link whose target is gone counts as
  // existing.
  if (fs::exists(fs::symlink_status(key_file, ec))) {
    err << key_file.string() << " already exists; builds that trust its key would refuse packages signed by a "
           "new one, so it is not replaced\n";
    return 1;
  }
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> pk{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> sk{};
  crypto_sign_keypair(pk.data(), sk.data());
  // O_EXCL: never writes through a file or link that appeared meanwhile.
  int fd = ::open(key_file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  // fchmod sets the mode exactly, whatever the umask took away at open. fsync must succeed too
  // before the key counts as written.
  bool ok = fd >= 0 && ::fchmod(fd, 0600) == 0 && WriteAll(fd, sk.data(), sk.size()) && ::fsync(fd) == 0;
  // Put together before close and unlink, as either can change errno.
  std::string why = ok ? "" : SystemError("cannot write " + key_file.string());
  if (fd >= 0) ::close(fd);
  sodium_memzero(sk.data(), sk.size());
  if (!ok) {
    // Removes the file only if this call created it; when open failed, whatever stands at that
    // path is someone else's.
    if (fd >= 0) ::unlink(key_file.c_str());
    err << why << "\n";
    return 1;
  }
  // Printed only once the secret key is on disk, so no build is given a public key whose other
  // half was lost.
  out << Hex(pk.data(), pk.size()) << "\n";
  return 0;
}

int Sign(const fs::path& key_file, const std::string& version, const fs::path& package,
         const fs::path& signature_file, std::ostream& out, std::ostream& err) {
  // A nonzero result is passed on as the exit code, before the secret key is read into memory.
  if (int refused = CheckPackageArguments(version, package, err)) return refused;
  std::vector<unsigned char> sk = ReadSecretKey(key_file);
  if (sk.empty()) {
    err << "no secret key in " << key_file.string() << ": make one with khela-publish keygen --key FILE\n";
    return 1;
  }
  std::string why;
  std::optional<std::string> digest = Sha256OfFile(package, why);
  if (!digest) {
    sodium_memzero(sk.data(), sk.size());
    err << why << "\n";
    return 1;
  }
  // The signature covers this text, not the package bytes, so a verifier has to build the same
  // text from the version and digest.
  std::string text = wire::updates::SignedText(version, *digest);
  std::array<unsigned char, crypto_sign_BYTES> sig{};
  crypto_sign_detached(sig.data(), nullptr, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                       sk.data());
  sodium_memzero(sk.data(), sk.size());
  std::string body =
      nlohmann::json{{wire::updates::kVersion, version},
                     {wire::updates::kSha256, *digest},
                     {wire::updates::kSignature, Hex(sig.data(), sig.size())}}
              .dump(2) +
      "\n";
  // Unlike the key file, an existing signature is overwritten, but O_NOFOLLOW makes the open fail
  // if the path is a symbolic link.
  int fd = ::open(signature_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  bool ok = fd >= 0 && WriteAll(fd, body.data(), body.size()) && ::fsync(fd) == 0;
  if (!ok) err << SystemError("cannot write " + signature_file.string()) << "\n";
  if (fd >= 0) ::close(fd);
  if (!ok) return 1;
  out << "signed version " << version << " (sha256 " << *digest << "): " << signature_file.string() << "\n";
  return 0;
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return Usage(err);
  if (args[0] == "--help" || args[0] == "-h") {
    Usage(out);
    return 0;
  }
  std::string key, version, package, signature;
  for (std::size_t i = 1; i < args.size(); ++i) {
    // Moves i on to the value, and the loop then steps past it: with "sign --key k --version 2", i
    // goes from 1 to 2, then 3. An option with nothing after it returns false and ends in the
    // usage text.
    auto take = [&](std::string& into) {
      if (i + 1 >= args.size()) return false;
      into = args[++i];
      return true;
    };
    bool ok = args[i] == "--key"         ? take(key)
              : args[i] == "--version"   ? take(version)
              : args[i] == "--package"   ? take(package)
              : args[i] == "--signature" ? take(signature)
                                         : false;
    if (!ok) return Usage(err);
  }
  if (key.empty()) return Usage(err);
  // keygen refuses the options that only sign uses, rather than ignoring them.
  if (args[0] == "keygen" && version.empty() && package.empty() && signature.empty()) return Keygen(key, out, err);
  // Without --signature the output lands beside the package: app.pkg gives app.pkg.sig.
  if (args[0] == "sign" && !version.empty() && !package.empty())
    return Sign(key, version, package, signature.empty() ? package + ".sig" : signature, out, err);
  return Usage(err);
}

}  // namespace khela::publish
