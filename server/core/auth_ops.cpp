// The auth.* ops and admin.unlock: sign-in changes the connection's session.
#include "server/auth/auth_codes.h"
#include "server/core/access_rules.h"
#include "server/core/server_core_impl.h"

namespace khela {

namespace {

// The text form of the stored admin code: a string's characters, a number's digits.
std::optional<std::string> CodeText(const std::optional<nlohmann::json>& v) {
  if (!v) return std::nullopt;
  if (v->is_string()) return v->get<std::string>();
  if (v->is_number()) return v->dump();
  return std::nullopt;
}

// A string argument; missing or null reads as "".
std::string StringOf(const nlohmann::json& req, const char* name) {
  auto it = req.find(name);
  if (it == req.end() || it->is_null()) return {};
  if (!it->is_string()) throw OpError(op_code::kBadRequest, std::string("argument must be a string: ") + name);
  return it->get<std::string>();
}

}  // namespace

void ServerCoreImpl::RegisterAuthOps() {
  // A new sign-in on a connection ends what the old session had: listeners, admin role.
  auto adopt = [this](OpContext& ctx, Account account) {
    Session& s = ctx.session();
    ConnectionId conn = s.connection;
    if (conn != 0) EndListeners(conn);
    account.session.connection = conn;
    account.session.admin = false;
    s = account.session;
    return account.ToJson(true);
  };

  // Password hashing takes tens of milliseconds: it runs outside the core's lock,
  // then the new session is adopted under it.
  slow_ops["auth.signUp"] = [this, adopt](const nlohmann::json& req) -> OpHandler {
    Account account = auth->SignUp(StringOf(req, "email"), StringOf(req, "password"));
    return [adopt, account](OpContext& ctx) { return adopt(ctx, account); };
  };
  slow_ops["auth.signIn"] = [this, adopt](const nlohmann::json& req) -> OpHandler {
    Account account = auth->SignIn(StringOf(req, "email"), StringOf(req, "password"));
    return [adopt, account](OpContext& ctx) { return adopt(ctx, account); };
  };
  ops["auth.resume"] = [this, adopt](OpContext& ctx) { return adopt(ctx, auth->Resume(ctx.StringArg("token"))); };
  ops["auth.phoneStart"] = [this](OpContext& ctx) {
    return nlohmann::json{{"verificationId", auth->PhoneStart(ctx.OptionalStringArg("phone"))}};
  };
  ops["auth.phoneVerify"] = [this, adopt](OpContext& ctx) {
    return adopt(ctx, auth->PhoneVerify(ctx.OptionalStringArg("verificationId"), ctx.OptionalStringArg("code")));
  };
  ops["auth.sendPasswordReset"] = [this](OpContext& ctx) {
    auth->SendPasswordReset(ctx.OptionalStringArg("email"));
    return nlohmann::json::object();
  };
  slow_ops["auth.resetPassword"] = [this](const nlohmann::json& req) -> OpHandler {
    auth->ResetPassword(StringOf(req, "token"), StringOf(req, "password"));
    return [](OpContext&) { return nlohmann::json::object(); };
  };
  ops["auth.signOut"] = [this](OpContext& ctx) {
    Session& s = ctx.session();
    auth->SignOut(s);
    if (s.connection != 0) EndListeners(s.connection);
    if (s.SignedIn()) {
      const Session before = s;
      for (auto& h : sign_out_handlers) h(before, ctx);
    }
    ConnectionId conn = s.connection;
    s = Session{};
    s.connection = conn;
    return nlohmann::json::object();
  };
  ops["auth.current"] = [this](OpContext& ctx) -> nlohmann::json {
    const Session& s = ctx.session();
    if (!s.SignedIn()) return nullptr;
    Account a;
    a.session = s;
    a.display_name = auth->DisplayName(s.player_id);
    return a.ToJson(false);
  };
  ops["auth.setDisplayName"] = [this](OpContext& ctx) {
    auth->SetDisplayName(ctx.RequireSignedIn(), ctx.StringArg("name"));
    return nlohmann::json::object();
  };

  // The admin role: the entered code must equal the text of Admin/Code exactly.
  // Neither code is logged or sent back; wrong codes are rate-limited.
  ops["admin.unlock"] = [this](OpContext& ctx) {
    Session& s = ctx.session();
    AccessRules::RequireSignedIn(s);
    std::string code = ctx.StringArg("code");
    std::int64_t now = Now();
    std::string by_player = "p:" + s.player_id;
    std::string by_conn = "c:" + std::to_string(s.connection);
    if (!admin_attempts.Allowed(by_player, now) || !admin_attempts.Allowed(by_conn, now))
      throw OpError(op_code::kTooManyAttempts, "too many wrong codes: try again later");
    auto stored = CodeText(db->Get(DbPath({"Admin", "Code"})));
    // A missing or empty stored code never matches; the comparison still runs.
    bool match = ConstantTimeEquals(code, stored.value_or(std::string())) && stored && !stored->empty();
    if (!match) {
      admin_attempts.Record(by_player, now);
      admin_attempts.Record(by_conn, now);
      throw OpError(op_code::kForbidden, "Wrong Password");
    }
    s.admin = true;
    return nlohmann::json{{"admin", true}};
  };
}

void ServerCoreImpl::RegisterFileOps() {
  auto check_own = [](const Session& s, const DbPath& p, bool admin_ok) {
    AccessRules::RequireSignedIn(s);
    if (p.size() < 2) throw OpError(op_code::kBadRequest, "a file path is {user}/{name}");
    if (p[0] == s.player_id) return;
    if (admin_ok && s.admin) return;
    throw OpError(op_code::kForbidden, "permission denied: files live under the own id");
  };
  ops["file.upload"] = [this, check_own](OpContext& ctx) {
    DbPath p = DbPath::Parse(ctx.StringArg("path"));
    check_own(ctx.session(), p, false);
    std::string bytes;
    try {
      bytes = Base64Decode(ctx.StringArg("data"));
    } catch (const std::invalid_argument&) {
      throw OpError(op_code::kBadRequest, "data is not base64");
    }
    return files->Upload(p.str(), ctx.StringArg("contentType"), bytes, Now());
  };
  ops["file.url"] = [this, check_own](OpContext& ctx) {
    DbPath p = DbPath::Parse(ctx.StringArg("path"));
    check_own(ctx.session(), p, true);
    auto url = files->Url(p.str());
    if (!url) throw OpError(op_code::kNotFound, "no file at " + p.str());
    return nlohmann::json{{"url", *url}};
  };
}

}  // namespace khela
