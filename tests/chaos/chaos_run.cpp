// The wallet's crash test: clients run random coin-moving requests (ads, wheel spins,
// referrals, deposits and withdrawals and the admin's decisions) against a real
// khela-server that is SIGKILLed at random moments and started again. A client whose
// answer was lost reconnects, resumes its session and sends the request again with
// its request key, or (sometimes) gives it up. At the end the audit checks what the
// server kept (wallet_audit.cpp). Every choice comes from the seed; a failure prints
// the command that replays it.
//
//   khela_chaos --server PATH [--seed N] [--operations N] [--kills N] [--clients N]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "chaos_link.h"
#include "chaos_model.h"
#include "server_process.h"

namespace khela::chaos {
namespace {

using nlohmann::json;

struct Options {
  std::string server;
  std::uint64_t seed = 1;
  int operations = 300;
  int kills = 3;
  int clients = 6;
};

const std::vector<std::int64_t> kPrizes = {5, 10, 2, 20, 1, 15, 3, 50};
constexpr const char* kAdminCode = "chaos admin code";
constexpr const char* kPassword = "chaos-pass-1";

struct Client {
  std::string email, token, id;
  bool admin = false;
  ChaosLink link;
  std::string open_view;  // an ad view started and not yet completed
  int filed = 0;          // requests filed so far: each gets its own amount
};

class Run {
 public:
  Run(Options o, std::filesystem::path dir)
      : o_(std::move(o)), rng_(o_.seed), dir_(std::move(dir)),
        server_(o_.server, dir_,
                {"--rewarded-ad-seconds", "0", "--sign-ups-per-address", "1000",
                 "--io-threads", "2"}) {}

  int Main() {
    try {
      return Body();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\nthe server's last log lines:\n%s\n", e.what(), server_.LogTail().c_str());
      return Fail("the run stopped");
    }
  }

 private:
  int Body() {
    if (!server_.Admin({"set-code", kAdminCode})) return Fail("the admin code could not be set");
    server_.Start();
    if (!SignUpAll()) return Fail("signing up the players failed");
    // The kills fall on seeded steps, at a seeded point within their step.
    std::vector<int> kill_steps;
    std::uniform_int_distribution<int> step_of(1, std::max(1, o_.operations - 1));
    for (int k = 0; k < o_.kills; ++k) kill_steps.push_back(step_of(rng_));
    std::sort(kill_steps.begin(), kill_steps.end());
    std::size_t next_kill = 0;
    int done = 0;
    while (done < o_.operations) {
      const bool kill = next_kill < kill_steps.size() && done >= kill_steps[next_kill];
      if (kill) ++next_kill;
      done += Step(kill);
    }
    // One more crash before the audit: what was answered must outlive it (and the pots
    // of unfinished matches go back to their players as the server starts).
    Crash();
    std::vector<PlayerState> states;
    for (std::size_t i = 0; i + 1 < clients_.size(); ++i) states.push_back(Read((*clients_[i])));
    AuditFigures figures;
    std::vector<std::string> faults = Audit(models_, states, sent_, kPrizes, figures);
    std::size_t answered = 0, refused = 0, given_up = 0;
    for (const auto& r : sent_) {
      if (!r.answer) ++given_up;
      else if (!r.answer->value("ok", false)) ++refused;
      else ++answered;
    }
    std::printf("chaos seed %llu: %zu keyed money requests (%zu acted, %zu refused, %zu given up unanswered), %d "
                "retried after a lost answer, %d repeats of answered requests, %d matches, %d kills; %lld ledger rows, "
                "%lld coins moved between players; balances %lld = credits %lld - withdrawals %lld\n",
                static_cast<unsigned long long>(o_.seed), sent_.size(), answered, refused, given_up, retried_,
                repeats_, matches_, kills_, static_cast<long long>(figures.rows), static_cast<long long>(figures.moved),
                static_cast<long long>(figures.balances), static_cast<long long>(figures.credits),
                static_cast<long long>(figures.charges));
    for (const auto& f : faults) std::printf("FAULT %s\n", f.c_str());
    for (const auto& f : repeat_faults_) std::printf("FAULT %s\n", f.c_str());
    if (!faults.empty() || !repeat_faults_.empty()) return Fail("the wallet broke a promise");
    return 0;
  }

