/*
 * Declares the server's command line with CLI11 and fills a ServerOptions from it. Each option is
 * bound to a field, which parsing writes directly, and the field's value beforehand is its
 * default. Ranges and simple formats are checked here; addresses and prize lists stay plain text
 * and are checked by the code that uses them. The outcome tells the caller either to run or to
 * print a message and exit with a code.
 */
#include "server/program/options.h"

#include <CLI/CLI.hpp>

#include <sstream>

namespace khela {

namespace {
constexpr const char* kAdminUsage =
    "\nOperator commands on a data folder (also while the server runs):\n"
    "  khela-server admin set-code CODE --data-dir DIR\n"
    "  khela-server admin get PATH --data-dir DIR\n"
    "  khela-server admin set PATH JSON --data-dir DIR\n"
    "  khela-server admin ledger ID --data-dir DIR\n"
    "  khela-server admin publish-update --data-dir DIR --version V --package FILE --signature FILE\n"
    "Update keys and signatures are made where the publisher keeps the secret key: see khela-publish --help.\n";
// A receiving account as the deposit window shows it: 1 to 24 characters of digits,
// '+' and spaces, at least one digit.
constexpr std::size_t kPayToMaxLength = 24;
// Follows the CLI11 validator contract: an empty result accepts the text, anything else is the
// error shown. "12 34" passes, "12-34" fails at the dash, and "+ " fails for want of a digit, as
// does an empty text, for which the loop never runs.
std::string CheckPayTo(const std::string& text) {
  bool digit = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') digit = true;
    else if (c != '+' && c != ' ') return "only digits, '+' and spaces";
  }
  if (!digit || text.size() > kPayToMaxLength) return "1 to 24 characters with at least one digit";
  return "";
}
}  // namespace

