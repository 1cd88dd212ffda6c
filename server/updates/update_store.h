#pragma once
// The app updates a server publishes: DIR/updates holds "manifest.json" and the packages
// it names, served to anyone (they are signed). The server never holds the publisher's
// secret key: packages are signed where the publisher keeps it (khela-publish), and the
// server takes the package with its signature. The manifest's signature covers
// "khela-update\n" + version + "\n" + the package's SHA-256 in lower-case hex + "\n".
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/wire/updates.h"
#include "server/updates/update_files.h"

namespace khela::updates {

using wire::updates::kFolder;
// Where an earlier server kept the publisher's key pair; publishing warns while it is there.
inline constexpr const char* kOldKeyFolder = "update-keys";
using wire::updates::kManifestName;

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

// The operator command; returns the exit status and writes its outcome to out or err.
// `signature` is the file khela-publish sign wrote: JSON {"version", "sha256",
// "signature"}. The package is copied in and hashed; unless the version and the digest
// are the signed ones (and the signature is 128 hex digits) nothing changes. Then the
// manifest is replaced atomically (the package is in place before the manifest names it).
int PublishCommand(const std::filesystem::path& data_dir, const std::string& version,
                   const std::filesystem::path& package, const std::filesystem::path& signature,
                   std::ostream& out, std::ostream& err);

}  // namespace khela::updates
