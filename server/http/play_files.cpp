/*
 * Reads one folder into memory and answers HTTP requests from it. Load collects the names first,
 * pairs a file with its .gz twin, and puts the finished map in files_ only once the reading is
 * done. Route then turns a request target into a name, looks it up in that map and adds the
 * caching, encoding and security headers, which the free helpers work out from the file name or
 * the request. Until Load has filled the map, requests under /play/ get a 404.
 */
#include "server/http/play_files.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace khela {
namespace {

constexpr std::string_view kPrefix = "/play/";
// The largest folder read (the app, its data and their twins are a few MB).
constexpr std::uintmax_t kMaxFolderBytes = 64u * 1024 * 1024;

bool ReadWhole(const std::filesystem::path& p, std::string& out) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool EndsWith(const std::string& s, std::string_view tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Accept-Encoding names gzip (or "*") with a q-value above zero.
bool AcceptsGzip(const std::string& header) {
  // Blanks are dropped and letters made lower-case first, so "GZIP; Q=0.5" is read as
  // "gzip;q=0.5".
  std::string h;
  for (unsigned char c : header)
    if (c != ' ' && c != '\t') h += static_cast<char>(std::tolower(c));
  std::size_t start = 0;
  while (start < h.size()) {
    // Without a further comma find gives npos and min turns that into the end of the string; start
    // then lands one past it and the loop stops.
    std::size_t end = std::min(h.find(',', start), h.size());
    std::string item = h.substr(start, end - start);
    start = end + 1;
    std::size_t semi = item.find(';');
    std::string coding = item.substr(0, semi);
    if (coding != "gzip" && coding != "*") continue;
    if (semi == std::string::npos) return true;
    // A coding without q counts as wanted. "gzip;q=0" yields 0 and refuses; text that strtod
    // cannot read also yields 0.
    std::size_t q = item.find("q=", semi);
    return q == std::string::npos || std::strtod(item.c_str() + q + 2, nullptr) > 0;
  }
  return false;
}

// A host as a browser sends it: a name or address and an optional port, nothing that
// could end or extend the policy.
bool PlainHost(const std::string& host) {
  if (host.empty() || host.size() > 255) return false;
  return std::all_of(host.begin(), host.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
  });
}

HttpResponse Plain(int status, std::string message) {
  HttpResponse r;
  r.status = status;
  r.content_type = "text/plain; charset=utf-8";
  r.body = std::move(message);
  return r;
}

}  // namespace

std::string PlayContentType(const std::string& name) {
  static const std::pair<std::string_view, std::string_view> kTypes[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".css", "text/css; charset=utf-8"},
      {".webmanifest", "application/manifest+json"},
      {".png", "image/png"},
      {".json", "application/json"},
  };
  for (const auto& [ext, type] : kTypes)
    if (EndsWith(name, ext)) return std::string(type);
  return "application/octet-stream";
}

bool IsHashedName(const std::string& name) {
  // In "khela.0123456789ab.wasm" the last dot is at 18, so first is 5, where the other dot must
  // be, and 6 to 17 are the digits. Refusing last below 13 keeps the unsigned subtraction from
  // wrapping.
  std::size_t last = name.rfind('.');
  if (last == std::string::npos || last < 13 || last + 1 == name.size()) return false;
  std::size_t first = last - 13;
  if (name[first] != '.') return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(first) + 1, name.begin() + static_cast<std::ptrdiff_t>(last),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string PlayContentSecurityPolicy(const std::string& host) {
  std::string connect = "'self'";
  if (PlainHost(host)) connect += " ws://" + host + " wss://" + host;
  return "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; img-src 'self' data: blob:; "
         "connect-src " + connect + "; worker-src 'self'; manifest-src 'self'; base-uri 'none'; form-action 'none'; "
         "frame-ancestors 'none'";
}

bool PlayFiles::Load(const std::filesystem::path& dir, std::string& error) {
  // Cleared at once, so a failed Load leaves nothing served rather than an earlier folder's files.
  files_.clear();
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return true;
  std::map<std::string, std::filesystem::path> found;
  std::uintmax_t total = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    std::string name = entry.path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    total += entry.file_size(ec);
    found.emplace(std::move(name), entry.path());
  }
  if (ec) {
    error = "cannot list " + dir.string() + ": " + ec.message();
    return false;
  }
  // Plain files and twins both count, and the sum is checked before any content is read. Exactly
  // 67108864 bytes still passes.
  if (total > kMaxFolderBytes) {
    error = dir.string() + " holds more than 64 MB";
    return false;
  }
  std::map<std::string, std::shared_ptr<const File>> files;
  for (const auto& [name, path] : found) {
    if (EndsWith(name, ".gz")) continue;  // a twin, read with its file
    auto file = std::make_shared<File>();
    file->type = PlayContentType(name);
    file->immutable = IsHashedName(name);
    if (!ReadWhole(path, file->body)) {
      error = "cannot read " + path.string();
      return false;
    }
    // The twin of "app.js" is "app.js.gz". An empty twin leaves gzip empty, which Route takes as
    // having none.
    if (auto twin = found.find(name + ".gz"); twin != found.end() && !ReadWhole(twin->second, file->gzip)) {
      error = "cannot read " + twin->second.string();
      return false;
    }
    files.emplace(name, std::move(file));
  }
  files_ = std::move(files);
  return true;
}

std::optional<HttpResponse> PlayFiles::Route(const HttpRequest& request) const {
  std::string path = request.target.substr(0, request.target.find('?'));
  // Without the trailing slash the page's relative links would resolve against / instead of
  // /play/. Status 308 keeps the request's method.
  if (path == "/play") {
    HttpResponse r = Plain(308, "the game is at /play/\n");
    r.headers.emplace_back("Location", "/play/");
    return r;
  }
  if (path.rfind(kPrefix, 0) != 0) return std::nullopt;
  if (request.method != "GET") {
    HttpResponse r = Plain(405, "method not allowed\n");
    r.headers.emplace_back("Allow", "GET");
    return r;
  }
  // Only names the folder held are looked up: "..", "/" or an encoded form of them
  // finds nothing.
  std::string name = PercentDecode(std::string_view(path).substr(kPrefix.size()), false);
  if (name.empty()) name = "index.html";
  auto it = files_.find(name);
  if (it == files_.end()) {
    return Plain(404, files_.empty() ? "the web client is not built on this server\n" : "no such file\n");
  }
  const File& file = *it->second;
  HttpResponse r;
  r.content_type = file.type;
  bool gzip = !file.gzip.empty() && AcceptsGzip(request.Header("accept-encoding"));
  r.body = gzip ? file.gzip : file.body;
  if (gzip) r.headers.emplace_back("Content-Encoding", "gzip");
  // Sent with the plain body too when a twin exists, so a shared cache does not hand the gzip form
  // to a client that cannot read it.
  if (!file.gzip.empty()) r.headers.emplace_back("Vary", "Accept-Encoding");
  // New content gets a new hashed name, so such a file may be kept for 31536000 seconds (365
  // days). A fixed name such as index.html has to be checked again.
  r.headers.emplace_back("Cache-Control", file.immutable ? "public, max-age=31536000, immutable" : "no-cache");
  r.headers.emplace_back("X-Content-Type-Options", "nosniff");
  r.headers.emplace_back("Content-Security-Policy", PlayContentSecurityPolicy(request.Header("host")));
  return r;
}

}  // namespace khela
