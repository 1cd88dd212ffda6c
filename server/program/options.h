#pragma once
// The khela-server command line (the serving form; `khela-server admin ...` has its own).
// Every flag is one line in options.cpp, with its default shown by --help.
#include <string>

#include "server/auth/address_limit.h"

namespace khela {

struct ServerOptions {
  std::string listen = "127.0.0.1:7350";
  std::string data_dir = "khela-data";
  std::string db;          // the store: empty for the data folder's SQLite file, or a postgresql:// address
  std::string nats;        // NATS servers between the nodes of one shared store; empty: a single node
  std::string public_url;  // empty: http:// (https:// with TLS) + the bound address
  std::string tls_cert;    // both set: the port speaks HTTPS and WSS only
  std::string tls_key;
  std::string play_dir;    // the web build's play/ folder, served under /play/; empty: none
  int rewarded_ad_seconds = 15;                    // a rewarded ad pays when watched this long
  std::string wheel_prizes = "5,10,2,20,1,15,3,50";  // the reward wheel's sectors
  int io_threads = 0;                  // threads serving sockets; 0: one per core
  double room_calls_per_second = 60;   // a player's sustained room call rate
  double room_call_burst = 120;        // room calls a player may send at once
  SignUpLimits sign_up_limits;         // new accounts and phone codes per address and server-wide
  std::string duel_prizes = "10,50,20,100,5,200,30,70";  // the duel wheel's segments
  double seat_grace_seconds = 30;      // a dropped match player's seat is kept this long
  double idle_seconds = 30;            // a game turn not played within this is played by the server
  int duel_minimum = 250;              // coins a player needs to take a duel seat
  std::string log_level = "info";      // lowest level written to stderr
  std::string pay_to_bkash;            // where players send deposits by bKash; empty: not set
  std::string pay_to_nagad;            // the same for Nagad
  int request_key_hours = 24;          // how long a money request's key answers its repeats
  int request_keys_per_player = 10000; // keys one player may hold within that time
};

struct ServerParseOutcome {
  bool run = false;     // false: exit at once with exit_code (help or a bad flag)
  int exit_code = 0;
  std::string message;  // help on stdout when exit_code is 0, else the error for stderr
};

ServerParseOutcome ParseServerOptions(int argc, const char* const* argv, ServerOptions& out);

}  // namespace khela