  int Fail(const std::string& why) {
    std::fprintf(stderr, "chaos run failed (%s); replay: khela_chaos --server %s --seed %llu --operations %d --kills %d --clients %d\n",
                 why.c_str(), o_.server.c_str(), static_cast<unsigned long long>(o_.seed), o_.operations, o_.kills,
                 o_.clients);
    return 1;
  }

  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  // The players (in parallel, so their password hashes run together) and the admin, last.
  bool SignUpAll() {
    const int n = std::max(2, o_.clients);
    for (int i = 0; i <= n; ++i) clients_.push_back(std::make_unique<Client>());
    std::vector<long long> ids;
    for (int i = 0; i <= n; ++i) {
      Client& c = (*clients_[i]);
      c.email = "chaos" + std::to_string(i) + "@example.com";
      c.admin = i == n;
      if (!c.link.Open(server_.port())) return false;
      ids.push_back(c.link.Send("auth.signUp", {{"email", c.email}, {"password", kPassword}}));
    }
    for (int i = 0; i <= n; ++i) {
      Client& c = (*clients_[i]);
      auto a = c.link.Answer(ids[i]);
      if (!a || !a->value("ok", false)) return false;
      c.token = (*a)["result"].value("token", "");
      c.id = (*a)["result"].value("playerId", "");
      if (!c.admin) {
        json record = {{"Name", "P" + std::to_string(i)}, {"Gmail", c.email}, {"PhoneNumber", "0170"}, {"CoinData", "50"}};
        auto w = c.link.Call("db.setRaw", {{"path", "users/" + c.id}, {"json", record.dump()}});
        if (!w || !w->value("ok", false)) return false;
        models_.push_back(PlayerModel{c.id, {}, {}});
      } else if (!Unlock(c)) {
        return false;
      }
    }
    return true;
  }

  bool Unlock(Client& c) {
    auto u = c.link.Call("admin.unlock", {{"code", kAdminCode}});
    return u && u->value("ok", false);
  }

  // A link with the session resumed (and the admin role again for the admin).
  bool Reconnect(Client& c) {
    if (!c.link.Open(server_.port())) return false;
    auto r = c.link.Call("auth.resume", {{"token", c.token}});
    if (!r || !r->value("ok", false)) return false;
    return !c.admin || Unlock(c);
  }

  // The next request of a client, chosen by the seed.
  std::pair<std::string, json> Choose(int who) {
    Client& c = (*clients_[who]);
    const std::string key = "k" + std::to_string(sent_.size());
    if (c.admin) {
      const int p = Pick(static_cast<int>(clients_.size()) - 1);
      const char* op = Chance(0.5) ? "admin.deposit.decide" : "admin.withdraw.decide";
      return {op, {{"player", (*clients_[p]).id}, {"accept", Chance(0.7)}, {"requestKey", key}}};
    }
    const int kind = Pick(6);
    if (kind <= 1) {
      if (c.open_view.empty()) return {"ad.start", {{"unit", "Rewarded_Android"}}};
      return {"ad.complete", {{"view", c.open_view}, {"requestKey", key}}};
    }
    if (kind == 2) return {"wheel.spin", {{"requestKey", key}}};
    if (kind == 3) {
      int other = Pick(static_cast<int>(clients_.size()) - 1);
      if (other == who) other = (other + 1) % (static_cast<int>(clients_.size()) - 1);
      return {"wallet.referral", {{"code", (*clients_[other]).id}, {"requestKey", key}}};
    }
    const int n = ++c.filed;
    if (kind == 4) {
      const std::int64_t amount = 1000 + 7 * n + Pick(7);
      const std::string tx = "T" + std::to_string(who) + "-" + std::to_string(n);
      models_[who].deposits[tx] = amount;
      return {"deposit.request", {{"ByBkash", "True"}, {"ByNagad", "False"}, {"PhoneNumber", "01711000001"},
                                  {"Amount", std::to_string(amount)}, {"Transaction", tx}, {"requestKey", key}}};
    }
    const std::int64_t amount = 1999 + n;
    models_[who].withdrawals.insert(amount);
    return {"withdraw.request", {{"haveBkash", "False"}, {"HaveNagad", "True"}, {"PhoneNumber", "01711000002"},
                                 {"Amount", std::to_string(amount)}, {"requestKey", key}}};
  }