// The caller's values in o are the defaults, and capture_default_str copies them into the help
// text as each option is added, so they must be set before this call. After a failed parse o may
// be partly filled and should be used only when run is true.
ServerParseOutcome ParseServerOptions(int argc, const char* const* argv, ServerOptions& o) {
  CLI::App app{"khela-server: the Khela backend (database, sign-in, files, rooms, wallet). Serves until SIGTERM "
               "or SIGINT.",
               "khela-server"};
  app.footer(kAdminUsage);
  app.add_option("--listen", o.listen, "Address to serve HTTP and WebSocket on, HOST:PORT (port 0: any free port)")
      ->capture_default_str();
  app.add_option("--data-dir", o.data_dir,
                 "Data folder: khela.db, files, outbox/mail and outbox/sms, updates (created if missing; one "
                 "server per folder)")
      ->capture_default_str();
  // Any text is accepted at this point. OpenStore later refuses an address that is not PostgreSQL,
  // and OpenChangeBus refuses --nats without one.
  app.add_option("--db", o.db,
                 "The store: empty for DIR/khela.db (SQLite), or a postgresql:// address (libpq; several hosts with "
                 "target_session_attrs=read-write) shared by every node");
  app.add_option("--nats", o.nats,
                 "NATS servers that carry committed paths between the nodes of one --db postgresql:// store "
                 "(nats://HOST:PORT, several separated by commas); empty: this is the only node");
  app.add_option("--public-url", o.public_url,
                 "Base of the addresses the server hands out (downloads, reset links); default: http:// (https:// "
                 "with TLS) and the bound address");
  auto* cert = app.add_option("--tls-cert", o.tls_cert,
                               "TLS certificate chain (PEM): the port then serves HTTPS and WSS only (needs --tls-key)");
  auto* key = app.add_option("--tls-key", o.tls_key, "Private key of --tls-cert (PEM)");
  app.add_option("--play-dir", o.play_dir,
                 "The web build's play/ folder (build/web/play), served under /play/ for browsers; default: none");
  // Needed in both directions: either option without the other fails the parse, so the server
  // never starts with half a TLS setup. The calls come after both options exist because they take
  // their pointers.
  cert->needs(key);
  key->needs(cert);
  app.add_option("--rewarded-ad-seconds", o.rewarded_ad_seconds,
                 "Length of a rewarded ad: a view pays only when completed this long after it began")
      ->check(CLI::Range(0, 600))
      ->capture_default_str();
  // The limits in the help text are not enforced here. main parses the list and checks the
  // configuration, and exits with 2 when either step objects.
  app.add_option("--wheel-prizes", o.wheel_prizes,
                 "The reward wheel's prizes in sector order, comma-separated (1 to 24 prizes of 1 to 100000)")
      ->capture_default_str();
  // 0 is let through on purpose; main replaces it with HttpServer::DefaultThreads().
  app.add_option("--io-threads", o.io_threads,
                 "Threads serving the sockets (HTTP, WebSocket); 0: one per core of this machine")
      ->check(CLI::Range(0, 1024))
      ->capture_default_str();
  // The bounds are floating-point, so fractions are accepted: 0.1 means one call in ten seconds.
  // Zero is out of range, so the rate cannot be switched off this way.
  app.add_option("--room-calls-per-second", o.room_calls_per_second,
                 "Room calls and requests a player may send per second, sustained (all its connections together)")
      ->check(CLI::Range(0.1, 100000.0))
      ->capture_default_str();
  app.add_option("--room-call-burst", o.room_call_burst,
                 "Room calls and requests a player may send at once before the sustained rate applies")
      ->check(CLI::Range(1.0, 1000000.0))
      ->capture_default_str();
  // An alias for the nested struct: the four options below write straight into o.sign_up_limits.
  SignUpLimits& limits = o.sign_up_limits;
  // The upper bound 1 << 30 is 1073741824, which still fits a 32-bit int; 1 << 31 would not.
  app.add_option("--sign-ups-per-address", limits.email_per_address,
                 "New email accounts one client address may make per hour (the TCP peer's address; behind a "
                 "reverse proxy every client has the proxy's)")
      ->check(CLI::Range(1, 1 << 30))
      ->capture_default_str();
  app.add_option("--sign-ups-per-hour", limits.email_server_wide, "New email accounts the whole server makes per hour")
      ->check(CLI::Range(1, 1 << 30))
      ->capture_default_str();
  app.add_option("--phone-codes-per-address", limits.codes_per_address,
                 "Phone sign-in codes one client address may ask for per hour")
      ->check(CLI::Range(1, 1 << 30))
      ->capture_default_str();
  app.add_option("--phone-codes-per-hour", limits.codes_server_wide, "Phone sign-in codes the whole server sends per hour")
      ->check(CLI::Range(1, 1 << 30))
      ->capture_default_str();
  // IsMember compares exactly, so "Debug" or "warn" is refused during parsing. main turns the
  // accepted word into a LogLevel.
  app.add_option("--log-level", o.log_level, "Lowest level of log lines on stderr: debug, info, warning or error")
      ->check(CLI::IsMember({"debug", "info", "warning", "error"}))
      ->capture_default_str();

  // Taken as text like --wheel-prizes; main checks it with CheckDuelPrizes, and only in a build
  // with rooms.
  app.add_option("--duel-prizes", o.duel_prizes,
                 "The duel wheel's prizes in segment order, comma-separated (2 to 24 prizes of 1 to 100000)")
      ->capture_default_str();
  app.add_option("--idle-seconds", o.idle_seconds,
                 "Seconds a duel or board turn waits for its player before the server plays it")
      ->check(CLI::Range(1.0, 3600.0))
      ->capture_default_str();
  app.add_option("--seat-grace-seconds", o.seat_grace_seconds,
                 "Seconds a duel or board player whose link dropped keeps its seat for the same player to take back "
                 "(0: none)")
      ->check(CLI::Range(0.0, 600.0))
      ->capture_default_str();
  // At least a day and at most 8784 hours (366 days). main converts the hours to milliseconds in
  // 64 bits.
  app.add_option("--request-key-hours", o.request_key_hours,
                 "Hours a money request's key is kept: a repeat with the key within them gets the first answer")
      ->check(CLI::Range(24, 24 * 366))
      ->capture_default_str();
  app.add_option("--request-keys-per-player", o.request_keys_per_player,
                 "Request keys one player may hold within the keep time; beyond it keyed requests answer 413")
      ->check(CLI::Range(100, 1000000))
      ->capture_default_str();
  app.add_option("--duel-minimum", o.duel_minimum,
                 "Coins a player needs on its balance to take a duel seat (the server refuses a poorer player); a "
                 "duel also ends when the player whose turn comes has less")
      ->check(CLI::Range(0, 100000000))
      ->capture_default_str();
  // The validator runs only when the option is given. Leaving it out is therefore fine, although
  // CheckPayTo would refuse an empty text.
  app.add_option("--pay-to-bkash", o.pay_to_bkash,
                 "The bKash number players send deposits to, shown in the deposit window (digits, '+' and spaces, "
                 "at most 24); unset: the window says so")
      ->check(CLI::Validator(CheckPayTo, "NUMBER"));
  app.add_option("--pay-to-nagad", o.pay_to_nagad, "The Nagad number players send deposits to (as --pay-to-bkash)")
      ->check(CLI::Validator(CheckPayTo, "NUMBER"));

  ServerParseOutcome out;
  try {
    // CLI11 also throws for --help, as a ParseError whose exit code is 0, so the catch serves both
    // help and real errors.
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    std::ostringstream text, err;
    // exit writes help to the first stream and errors to the second, and returns the code.
    // Collecting both in strings leaves the printing to main, which sends code 0 to stdout and the
    // rest to stderr.
    out.exit_code = app.exit(e, text, err);
    out.message = out.exit_code == 0 ? text.str() : err.str();
    return out;
  }
  // Reached only when parsing and every check attached to an option succeeded.
  out.run = true;
  return out;
}

}  // namespace khela
