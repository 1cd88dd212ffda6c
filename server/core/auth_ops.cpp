// The auth.* ops and admin.unlock: sign-in changes the connection's session.
#include "platform/services/wire/accounts.h"
#include "platform/services/wire/admin.h"
#include "platform/services/wire/files.h"
#include "server/auth/auth_codes.h"
#include "server/core/access_rules.h"
#include "server/core/server_core_impl.h"

namespace khela {

namespace accounts = wire::accounts;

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

// A slow op's rest: the hash, then `finish` and the handler `then` makes of its outcome.
template <class T, class Then>
SlowStep AfterHash(HashStep<T> step, Then then) {
  return {std::move(step.hash), [finish = std::move(step.finish), then]() -> OpHandler { return then(finish()); }};
}

}  // namespace

void ServerCoreImpl::EndSessions(OpContext& ctx, const std::function<bool(const Session&)>& ends) {
  auto end_uses = [&](const Session& before) {
    if (before.connection != 0) EndListeners(before.connection);
    for (auto& h : sign_out_handlers) h(before, ctx);
  };
  // The requester's own session: changed by its own op, as any sign-in op does.
  Session& own = ctx.session();
  if (own.SignedIn() && ends(own)) {
    const Session before = own;
    end_uses(before);
    own = before.SignedOut();
  }
  // Other connections holding a session it picks. Their sessions are read and
  // reset under their shard's lock (their concurrent ops read them under it).
  std::vector<Session> others;
  ForEachConn([&](ConnectionId, ConnState& c) {
    if (!c.closed && c.session.SignedIn() && &c.session != &own && ends(c.session)) others.push_back(c.session);
  });
  for (const Session& before : others) {
    end_uses(before);
    bool reset = WithOpen(before.connection, [&](ConnState* c) {
      if (!c || c->session.token_hash != before.token_hash) return false;
      c->session = before.SignedOut();
      Publish(*c);
      return true;
    });
    if (reset) Queue(before.connection, {{"event", accounts::kSignedOutEvent}});
  }
  // Event streams opened with such a session end.
  std::vector<std::function<void(const nlohmann::json&)>> streams;
  {
    std::lock_guard lock(listen_mu);
    for (auto it = listeners.begin(); it != listeners.end();) {
      if (it->second.callback && it->second.session.SignedIn() && ends(it->second.session)) {
        streams.push_back(std::move(it->second.callback));
        it = EraseListener(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& cb : streams) cb(nullptr);
}

void ServerCoreImpl::RegisterAuthOps() {
  // A new sign-in on a connection ends what the old session had, as a sign-out
  // does: listeners, admin role, room seat (the sign-out handlers), so the
  // connection never keeps a seat of another player. Resuming the session the
  // connection already holds changes nothing.
  auto adopt = [this](OpContext& ctx, Account account) {
    Session& s = ctx.session();
    if (s.SignedIn() && s.token_hash == account.session.token_hash) return account.ToJson(true);
    const Session before = s;
    if (before.connection != 0) EndListeners(before.connection);
    if (before.SignedIn())
      for (auto& h : sign_out_handlers) h(before, ctx);
    account.session.connection = before.connection;
    account.session.address = before.address;
    account.session.admin = false;
    s = account.session;
    return account.ToJson(true);
  };

  // Password hashing takes tens of milliseconds: it runs on the hash pool, then the
  // new session is adopted under the core's lock.
  auto adopting = [adopt](Account account) -> OpHandler {
    return [adopt, account](OpContext& ctx) { return adopt(ctx, account); };
  };
  slow_ops[accounts::kSignUpOp] = [this, adopting](const nlohmann::json& req, const Session& s) {
    return AfterHash(auth->SignUp(StringOf(req, accounts::kEmail), StringOf(req, accounts::kPassword), s.address), adopting);
  };
  slow_ops[accounts::kSignInOp] = [this, adopting](const nlohmann::json& req, const Session&) {
    return AfterHash(auth->SignIn(StringOf(req, accounts::kEmail), StringOf(req, accounts::kPassword)), adopting);
  };
  ops[accounts::kResumeOp] = [this, adopt](OpContext& ctx) { return adopt(ctx, auth->Resume(ctx.StringArg(accounts::kToken))); };
  ops[accounts::kPhoneStartOp] = [this](OpContext& ctx) {
    return nlohmann::json{{accounts::kVerificationId, auth->PhoneStart(ctx.OptionalStringArg(accounts::kPhone), ctx.session().address)}};
  };
  ops[accounts::kPhoneVerifyOp] = [this, adopt](OpContext& ctx) {
    return adopt(ctx, auth->PhoneVerify(ctx.OptionalStringArg(accounts::kVerificationId), ctx.OptionalStringArg(accounts::kCode)));
  };
  ops[accounts::kSendPasswordResetOp] = [this](OpContext& ctx) {
    auth->SendPasswordReset(ctx.OptionalStringArg(accounts::kEmail));
    return nlohmann::json::object();
  };
  // A new password ends every session of the account, wherever it is in use.
  slow_ops[accounts::kResetPasswordOp] = [this](const nlohmann::json& req, const Session&) {
    return AfterHash(auth->ResetPassword(StringOf(req, accounts::kToken), StringOf(req, accounts::kPassword)),
                     [this](std::string player) -> OpHandler {
                       return [this, player](OpContext& ctx) {
                         EndSessions(ctx, [&player](const Session& s) { return s.player_id == player; });
                         bus->PublishEnded({SessionEnd::Kind::kPlayer, player});
                         return nlohmann::json::object();
                       };
                     });
  };
  // Signing out ends the token everywhere: every connection that resumed it, the
  // event streams opened with it.
  ops[accounts::kSignOutOp] = [this](OpContext& ctx) {
    Session& s = ctx.session();
    auth->SignOut(s);
    if (s.connection != 0) EndListeners(s.connection);
    if (!s.SignedIn() || s.token_hash.empty()) {
      s = s.SignedOut();
      return nlohmann::json::object();
    }
    const std::string token_hash = s.token_hash;
    EndSessions(ctx, [&token_hash](const Session& o) { return o.token_hash == token_hash; });
    bus->PublishEnded({SessionEnd::Kind::kToken, token_hash});
    return nlohmann::json::object();
  };
  ops[accounts::kCurrentOp] = [this](OpContext& ctx) -> nlohmann::json {
    const Session& s = ctx.session();
    if (!s.SignedIn()) return nullptr;
    Account a;
    a.session = s;
    a.display_name = auth->DisplayName(s.player_id);
    return a.ToJson(false);
  };
  ops[accounts::kSetDisplayNameOp] = [this](OpContext& ctx) {
    auth->SetDisplayName(ctx.RequireSignedIn(), ctx.StringArg(accounts::kName));
    return nlohmann::json::object();
  };

  // The admin role: the entered code must equal the text of Admin/Code exactly.
  // Neither code is logged or sent back; wrong codes are rate-limited.
  ops[wire::admin::kUnlockOp] = [this](OpContext& ctx) {
    Session& s = ctx.session();
    AccessRules::RequireSignedIn(s);
    std::string code = ctx.StringArg(wire::admin::kCode);
    std::int64_t now = Now();
    std::string by_player = "p:" + s.player_id;
    std::string by_conn = "c:" + std::to_string(s.connection);
    if (!admin_attempts.Allowed(by_player, now) || !admin_attempts.Allowed(by_conn, now)) {
      ++admin_refused;
      throw OpError(op_code::kTooManyAttempts, "too many wrong codes: try again later");
    }
    if (std::int64_t wait = admin_backoff.WaitMs(now); wait > 0) {
      ++admin_refused;
      throw OpError(op_code::kTooManyAttempts,
                    "too many wrong codes on this server: try again in " + std::to_string((wait + 999) / 1000) + " s");
    }
    auto stored = CodeText(db->Get(DbPath({"Admin", "Code"})));
    // A missing or empty stored code never matches; the comparison still runs.
    bool match = ConstantTimeEquals(code, stored.value_or(std::string())) && stored && !stored->empty();
    if (!match) {
      admin_attempts.Record(by_player, now);
      admin_attempts.Record(by_conn, now);
      admin_backoff.Failed(now);
      ++admin_wrong_codes;
      throw OpError(op_code::kForbidden, "Wrong Password");
    }
    s.admin = true;
    return nlohmann::json{{wire::admin::kAdmin, true}};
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
  ops[wire::files::kUploadOp] = [this, check_own](OpContext& ctx) {
    DbPath p = DbPath::Parse(ctx.StringArg(wire::files::kPath));
    check_own(ctx.session(), p, false);
    std::string bytes;
    try {
      bytes = Base64Decode(ctx.StringArg(wire::files::kData));
    } catch (const std::invalid_argument&) {
      throw OpError(op_code::kBadRequest, "data is not base64");
    }
    return files->Upload(p.str(), ctx.StringArg(wire::files::kContentType), bytes, Now());
  };
  ops[wire::files::kUrlOp] = [this, check_own](OpContext& ctx) {
    DbPath p = DbPath::Parse(ctx.StringArg(wire::files::kPath));
    check_own(ctx.session(), p, true);
    auto url = files->Url(p.str());
    if (!url) throw OpError(op_code::kNotFound, "no file at " + p.str());
    return nlohmann::json{{wire::files::kUrl, *url}};
  };
}

}  // namespace khela