  void Noted(int who, const std::string& op, const json& answer) {
    if (op == "ad.start" && answer.value("ok", false)) (*clients_[who]).open_view = answer["result"].value("view", "");
    if (op == "ad.complete") (*clients_[who]).open_view.clear();
  }

  // Kills the server and starts it again (every link drops; rooms and their matches end).
  void Crash() {
    server_.Kill();
    ++kills_;
    server_.Start();
  }

  // A match between two players, each request in turn: a duel (one spin, booked from
  // the opponent, under a request key) or a board match for a stake (held when the
  // second joins; the pot goes to the one who stays when the other leaves). The server
  // may be killed after any request; an unfinished match then ends with the server
  // (a held pot goes back at the next start). Returns the requests sent.
  int Match(bool kill) {
    const int players = static_cast<int>(clients_.size()) - 1;
    const int a = Pick(players);
    const int b = (a + 1 + Pick(players - 1)) % players;
    const bool duel = Chance(0.5);
    const std::string room = (duel ? "duel-" : "board-") + std::to_string(sent_.size());
    const std::string key = "k" + std::to_string(sent_.size());
    json options = duel ? json{{"logic", "duel"}} : json{{"logic", "board"}, {"stake", 100}, {"maxPlayers", 2}};
    std::vector<std::tuple<int, std::string, json>> steps = {
        {a, "room.create", {{"name", room}, {"options", options}}},
        {b, "room.join", {{"name", room}}},
    };
    if (duel) steps.push_back({a, "room.request", {{"method", "Spin"}, {"args", json::array()}, {"requestKey", key}}});
    steps.push_back({a, "room.leave", json::object()});
    steps.push_back({b, "room.leave", json::object()});
    const int kill_after = kill ? Pick(static_cast<int>(steps.size()) + 1) : -1;
    int sent = 0;
    for (std::size_t i = 0; i <= steps.size(); ++i) {
      if (static_cast<int>(i) == kill_after) Crash();
      if (i == steps.size()) break;
      auto& [who, op, args] = steps[i];
      Client& c = *clients_[who];
      ++sent;
      SentRequest r{who, op, args, c.link.Call(op, args), false};
      if (!r.answer && args.contains("requestKey") && Chance(0.8)) {
        while (!r.answer) {
          if (!Reconnect(c)) throw std::runtime_error("cannot reconnect");
          r.answer = c.link.Call(op, args);
        }
        r.retried = true;
        ++retried_;
      } else if (r.answer && args.contains("requestKey") && r.answer->value("ok", false) && Chance(0.3)) {
        // Within the match a repeat must not spin again (it would be refused as the
        // wheel still turns): it answers as the first did.
        auto again = c.link.Call(op, args);
        ++repeats_;
        if (again && (*again)["result"] != (*r.answer)["result"])
          repeat_faults_.push_back("a repeat of " + op + " answered " + again->dump() + " after " + r.answer->dump());
      }
      if (args.contains("requestKey")) sent_.push_back(r);
      if (!r.answer) break;  // the match ended with the server
    }
    for (int who : {a, b})
      if (!clients_[who]->link.open() && !Reconnect(*clients_[who])) throw std::runtime_error("cannot reconnect");
    ++matches_;
    return sent;
  }

