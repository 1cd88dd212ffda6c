/*
 * Runs one operator command against a data folder and returns its exit status: 0 done, 1 failed or
 * refused, 2 wrong usage, 3 a ledger that disagrees with the balance, 4 an unknown player. Options
 * are taken out first, which leaves the command and its operands. The update commands finish
 * before any database is opened. Writes are offered to a running server, and the command opens the
 * store and makes them itself when none is listening; reads go straight to the store.
 */
#include "server/admin/admin_commands.h"

#include <filesystem>
#include <limits>
#include <ostream>

#include "platform/services/wire/json_text.h"
#include "platform/services/wire/players.h"
#include "server/admin/operator_channel.h"
#include "server/admin/operator_writes.h"
#include "server/base/op_error.h"
#include "server/db/sqlite/sqlite_database.h"
#include "server/updates/update_store.h"
#include "server/wallet/balance.h"

namespace khela {

namespace {

// Hands a write to the running server, so its listeners hear of it. False when no
// server answers (the command then writes the database itself).
bool HandedToServer(const std::filesystem::path& dir, const nlohmann::json& request, std::ostream& out,
                    std::ostream& err, int& status) {
  auto answer = AskRunningServer(dir, request);
  if (!answer) return false;
  if (answer->value("ok", false)) {
    out << "ok (made by the running server)\n";
    status = 0;
  } else {
    // A refusal still counts as handed over: the caller returns status 1 and does not try the same
    // write on the database itself.
    err << answer->value("message", std::string("refused")) << "\n";
    status = 1;
  }
  return true;
}

// Returns the usage status, so that a caller can end with `return Usage(err)`.
int Usage(std::ostream& err) {
  err << "usage: khela-server admin set-code CODE --data-dir DIR [--db SPEC]\n"
         "       khela-server admin get PATH --data-dir DIR\n"
         "       khela-server admin set PATH JSON --data-dir DIR\n"
         "       khela-server admin ledger ID --data-dir DIR\n"
         "       khela-server admin publish-update --data-dir DIR --version V --package FILE --signature FILE\n"
         "Update keys and signatures are made where the publisher keeps the secret key, not here:\n"
         "see khela-publish --help.\n";
  return 2;
}

}  // namespace

int RunAdminCommand(const std::vector<std::string>& args_in, std::ostream& out, std::ostream& err,
                    const StoreOpener& open_store) {
  std::vector<std::string> args;
  std::filesystem::path dir;
  std::string store;
  for (std::size_t i = 0; i < args_in.size(); ++i) {
    // An option is taken only when a word follows it; as the last word it is kept as an ordinary
    // operand.
    if (args_in[i] == "--db" && i + 1 < args_in.size()) {
      store = args_in[++i];
    } else if (args_in[i] == "--data-dir" && i + 1 < args_in.size()) {
      dir = args_in[++i];
    } else if (args_in[i].rfind("--data-dir=", 0) == 0) {
      // 11 is the length of `--data-dir=`.
      dir = args_in[i].substr(11);
    } else {
      args.push_back(args_in[i]);
    }
  }
  if (args.empty() || dir.empty()) return Usage(err);
  const std::string& cmd = args[0];
  // The update commands work on files of their own, not on the database.
  if (cmd == "update-keygen") {
    err << "the publisher's key is made where it is kept, never on the server: khela-publish keygen --key FILE\n";
    return 2;
  }
  if (cmd == "publish-update") {
    std::string version, package, signature;
    // Unlike the loop above, this one refuses unknown words and options without a value.
    for (std::size_t i = 1; i < args.size(); ++i) {
      if (args[i] == "--version" && i + 1 < args.size()) version = args[++i];
      else if (args[i] == "--package" && i + 1 < args.size()) package = args[++i];
      else if (args[i] == "--signature" && i + 1 < args.size()) signature = args[++i];
      else return Usage(err);
    }
    if (version.empty() || package.empty() || signature.empty()) return Usage(err);
    return updates::PublishCommand(dir, version, package, signature, out, err);
  }
  try {
    // Without this check a mistyped folder would be created by create_directories below. set-code
    // is exempt, so the code can be stored before a database exists, and a store named with --db
    // need not have this file.
    if (store.empty() && !std::filesystem::exists(dir / "khela.db") && cmd != "set-code") {
      err << "no database in " << dir.string() << "\n";
      return 1;
    }
    int status = 0;
    if (cmd == "set-code" && args.size() == 2) {
      if (args[1].empty()) {
        err << "the admin code must not be empty\n";
        return 2;
      }
      // Asked before the store is opened, so --db has no effect on a write that a running server
      // takes.
      if (HandedToServer(dir, {{"command", "set-code"}, {"code", args[1]}}, out, err, status)) return status;
    }
    // Declared out here because the direct write further down uses the value parsed for the
    // server.
    nlohmann::json value;
    if (cmd == "set" && args.size() == 3) {
      DbPath::Parse(args[1]);  // a bad path is refused before anything is sent
      if (wire::ParseJsonText(args[2], std::numeric_limits<std::size_t>::max(), value) !=
          wire::JsonTextError::None) {
        err << "invalid JSON (or nested more than 64 levels)\n";
        return 2;
      }
      if (HandedToServer(dir, {{"command", "set"}, {"path", args[1]}, {"value", value}}, out, err, status))
        return status;
    }
    std::filesystem::create_directories(dir);
    std::unique_ptr<Database> opened;
    // A given opener receives even an empty spec and decides what it means. The fallback knows
    // only khela.db, so a named store without an opener is an error.
    if (open_store) opened = open_store(store, dir);
    else if (store.empty()) opened = std::make_unique<SqliteDatabase>(dir / "khela.db");
    else throw std::runtime_error("--db is not known to this command");
    Database& db = *opened;
    if (cmd == "set-code" && args.size() == 2) {
      OperatorSetCode(db, args[1]);
      out << "admin code stored\n";
      return 0;
    }
    if (cmd == "get" && args.size() == 2) {
      auto v = db.Get(DbPath::Parse(args[1]));
      out << (v ? v->dump(2) : std::string("null")) << "\n";
      return 0;
    }
    if (cmd == "set" && args.size() == 3) {
      OperatorSet(db, DbPath::Parse(args[1]), value);
      out << "ok\n";
      return 0;
    }
    if (cmd == "ledger" && args.size() == 2) {
      const auto rows = db.Ledger(args[1]);
      // A player the server never knew is not a player with an empty ledger.
      if (rows.empty() && !db.Get(DbPath({wire::players::kUsers, args[1]}))) {
        err << "unknown player: no record under users/ and no ledger rows for that id\n";
        return 4;
      }
      // Deltas are summed from zero: rows of +15, +5 and -3 give 17, and the stored balance must
      // then be 17 too.
      std::int64_t sum = 0;
      for (const auto& r : rows) {
        sum += r.delta;
        out << r.seq << "\t" << r.time_ms << "\t" << (r.delta > 0 ? "+" : "") << r.delta << "\t" << r.balance_after
            << "\t" << r.reason << "\t" << r.reference << "\n";
      }
      auto stored = db.Get(DbPath({wire::players::kUsers, args[1], wire::players::kCoinData}));
      // A missing balance counts as 0, which agrees with a player who has no rows. One that
      // ParseBalance cannot read becomes nullopt, is printed as unreadable and ends in status 3.
      auto balance = stored ? ParseBalance(*stored) : std::optional<std::int64_t>(0);
      out << "sum of deltas " << sum << ", stored balance "
          << (balance ? std::to_string(*balance) : std::string("unreadable")) << "\n";
      if (!balance || *balance != sum) {
        err << "ledger and balance disagree\n";
        return 3;
      }
      return 0;
    }
  } catch (const OpError& e) {
    err << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    err << e.what() << "\n";
    return 1;
  }
  // Reached when the command is unknown or has the wrong number of operands; by then the store has
  // been opened.
  return Usage(err);
}

}  // namespace khela
