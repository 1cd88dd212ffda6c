/*
 * Turns HTTP requests into operations on the ServerCore, and their results or OpErrors into HTTP
 * responses. HandleHttp is the synchronous router: it tries updates first, then health and
 * metrics, /auth/, /db and /files/, and ends in a 404. HandleHttpLater takes three of the POST
 * /auth/ routes and answers through a callback; when it returns false it has not called the
 * callback, and the request is still to be routed. Database requests and uploads need a bearer
 * session, while /auth/ calls run in a fresh Session that is given just the client's address.
 */
#include "server/http/http_routes.h"

#include "platform/services/wire/accounts.h"
#include "platform/services/wire/database.h"
#include "platform/services/wire/files.h"
#include "platform/services/wire/updates.h"
#include "server/auth/auth_service.h"
#include "server/auth/crypto.h"
#include "server/core/json_input.h"
#include "server/core/metrics.h"
#include "server/core/server_core.h"
#include "server/files/file_store.h"
#include "server/updates/update_store.h"

#include <fstream>

namespace khela {

namespace accounts = wire::accounts;
namespace database = wire::database;
namespace files = wire::files;

namespace {

// Covers both quote characters as well, so the result fits element text and quoted attribute
// values alike. Working character by character keeps the ampersands it adds from being escaped
// again: a<b becomes a&lt;b.
std::string HtmlEscape(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// Cuts at the first question mark and drops it, without decoding: /db/a?x=1 gives /db/a and x=1,
// while an encoded %3F stays in the path.
std::pair<std::string, std::string> SplitTarget(const std::string& target) {
  auto q = target.find('?');
  if (q == std::string::npos) return {target, ""};
  return {target.substr(0, q), target.substr(q + 1)};
}

// Splits on & and = before decoding, so an encoded %26 or %3D stays inside its key or value. A
// pair without = gets an empty value.
std::map<std::string, std::string> ParseQuery(std::string_view q) {
  std::map<std::string, std::string> out;
  while (!q.empty()) {
    auto amp = q.find('&');
    std::string_view pair = q.substr(0, amp);
    auto eq = pair.find('=');
    std::string key = PercentDecode(pair.substr(0, eq), true);
    std::string value = eq == std::string_view::npos ? "" : PercentDecode(pair.substr(eq + 1), true);
    // emplace keeps an existing entry, so the first of several equal keys wins: a=1&a=2 gives 1.
    out.emplace(std::move(key), std::move(value));
    if (amp == std::string_view::npos) break;
    q.remove_prefix(amp + 1);
  }
  return out;
}

HttpResponse Json(int status, const nlohmann::json& j) {
  HttpResponse r;
  r.status = status;
  // The replace handler puts U+FFFD in place of invalid UTF-8; the default handler would throw
  // here, even while an error answer is being built.
  r.body = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return r;
}

HttpResponse ErrorResponse(const OpError& e) {
  return Json(HttpStatusForCode(e.code), {{"code", e.code}, {"message", e.what()}});
}

// The title is escaped here but `inner` goes in as markup, so callers must escape any text they
// put in it.
HttpResponse Page(int status, const std::string& title, const std::string& inner) {
  HttpResponse r;
  r.status = status;
  r.content_type = "text/html; charset=utf-8";
  // Blocks scripts and outside resources, allows inline styles, and lets a form post only to this
  // origin.
  r.headers.emplace_back("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'");
  r.body = "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + HtmlEscape(title) +
           "</title></head><body><h1>" + HtmlEscape(title) + "</h1>" + inner + "</body></html>\n";
  return r;
}

// Every JSON body goes through the one checked parser (size, depth, UTF-8).
nlohmann::json ParseBody(const HttpRequest& req) {
  // No body counts as an empty object, so a caller that needs fields finds them absent instead of
  // getting a parse error.
  if (req.body.empty()) return nlohmann::json::object();
  return ParseJsonChecked(req.body, kMaxHttpBodyBytes);
}

// The op request an /auth/ route makes of its body's `keys`.
nlohmann::json AuthRequest(const std::string& op, const nlohmann::json& body, std::initializer_list<const char*> keys) {
  // Valid JSON may still be an array or a plain value, which has no fields to copy.
  if (!body.is_object()) throw OpError(op_code::kBadRequest, "the body is a JSON object");
  // Only listed keys are copied: other body fields are dropped, and a listed key that is absent
  // stays absent instead of becoming null.
  nlohmann::json request = {{"op", op}};
  for (const char* k : keys)
    if (body.contains(k)) request[k] = body[k];
  return request;
}

// An /auth/ request runs for nobody signed in, from the client's address.
Session AuthSession(const HttpRequest& req) {
  Session s;
  s.address = req.peer;
  return s;
}

nlohmann::json AuthCall(ServerCore& core, const HttpRequest& req, const std::string& op, const nlohmann::json& body,
                        std::initializer_list<const char*> keys) {
  Session s = AuthSession(req);
  return core.Call(s, AuthRequest(op, body, keys));
}

// POST /auth/reset: the form's fields or a JSON body; `form` tells which.
nlohmann::json ResetArgs(const HttpRequest& req, bool& form) {
  // Compares the beginning only, so a content type followed by "; charset=utf-8" still counts as a
  // form.
  form = req.Header("content-type").rfind("application/x-www-form-urlencoded", 0) == 0;
  if (!form) return ParseBody(req);
  auto f = ParseQuery(req.body);
  // Indexing the map turns a missing form field into an empty string, whereas a key missing from a
  // JSON body stays missing.
  return {{accounts::kToken, f[accounts::kToken]}, {accounts::kPassword, f[accounts::kPassword]}};
}

// The answer to POST /auth/reset: a page for the form, JSON otherwise.
HttpResponse ResetAnswer(bool form, const OpError* failure) {
  // A null `failure` means the password was changed; otherwise the status comes from the error's
  // code in both formats.
  if (failure) {
    if (!form) return ErrorResponse(*failure);
    return Page(HttpStatusForCode(failure->code), "Password not changed", "<p>" + HtmlEscape(failure->what()) + "</p>");
  }
  if (form) return Page(200, "Password changed", "<p>You can sign in with your new password now.</p>");
  return Json(200, nlohmann::json::object());
}

// GET checks the token and shows a form that carries it in a hidden field; POST makes the change.
// The form's default encoding is the one ResetArgs recognises, so a browser gets a page back and a
// JSON client gets JSON.
HttpResponse ResetPage(ServerCore& core, const HttpRequest& req, const std::string& query) {
  auto params = ParseQuery(query);
  if (req.method == "GET") {
    std::string token = params["token"];
    if (!core.auth().ResetTokenValid(token))
      return Page(400, "Link expired", "<p>This link is invalid, was used already or has expired.</p>");
    return Page(200, "Set a new password",
                "<form method=\"post\" action=\"/auth/reset\"><input type=\"hidden\" name=\"token\" value=\"" +
                    HtmlEscape(token) +
                    "\"><p><label>New password <input type=\"password\" name=\"password\" minlength=\"6\" "
                    "required></label></p><p><button type=\"submit\">Save</button></p></form>");
  }
  bool form = false;
  // Stands outside the try block, so a body that cannot be parsed leaves this function as an
  // exception and HandleHttp answers it in JSON.
  nlohmann::json args = ResetArgs(req, form);
  try {
    AuthCall(core, req, accounts::kResetPasswordOp, args, {accounts::kToken, accounts::kPassword});
  } catch (const OpError& e) {
    return ResetAnswer(form, &e);
  }
  return ResetAnswer(form, nullptr);
}

}  // namespace

// Callers cannot tell an absent header from an empty one.
std::string HttpRequest::Header(const std::string& name) const {
  auto it = headers.find(name);
  return it == headers.end() ? std::string() : it->second;
}

// Decodes in one pass, so %2541 becomes %41 and not A. A broken escape is kept as written instead
// of being refused. Plus signs turn into spaces for queries and forms; path callers pass false to
// keep them.
std::string PercentDecode(std::string_view text, bool plus_is_space) {
  std::string out;
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Both digits must lie inside the text: %41 gives 4 * 16 + 1 = 65, the letter A, while a
    // trailing %4 is copied unchanged.
    if (c == '%' && i + 2 < text.size() + 0 && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
      // Skips the two digits; the loop's own step passes the percent sign.
      i += 2;
    } else if (c == '+' && plus_is_space) {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

// The listed codes serve as HTTP statuses unchanged. Any other code becomes 400, but ErrorResponse
// still puts the original number in the body, so a client can tell such errors apart.
int HttpStatusForCode(int code) {
  switch (code) {
    case op_code::kBadRequest: case op_code::kNotSignedIn: case op_code::kForbidden: case op_code::kNotFound:
    case op_code::kConflict: case op_code::kTooLarge: case op_code::kCheckFailed: case op_code::kInternal:
    case op_code::kBusy:
      return code;
    case op_code::kTooManyAttempts:
      return 429;
    default:
      return 400;
  }
}

// Returns whether the target is a database path and leaves `path_out` alone when it is not.
// /db/a%20b?x=1 gives "a b", plain /db gives the empty path, and /dbx does not match.
bool DbPathOfTarget(const std::string& target, std::string& path_out) {
  auto [path, query] = SplitTarget(target);
  if (path.rfind("/db/", 0) == 0) {
    path_out = PercentDecode(path.substr(4), false);
    return true;
  }
  if (path == "/db") {
    path_out.clear();
    return true;
  }
  return false;
}

// The decoded path is not needed here, only whether there is one. The Accept header is searched,
// not compared, so the type may stand in a list with others.
bool IsEventStreamRequest(const HttpRequest& req) {
  std::string p;
  return req.method == "GET" && DbPathOfTarget(req.target, p) &&
         req.Header("accept").find("text/event-stream") != std::string::npos;
}

Session SessionOfRequest(ServerCore& core, const HttpRequest& req) {
  std::string auth = req.Header("authorization");
  static const std::string kBearer = "Bearer ";
  // The scheme is matched exactly, with its capital and one space; the rest of the header is the
  // token.
  if (auth.rfind(kBearer, 0) != 0) throw OpError(op_code::kNotSignedIn, "not signed in: send Authorization: Bearer <token>");
  auto s = core.SessionForToken(auth.substr(kBearer.size()));
  if (!s) throw OpError(op_code::kNotSignedIn, "unknown or signed-out session");
  return *s;
}

// nullopt means the path is not under the update prefix and routing goes on. Otherwise a non-empty
// `file` is to be sent, and an empty one means `response` is the answer.
std::optional<UpdateRoute> RouteUpdates(ServerCore& core, const HttpRequest& req) {
  static constexpr std::string_view kPrefix = wire::updates::kRoutePrefix;
  std::string path = SplitTarget(req.target).first;
  if (path.rfind(kPrefix, 0) != 0) return std::nullopt;
  UpdateRoute route;
  if (req.method != "GET") {
    route.response = Json(405, {{"code", 405}, {"message", "method not allowed"}});
    route.response.headers.emplace_back("Allow", "GET");
    return route;
  }
  // Decoded first, then checked as one plain file name: no "/", "..", or hidden file.
  std::string name = PercentDecode(std::string_view(path).substr(kPrefix.size()), false);
  const std::filesystem::path& data_dir = core.config().data_dir;
  // Tested before the plain files, so this name is answered by ServedManifest, which also receives
  // the public URL.
  if (name == updates::kManifestName) {
    auto manifest = updates::ServedManifest(data_dir, core.config().public_url);
    if (!manifest) {
      route.response = Json(404, {{"code", 404}, {"message", "no update is published"}});
      return route;
    }
    route.response.body = std::move(*manifest);
    // no-cache lets a client store the manifest but makes it revalidate before each use, so a
    // newly published one is noticed.
    route.response.headers.emplace_back("Cache-Control", "no-cache");
    return route;
  }
  auto file = updates::ServedFile(data_dir, name);
  if (!file) {
    route.response = Json(404, {{"code", 404}, {"message", "no such update file"}});
    return route;
  }
  route.file = *file;
  return route;
}

// Returns true when `reply` has been called or handed to the core, and false when the request is
// not one of these routes. The reply may come before the return, as it does for a body that fails
// to parse.
bool HandleHttpLater(ServerCore& core, const HttpRequest& req, std::function<void(HttpResponse)> reply) {
  if (req.method != "POST") return false;
  auto [path, query] = SplitTarget(req.target);
  nlohmann::json request;
  // The default shape sends the result as JSON; the reset route swaps in its own, because its
  // answer depends on whether a form was sent.
  std::function<HttpResponse(const nlohmann::json&, const OpError*)> shape = [](const nlohmann::json& result,
                                                                               const OpError* failure) {
    return failure ? ErrorResponse(*failure) : Json(200, result);
  };
  try {
    if (path == "/auth/signup") {
      request = AuthRequest(accounts::kSignUpOp, ParseBody(req), {accounts::kEmail, accounts::kPassword});
    } else if (path == "/auth/signin") {
      request = AuthRequest(accounts::kSignInOp, ParseBody(req), {accounts::kEmail, accounts::kPassword});
    } else if (path == "/auth/reset") {
      bool form = false;
      request = AuthRequest(accounts::kResetPasswordOp, ResetArgs(req, form), {accounts::kToken, accounts::kPassword});
      // `form` is captured by value because the answer is shaped after this block's variable is
      // gone.
      shape = [form](const nlohmann::json&, const OpError* failure) { return ResetAnswer(form, failure); };
    } else {
      return false;
    }
  } catch (const OpError& e) {
    reply(ErrorResponse(e));
    return true;
  }
  // The session and the operation request are built before the call, and the callback holds its
  // own `reply` and `shape`, so it does not refer to `req` when it runs later.
  core.CallAsync(AuthSession(req), std::move(request),
                 [reply = std::move(reply), shape](nlohmann::json result, std::exception_ptr failure, const Session&) {
                   if (!failure) return reply(shape(result, nullptr));
                   try {
                     // Rethrowing is the way to learn what an exception_ptr holds: an OpError
                     // keeps its code and message, anything else becomes a plain 500.
                     std::rethrow_exception(failure);
                   } catch (const OpError& e) {
                     // `e` lives only inside this handler, so the shape must finish using the
                     // pointer before it returns.
                     reply(shape(nullptr, &e));
                   } catch (...) {
                     reply(Json(500, {{"code", 500}, {"message", "internal error"}}));
                   }
                 });
  return true;
}

// Exceptions from the routes are turned into responses here, so the route code throws OpError
// freely, for a missing session as for a bad body.
HttpResponse HandleHttp(ServerCore& core, const HttpRequest& req) {
  auto [path, query] = SplitTarget(req.target);
  try {
    if (auto update = RouteUpdates(core, req)) {
      // An empty file name means that RouteUpdates has already written the answer, such as a 404
      // or the manifest.
      if (update->file.empty()) return update->response;
      // In memory here (for callers without a socket); the socket front streams it.
      std::ifstream in(update->file, std::ios::binary);
      HttpResponse r;
      r.content_type = "application/octet-stream";
      r.body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      if (in.bad()) return Json(500, {{"code", 500}, {"message", "internal error"}});
      return r;
    }
    if (path == "/health" && req.method == "GET") return Json(200, {{"status", "ok"}});
    if (path == "/metrics" && req.method == "GET") {
      HttpResponse r;
      r.content_type = "text/plain; version=0.0.4";
      r.body = core.metrics().Render();
      return r;
    }
    if (path == "/auth/reset" && (req.method == "GET" || req.method == "POST")) return ResetPage(core, req, query);
    // A POST that matches none of these paths falls through to the checks below and, outside /db,
    // ends in the final 404.
    if (req.method == "POST") {
      if (path == "/auth/signup") return Json(200, AuthCall(core, req, accounts::kSignUpOp, ParseBody(req), {accounts::kEmail, accounts::kPassword}));
      if (path == "/auth/signin") return Json(200, AuthCall(core, req, accounts::kSignInOp, ParseBody(req), {accounts::kEmail, accounts::kPassword}));
      if (path == "/auth/reset-mail")
        return Json(200, AuthCall(core, req, accounts::kSendPasswordResetOp, ParseBody(req), {accounts::kEmail}));
      if (path == "/auth/phone/start") return Json(200, AuthCall(core, req, accounts::kPhoneStartOp, ParseBody(req), {accounts::kPhone}));
      if (path == "/auth/phone/verify")
        return Json(200, AuthCall(core, req, accounts::kPhoneVerifyOp, ParseBody(req), {accounts::kVerificationId, accounts::kCode}));
    }
    std::string db_path;
    if (DbPathOfTarget(req.target, db_path)) {
      Session s = SessionOfRequest(core, req);
      // Unwraps the value from the operation's result, so the body is the bare JSON stored at the
      // path.
      if (req.method == "GET") return Json(200, core.Call(s, {{"op", database::kGetOp}, {database::kPath, db_path}})[database::kValue]);
      if (req.method == "PUT") {
        // The body is passed on as text, not parsed here; PATCH below parses its body first
        // because that operation takes values.
        core.Call(s, {{"op", database::kSetRawOp}, {database::kPath, db_path}, {database::kJson, req.body}});
        return Json(200, nlohmann::json::object());
      }
      if (req.method == "PATCH") {
        core.Call(s, {{"op", database::kUpdateOp}, {database::kPath, db_path}, {database::kValues, ParseBody(req)}});
        return Json(200, nlohmann::json::object());
      }
      if (req.method == "DELETE") {
        core.Call(s, {{"op", database::kRemoveOp}, {database::kPath, db_path}});
        return Json(200, nlohmann::json::object());
      }
      return Json(405, {{"code", 405}, {"message", "method not allowed"}});
    }
    if (path.rfind("/files/", 0) == 0) {
      // Drops the 7 characters of /files/ and then decodes, so /files/a%2Fb.png names a/b.png.
      std::string file_path = PercentDecode(path.substr(7), false);
      if (req.method == "GET") {
        auto params = ParseQuery(query);
        // A download does not look up a session: the token from the query goes to Fetch with the
        // path, and no result gives a 404.
        auto file = core.files().Fetch(file_path, params["token"]);
        if (!file) return Json(404, {{"code", 404}, {"message", "no such file"}});
        HttpResponse r;
        r.content_type = file->content_type;
        r.body = std::move(file->bytes);
        // Uploaded bytes are served as data, never as a page of this origin.
        r.headers.emplace_back("X-Content-Type-Options", "nosniff");
        // sandbox makes a browser treat an opened file as a separate origin with scripts off.
        r.headers.emplace_back("Content-Security-Policy", "sandbox");
        return r;
      }
      if (req.method == "PUT") {
        Session s = SessionOfRequest(core, req);
        std::string type = req.Header("content-type");
        if (type.empty()) type = "application/octet-stream";
        // JSON strings hold text, not raw bytes, so the upload travels as Base64, 4 characters for
        // every 3 bytes.
        return Json(200, core.Call(s, {{"op", files::kUploadOp},
                                       {files::kPath, file_path},
                                       {files::kContentType, type},
                                       {files::kData, Base64Encode(req.body)}}));
      }
    }
    return Json(404, {{"code", 404}, {"message", "no such route"}});
  } catch (const OpError& e) {
    return ErrorResponse(e);
  } catch (const std::exception&) {
    // The exception's own text is withheld, so internal details do not reach the client.
    return Json(500, {{"code", 500}, {"message", "internal error"}});
  }
}

}  // namespace khela
