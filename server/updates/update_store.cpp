/*
 * Publishes an update package into a folder under the data directory and answers lookups for what
 * was published. PublishCommand matches the package against its signature file, copies it in and
 * then writes the manifest that names it. ServedManifest reads that manifest back and turns the
 * package name into a full address, while ServedFile maps a requested name to a path. Nothing is
 * kept in memory between calls: the folder is the shared state, and IsServableName is the naming
 * rule for publishing and serving alike.
 */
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
#include "platform/services/wire/updates.h"
#include "server/updates/update_files.h"

namespace khela::updates {

namespace fs = std::filesystem;

namespace {

// Syncs a folder so a rename into it survives a crash.
void SyncFolder(const fs::path& dir) {
  // Best effort: the rename has already taken effect, so a folder that cannot be opened or synced
  // is not reported to the caller.
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// Writes `bytes` to dir/name through a temporary file and a rename. Empty on success,
// else the failure.
std::string ReplaceFile(const fs::path& dir, const std::string& name, const std::string& bytes, mode_t mode) {
  // The temporary file sits in the target folder so that the rename stays on one filesystem and
  // swaps the file in one step. Its leading dot makes IsServableName refuse it, so a half-written
  // file is not served.
  fs::path tmp = dir / ("." + name + ".tmp");
  // O_TRUNC discards what an interrupted run left behind; O_NOFOLLOW makes the open fail if the
  // temporary name is a symlink.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return SystemError("cannot write " + tmp.string());
  // Synced before the rename: otherwise a crash could leave the final name pointing at incomplete
  // contents.
  bool ok = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
  // The text is built before close, which may change errno.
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
// written; the SHA-256 in hex, or nullopt with `why` set. When the digest is not
// `expected`, the temporary file goes and dir/name is left as it was.
std::optional<std::string> CopyAndHash(const fs::path& from, const fs::path& dir, const std::string& name,
                                       const std::string& expected, std::string& why) {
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
    // A signal arrived before any byte was read: the same read is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = SystemError("cannot read " + from.string());
      ok = false;
    } else if (n == 0) {
      break;
    } else {
      // Hashes the very buffer that is written, so the digest describes the copy even if the
      // source changes meanwhile.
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
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256_final(&state, digest.data());
  std::string hex = Hex(digest.data(), digest.size());
  if (ok && hex != expected) {
    why = "the signature is for another package (its SHA-256 is " + expected + ", this one's " + hex + ")";
    ok = false;
  }
  if (ok && ::rename(tmp.c_str(), (dir / name).c_str()) != 0) {
    why = SystemError("cannot replace " + (dir / name).string());
    ok = false;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    return std::nullopt;
  }
  SyncFolder(dir);
  return hex;
}

// Lower case only, as Hex writes it: CopyAndHash compares digests as text, so "AB" would not match
// "ab".
bool IsHex(const std::string& text, std::size_t size) {
  return text.size() == size && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

}  // namespace

// Refusing a leading dot rules out ".", ".." and the temporary files; with no '/' among the name
// characters, a name stays a single path component.
bool IsServableName(std::string_view name) {
  if (name.empty() || name.size() > 128 || name.front() == '.') return false;
  for (char c : name)
    if (!IsNameChar(c)) return false;
  return true;
}

// symlink_status does not follow links, so a symlink gives nullopt just as a folder or a missing
// file does.
std::optional<fs::path> ServedFile(const fs::path& data_dir, std::string_view name) {
  if (!IsServableName(name)) return std::nullopt;
  fs::path file = data_dir / kFolder / std::string(name);
  std::error_code ec;
  fs::file_status st = fs::symlink_status(file, ec);
  if (ec || st.type() != fs::file_type::regular) return std::nullopt;
  return file;
}

// The package name is replaced only when it is a servable string; otherwise the manifest goes out
// with that field untouched. Trailing slashes of `public_url` are dropped first: "base//" and
// "a.zip" give "base/", kFolder, "/a.zip".
std::optional<std::string> ServedManifest(const fs::path& data_dir, const std::string& public_url) {
  auto file = ServedFile(data_dir, kManifestName);
  if (!file) return std::nullopt;
  std::ifstream in(*file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  nlohmann::json doc;
  wire::ParseJsonText(text, std::numeric_limits<std::size_t>::max(), doc);
  if (!doc.is_object()) return std::nullopt;
  auto package = doc.find(wire::updates::kPackage);
  if (package != doc.end() && package->is_string() && IsServableName(package->get<std::string>())) {
    std::string base = public_url;
    while (!base.empty() && base.back() == '/') base.pop_back();
    *package = base + "/" + kFolder + "/" + package->get<std::string>();
  }
  return doc.dump();
}

// Returns 0 once published, 2 for a bad argument or signature file, 1 for a failure of the library
// or the disk. The signature file is fully checked before anything is written.
int PublishCommand(const fs::path& data_dir, const std::string& version, const fs::path& package,
                   const fs::path& signature_file, std::ostream& out, std::ostream& err) {
  if (int refused = CheckPackageArguments(version, package, err)) return refused;
  std::string name = package.filename().string();
  // The manifest shares the folder, so a package with its name would be overwritten by it.
  if (!IsServableName(name) || name == kManifestName) {
    err << "the package's file name must be letters, digits, '.', '_', '-' or '+', not starting with '.', "
           "and not \"" << kManifestName << "\"\n";
    return 2;
  }
  // The signature file is small; anything larger is not one.
  std::string text;
  {
    std::ifstream in(signature_file, std::ios::binary);
    if (!in) {
      err << "no signature file at " << signature_file.string() << ": sign the package with khela-publish sign\n";
      return 2;
    }
    char buf[4096];
    in.read(buf, sizeof buf);
    text.assign(buf, static_cast<std::size_t>(in.gcount()));
    // A full buffer means 4096 bytes or more: the text is emptied, fails to parse and is refused
    // below, while 4095 bytes still pass.
    if (in.gcount() == sizeof buf) text.clear();
  }
  // Parsing without exceptions: bad JSON gives a value that is not an object, and `member` then
  // returns empty strings.
  nlohmann::json signed_doc = nlohmann::json::parse(text, nullptr, false);
  auto member = [&](const char* key) {
    auto it = signed_doc.is_object() ? signed_doc.find(key) : signed_doc.end();
    return it != signed_doc.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  const std::string signed_version = member(wire::updates::kVersion), signed_digest = member(wire::updates::kSha256),
                    signature = member(wire::updates::kSignature);
  // Checks form only: 64 hex digits are the 32 bytes of a SHA-256, 128 are 64 bytes of signature.
  // The digest is compared with the package during the copy.
  if (!IsHex(signed_digest, 64) || !IsHex(signature, 128)) {
    err << signature_file.string() << " is not a signature file written by khela-publish sign\n";
    return 2;
  }
  if (signed_version != version) {
    // A version that breaks the naming rule is shown as "(none)" rather than echoed to the
    // terminal.
    err << "the signature is for version " << (IsValidVersion(signed_version) ? signed_version : "(none)")
        << ", not " << version << "\n";
    return 2;
  }
  std::error_code ec;
  if (fs::exists(data_dir / kOldKeyFolder, ec))
    err << "warning: " << (data_dir / kOldKeyFolder).string()
        << " holds a publisher key on the server: move it to where you sign, then delete it here\n";
  fs::path dir = data_dir / kFolder;
  fs::create_directories(dir, ec);
  if (ec) {
    err << "cannot create " << dir.string() << ": " << ec.message() << "\n";
    return 1;
  }
  std::string why;
  // The package goes in before the manifest, so a failed copy leaves the previous manifest in
  // place.
  std::optional<std::string> digest = CopyAndHash(package, dir, name, signed_digest, why);
  if (!digest) {
    err << why << "\n";
    return 1;
  }
  // Stores the bare file name; ServedManifest adds the address, so a changed public URL needs no
  // new publishing.
  nlohmann::json manifest = {{wire::updates::kVersion, version},
                             {wire::updates::kPackage, name},
                             {wire::updates::kSha256, *digest},
                             {wire::updates::kSignature, signature}};
  if (std::string w = ReplaceFile(dir, kManifestName, manifest.dump(2) + "\n", 0644); !w.empty()) {
    err << w << "\n";
    return 1;
  }
  out << "published version " << version << ": " << name << " sha256 " << *digest << "\n";
  return 0;
}

}  // namespace khela::updates