  // One step: a few clients send a request each; the server may be killed after any
  // of the sends or answers. Returns the requests sent.
  int Step(bool kill) {
    if (Chance(0.15)) return Match(kill);
    const int batch = 1 + Pick(std::min<int>(4, static_cast<int>(clients_.size())));
    std::vector<int> who;
    for (int i = 0; i < batch; ++i) {
      int c = Pick(static_cast<int>(clients_.size()));
      if (std::find(who.begin(), who.end(), c) == who.end()) who.push_back(c);
    }
    struct InFlight {
      int client;
      std::string op;
      json args;
      long long id;
      std::optional<json> answer;
    };
    std::vector<InFlight> flights;
    for (int c : who) {
      auto [op, args] = Choose(c);
      flights.push_back({c, op, args, (*clients_[c]).link.Send(op, args), std::nullopt});
    }
    const int kill_after = kill ? Pick(static_cast<int>(flights.size()) + 1) : -1;
    for (std::size_t i = 0; i <= flights.size(); ++i) {
      if (static_cast<int>(i) == kill_after) Crash();
      if (i < flights.size()) flights[i].answer = (*clients_[flights[i].client]).link.Answer(flights[i].id);
    }
    for (auto& f : flights) {
      Client& c = (*clients_[f.client]);
      const bool keyed = f.args.contains("requestKey");
      SentRequest r{c.admin ? -1 : f.client, f.op, f.args, f.answer, false};
      if (!f.answer && keyed && Chance(0.8)) {
        // The answer was lost: the same request again, with its key, until answered.
        while (!r.answer) {
          if (!Reconnect(c)) throw std::runtime_error("cannot reconnect");
          r.answer = c.link.Call(f.op, f.args);
        }
        r.retried = true;
        ++retried_;
      } else if (f.answer && keyed && f.answer->value("ok", false) && Chance(0.05)) {
        // A repeat of an answered request answers alike and changes nothing.
        auto again = c.link.Call(f.op, f.args);
        ++repeats_;
        if (again && (*again)["result"] != (*f.answer)["result"])
          repeat_faults_.push_back("a repeat of " + f.op + " answered " + again->dump() + " after " + f.answer->dump());
      }
      if (!c.link.open() && !Reconnect(c)) throw std::runtime_error("cannot reconnect");
      if (r.answer) Noted(f.client, f.op, *r.answer);
      if (f.op != "ad.start") sent_.push_back(r);
    }
    return static_cast<int>(flights.size());
  }

  PlayerState Read(Client& c) {
    if (!Reconnect(c)) throw std::runtime_error("cannot reconnect for the audit");
    auto get = [&](const std::string& path) {
      auto a = c.link.Call("db.get", {{"path", path}});
      if (!a || !a->value("ok", false)) throw std::runtime_error("cannot read " + path);
      return (*a)["result"]["value"];
    };
    PlayerState s;
    auto ledger = c.link.Call("wallet.ledger", json::object());
    if (!ledger || !ledger->value("ok", false)) throw std::runtime_error("cannot read a ledger");
    s.ledger = (*ledger)["result"]["rows"];
    s.record = get("users/" + c.id);
    s.open_deposit = get("CoinRequest/List/" + c.id);
    s.open_withdraw = get("WithDraw/List/" + c.id);
    return s;
  }

  Options o_;
  std::mt19937_64 rng_;
  std::filesystem::path dir_;
  ServerProcess server_;
  std::vector<std::unique_ptr<Client>> clients_;
  std::vector<PlayerModel> models_;
  std::vector<SentRequest> sent_;
  std::vector<std::string> repeat_faults_;
  int kills_ = 0, retried_ = 0, repeats_ = 0, matches_ = 0;
};

bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i], value = argv[i + 1];
    if (flag == "--server") o.server = value;
    else if (flag == "--seed") o.seed = std::stoull(value);
    else if (flag == "--operations") o.operations = std::stoi(value);
    else if (flag == "--kills") o.kills = std::stoi(value);
    else if (flag == "--clients") o.clients = std::stoi(value);
    else return false;
  }
  return argc % 2 == 1 && !o.server.empty() && o.operations > 0 && o.kills >= 0 && o.clients >= 2;
}

}  // namespace
}  // namespace khela::chaos

int main(int argc, char** argv) {
  khela::chaos::Options o;
  if (!khela::chaos::Parse(argc, argv, o)) {
    std::fprintf(stderr, "usage: khela_chaos --server PATH [--seed N] [--operations N] [--kills N] [--clients N]\n");
    return 2;
  }
  char tmpl[] = "/tmp/khela-chaos-XXXXXX";
  if (!mkdtemp(tmpl)) return 2;
  const std::filesystem::path dir = tmpl;
  int rc = 1;
  try {
    rc = khela::chaos::Run(o, dir).Main();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "chaos run failed: %s; replay with --seed %llu\n", e.what(),
                 static_cast<unsigned long long>(o.seed));
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return rc;
}
