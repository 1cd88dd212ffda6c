#pragma once
// The app updates a server publishes: DIR/updates holds "manifest.json" and the packages
// it names, served to anyone (they are signed); DIR/update-keys holds the publisher's
// Ed25519 key pair, outside the served folder. The manifest's signature covers
// "khela-update\n" + version + "\n" + the package's SHA-256 in lower-case hex + "\n".
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace khela::updates {

inline constexpr const char* kFolder = "updates";
inline constexpr const char* kKeyFolder = "update-keys";
inline constexpr const char* kManifestName = "manifest.json";
inline constexpr const char* kSecretKeyName = "publisher.secret";
inline constexpr const char* kPublicKeyName = "publisher.public";

// A name GET /updates/<name> may serve: one path component of letters, digits, '.', '_',
// '-' and '+', not starting with '.' (temporary files start with one), at most 128 long.
bool IsServableName(std::string_view name);

// The regular file that GET /updates/<name> serves, or nullopt: a name that is not
// servable, a missing file, a folder or a symbolic link. Never a path outside the folder.
std::optional<std::filesystem::path> ServedFile(const std::filesystem::path& data_dir, std::string_view name);

// The manifest as served: the stored one, its package address made absolute
// (public_url + "/updates/" + name) when it is a bare file name. nullopt when none is
// published or it cannot be read.
std::optional<std::string> ServedManifest(const std::filesystem::path& data_dir, const std::string& public_url);

// A version a manifest may carry: 1 to 64 letters, digits, '.', '_', '-' or '+'.
bool IsValidVersion(std::string_view version);

// Operator commands; each returns the exit status and writes its outcome to out or err.
// Writes a new key pair (the secret key file mode 0600, never printed) and prints the
// public key as 64 hex digits, the text the app's "UpdatePublicKey" setting holds.
// Refuses to replace an existing pair: installed apps trust the old key.
int KeygenCommand(const std::filesystem::path& data_dir, std::ostream& out, std::ostream& err);
// Copies the package in, computes its SHA-256, signs, and replaces the manifest
// atomically (the package is in place before the manifest names it).
int PublishCommand(const std::filesystem::path& data_dir, const std::string& version,
                   const std::filesystem::path& package, std::ostream& out, std::ostream& err);

}  // namespace khela::updates
