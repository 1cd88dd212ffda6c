#pragma once
// The browser app under /play/: the folder the web build lays out (index.html, the
// content-hashed app files, each with a gzip twin), read whole at start and served
// from memory. Only names found in that folder are served, so no request reaches a
// file outside it.
//
// Headers: the right type for each file (application/wasm for the module); the gzip
// twin with Content-Encoding: gzip to a client that accepts it; hashed names
// ("khela.0123456789ab.wasm") cached for a year as immutable, everything else
// revalidated each time; a Content-Security-Policy that lets the page run its own
// scripts and module and talk to its own origin (the WebSocket included), and nothing
// else.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "server/http/http_routes.h"

namespace khela {

class PlayFiles {
 public:
  // Nothing served: /play/ answers 404.
  PlayFiles() = default;
  // Reads the regular files of `dir` (not its subfolders). A missing or empty folder
  // serves nothing; false with the reason when a file could not be read.
  bool Load(const std::filesystem::path& dir, std::string& error);
  bool empty() const { return files_.empty(); }

  // The answer to a /play request, nullopt for any other target.
  std::optional<HttpResponse> Route(const HttpRequest& request) const;

 private:
  struct File {
    std::string type;
    std::string body;
    std::string gzip;  // empty: no twin
    bool immutable = false;
  };
  std::map<std::string, std::shared_ptr<const File>> files_;
};

// The policy /play/ pages run under; `host` is the request's Host header, which names
// the WebSocket origin when it is a plain host[:port].
std::string PlayContentSecurityPolicy(const std::string& host);
// The MIME type served for a file name (by its extension).
std::string PlayContentType(const std::string& name);
// True for a content-hashed name: a dot, 12 lower-case hex digits, a dot, an extension.
bool IsHashedName(const std::string& name);

}  // namespace khela
