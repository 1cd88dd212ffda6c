#pragma once
// The plain HTTP routes, free of any socket library so tests call them directly:
// /auth/..., /db/<path>, /files/<path>, /updates/<name>, /health, /metrics. The
// streaming forms (GET /db/<path> as Server-Sent Events, a package under /updates/)
// live in the socket front.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace khela {

class ServerCore;

// The largest request body the front reads (413 beyond); JSON bodies are parsed
// with the same depth limit as WebSocket frames.
inline constexpr std::size_t kMaxHttpBodyBytes = 4 * 1024 * 1024;

struct HttpRequest {
  std::string method;  // "GET", "PUT", ...
  std::string target;  // path and query, as received ("/db/users/abc?x=1")
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  // The client's address (Session::address), set by the socket front.
  std::string peer = {};
  std::string Header(const std::string& lower_name) const;
};

struct HttpResponse {
  int status = 200;
  std::string content_type = "application/json";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

HttpResponse HandleHttp(ServerCore& core, const HttpRequest& request);
// The routes that hash a password (POST /auth/signup, /auth/signin, /auth/reset)
// without holding the calling thread: `reply` gets the answer later, from a hash
// worker (or at once when refused before the hash). False for any other request,
// which HandleHttp answers.
bool HandleHttpLater(ServerCore& core, const HttpRequest& request, std::function<void(HttpResponse)> reply);

// GET /updates/<name>, public (what it serves is signed): "manifest.json" as published,
// its package address made absolute, in `response`; any other servable name as the file
// to send in `file` (the front streams it, with its length). nullopt for other targets.
struct UpdateRoute {
  HttpResponse response;
  std::filesystem::path file;  // empty: send `response`
};
std::optional<UpdateRoute> RouteUpdates(ServerCore& core, const HttpRequest& request);

// True for GET /db/<path> asking for "text/event-stream".
bool IsEventStreamRequest(const HttpRequest& request);
// The database path of a /db/ target (percent-decoded), or nullopt-like "" with ok=false.
bool DbPathOfTarget(const std::string& target, std::string& path_out);
// The session of the request's bearer token; throws OpError(401) without one.
struct Session;
Session SessionOfRequest(ServerCore& core, const HttpRequest& request);
// HTTP status for an op error code.
int HttpStatusForCode(int code);
std::string PercentDecode(std::string_view text, bool plus_is_space);

}  // namespace khela
