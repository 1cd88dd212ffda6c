#include "sim/sim_world.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>

#include "server/db/database.h"
#include "server/games/games.h"
#include "server/rooms/room_service.h"
#include "server/wallet/wallet.h"
#include "sim/sim_device.h"
#include "support/test_server.h"

namespace khela::sim {

namespace {

constexpr const char* kCredit = "sim.credit";
constexpr int kSeatGraceSeconds = 30;

class World {
 public:
  World(std::uint64_t seed, const SimOptions& options) : rng_(seed), options_(options) {
    report_.seed = seed;
    rooms::LobbyLimits limits;
    limits.seatGraceSeconds = kSeatGraceSeconds;  // a dropped link keeps its match seat this long
    rooms_ = rooms::RoomService::Install(server_.core(), limits);
    stats_ = games::RegisterGames(rooms_->lobby(), games::GameConfig{});
    // The simulation's own funding, booked with a ledger row like any credit; no client reaches it.
    server_.core().wallet().Register(kCredit, [](WalletTxn& txn, const Session&, const json& args) {
      txn.Change(args.at("player").get<std::string>(), args.at("amount").get<std::int64_t>(), CoinForm::Text, "sim");
      return json::object();
    });
    server_.core().database().SetCommitHook([this](int) {
      if (failNext_ > 0) {
        --failNext_;
        ++report_.failedCommits;
        throw std::runtime_error("injected storage error");
      }
    });
  }

  SimReport Run() {
    const bool duel = rng_() % 2 == 0;
    report_.game = duel ? "duel" : "board";
    const int players = duel ? 2 : 2 + static_cast<int>(rng_() % 3);
    const std::int64_t stake = stake_ = duel ? 0 : std::vector<int>{0, 50, 100}[rng_() % 3];
    for (int i = 0; i < players; ++i) {
      devices_.push_back(std::make_unique<Device>(server_.core(), i));
      Device& d = *devices_.back();
      if (d.SignUp().empty()) return Fail("a device could not sign up");
      credits_ += 50;
      const std::int64_t amount = duel ? 200 + rng_() % 2800 : rng_() % 400;
      if (amount > 0) {
        server_.core().wallet().Run(kCredit, Session{}, json{{"player", d.player()}, {"amount", amount}});
        credits_ += amount;
      }
    }
    const std::string room = room_ = "sim-" + std::to_string(report_.seed);
    json options = duel ? json{{"logic", "duel"}} : json{{"logic", "board"}, {"stake", stake}, {"maxPlayers", players}};
    Enter(*devices_[0], devices_[0]->Send("room.create", {{"name", room}, {"options", options}}));
    // A storage error can meet the stakes' hold, at the last join, or the payout at the end.
    const unsigned where = options_.storageErrors ? rng_() % 4 : 3;
    for (int i = 1; i < players; ++i) {
      if (i == players - 1 && where == 0) failNext_ = 1;
      Enter(*devices_[i], devices_[i]->Send("room.join", {{"name", room}}));
    }
    failNext_ = 0;

    // Some seeds drop no link at all, so that whole matches end with every device there.
    dropChance_ = options_.drops ? std::vector<unsigned>{0, 2, 5}[rng_() % 3] : 0;
    for (int step = 0; step < options_.steps && !AllEnded(); ++step) Step(duel, true);
    // Quiet: every held frame arrives and no more faults; the devices play on to the end.
    failNext_ = where == 1 ? 1 : 0;
    for (auto& d : devices_) d->Release();
    for (int step = 0; step < options_.quietSteps && !AllEnded(); ++step) Step(duel, false);
    for (auto& d : devices_) d->Release();
    for (int i = 0; i < 12; ++i) server_.AdvanceMs(20000);
    Check(duel);
    // The first few say what broke; the seed replays the rest.
    if (report_.failures.size() > 5) report_.failures.resize(5);
    return report_;
  }

 private:
  SimReport Fail(const std::string& what) {
    report_.failures.push_back(what);
    return report_;
  }

  void Enter(Device& d, const json& response) {
    ++report_.requests;
    if (response.value("ok", false)) d.set_actor(response["result"].value("actor", 0));
  }

  Device& Any() { return *devices_[rng_() % devices_.size()]; }

  bool AllEnded() const {
    for (const auto& d : devices_)
      if (d->seated() && (d->holding() || !d->model().result)) return false;
    return true;
  }

  void Step(bool duel, bool faults) {
    const unsigned r = faults ? rng_() % 1000 / 10 : rng_() % 60;
    Device& d = Any();
    if (r < 45) {
      if (!d.linked()) return;
      ++report_.requests;
      if (duel) {
        d.Ask(rng_() % 4 == 0 ? "Stop" : "Spin");
      } else if (d.model().choosing && !d.model().movable.empty() && rng_() % 10 != 0) {
        const auto& movable = d.model().movable;
        d.Ask("Move", {movable[rng_() % movable.size()], 1.5f, -2.0f});
      } else if (rng_() % 8 == 0) {
        d.Ask("Move", {static_cast<int32_t>(rng_() % 5), 0.0f, 0.0f});  // a move nobody may make now
      } else {
        d.Ask("Roll");
      }
    } else if (r < 60) {
      server_.AdvanceMs(1 + static_cast<std::int64_t>(rng_() % 9000));
    } else if (r < 70) {
      if (d.linked() && !d.holding()) {
        d.Hold();
        ++report_.holds;
      }
    } else if (r < 85) {
      d.Release();
    } else if (r < 89) {
      if (options_.storageErrors) failNext_ = 1;
    } else if (r < 90) {
      if (rng_() % 10 < dropChance_ && d.linked()) {
        d.Drop();
        ++report_.drops;
      }
    } else if (r < 95) {
      // A dropped device links again: within the held time it takes its seat back with
      // what it missed (the calls its dead link lost too); after it, the seat is gone and
      // the device stays out.
      if (!d.linked()) {
        const Device::Return back = d.Reconnect(room_);
        if (back == Device::Return::SeatTakenBack) ++report_.resumes;
        if (back == Device::Return::SeatGone) ++report_.lateReturns;
        if (back == Device::Return::OwnMoveUnknown) ++report_.movesUnknown;
      }
    } else if (!duel && d.linked() && d.model().started && !d.holding()) {
      // The lockstep check a device makes: its hash of the position after its last throw.
      ++report_.requests;
      d.Ask("Hash", {d.model().throws, static_cast<int32_t>(rules::StateHash(d.model().board))});
    }
  }

  std::int64_t Balance(const std::string& player) {
    auto v = server_.core().database().Get(DbPath({"users", player, "CoinData"}));
    if (!v) return 0;
    return v->is_string() ? std::stoll(v->get<std::string>()) : v->get<std::int64_t>();
  }

  void Check(bool duel) {
    auto& failures = report_.failures;
    // No coin made or lost: balances and open pots hold exactly what was credited.
    std::int64_t held = 0, credited = 0;
    if (auto pots = server_.core().database().Get(DbPath({"Admin", "Pots"})); pots && pots->is_object())
      for (const auto& [name, pot] : pots->items()) held += pot.value("total", std::int64_t{0});
    std::map<std::string, std::int64_t> gained;  // per player, by the duel's spins
    for (const auto& d : devices_) {
      const std::int64_t balance = Balance(d->player());
      held += balance;
      std::int64_t sum = 0, running = 0, spinRows = 0;
      for (const LedgerRow& row : server_.core().wallet().Ledger(d->player())) {
        sum += row.delta;
        running += row.delta;
        if (row.balance_after != running)
          failures.push_back("a ledger row's balance is not the sum before it: " + row.reason + " " + row.reference);
        if (row.reason.rfind("signup.", 0) == 0 || row.reason == kCredit) credited += row.delta;
        if (row.reason == "duel.spin") spinRows += row.delta;
      }
      if (sum != balance)
        failures.push_back("a ledger sums to " + std::to_string(sum) + " but the balance is " + std::to_string(balance));
      gained[d->player()] = spinRows;
      for (const std::string& odd : d->oddities()) failures.push_back("device " + std::to_string(d->index()) + ": " + odd);
    }
    if (credited != credits_) failures.push_back("the ledgers' credits are not what was credited");
    if (held != credits_)
      failures.push_back("coins were made or lost: balances and pots hold " + std::to_string(held) + ", credited " +
                         std::to_string(credits_));

    // Every device still linked ends in the same state; a dropped one saw a prefix of it.
    const Device* reference = nullptr;
    for (const auto& d : devices_)
      if (d->seated()) {
        reference = d.get();
        break;
      }
    if (!reference) return;
    const MatchModel& ref = reference->model();
    report_.ended = ref.result.has_value();
    report_.spins = static_cast<int>(ref.spins.size());
    report_.throws = ref.throws;
    for (const auto& d : devices_) {
      const MatchModel& m = d->model();
      if (d->seated()) {
        if (m.spins != ref.spins) failures.push_back("two devices saw different spins");
        if (m.board != ref.board || m.throws != ref.throws) failures.push_back("two devices hold different boards");
        if (m.result != ref.result) failures.push_back("two devices saw different results");
      } else if (m.spins.size() > ref.spins.size() || !std::equal(m.spins.begin(), m.spins.end(), ref.spins.begin())) {
        failures.push_back("a dropped device saw spins the others did not");
      }
    }
    if (duel) {
      // The coins the spins announced are the coins the ledger moved.
      std::map<int, std::string> byActor;
      for (const auto& d : devices_) byActor[d->actor()] = d->player();
      std::map<std::string, std::int64_t> announced;
      for (const Spin& s : ref.spins)
        for (const auto& d : devices_) announced[d->player()] += d->actor() == s.actor ? s.moved : -s.moved;
      for (const auto& d : devices_)
        if (announced[d->player()] != gained[d->player()])
          failures.push_back("the spins announced " + std::to_string(announced[d->player()]) +
                             " coins for a player, the ledger moved " + std::to_string(gained[d->player()]));
    } else {
      if (stats_->hashMismatches.load() != 0) failures.push_back("a device's hash differed from the server's position");
      // A match played to its result pays the whole pot, unless a commit failed on the way.
      if (ref.started && ref.result && ref.result->size() >= 2 && report_.failedCommits == 0) {
        const std::int64_t paid = (*ref.result)[1].value("i", std::int64_t{-1});
        if (paid != stake_ * static_cast<std::int64_t>(devices_.size()))
          failures.push_back("the winner was paid " + std::to_string(paid) + " of a pot of " +
                             std::to_string(stake_ * static_cast<std::int64_t>(devices_.size())));
        if (auto pots = server_.core().database().Get(DbPath({"Admin", "Pots"})); pots && !pots->empty())
          failures.push_back("a pot is still open after its match was decided");
      }
    }
  }

  std::mt19937_64 rng_;
  SimOptions options_;
  SimReport report_;
  TestServer server_;
  std::shared_ptr<rooms::RoomService> rooms_;
  std::shared_ptr<games::GameStats> stats_;
  std::vector<std::unique_ptr<Device>> devices_;
  std::atomic<int> failNext_{0};
  std::int64_t credits_ = 0;
  std::int64_t stake_ = 0;
  std::string room_;
  unsigned dropChance_ = 0;  // in tenths of the drop slot's share of steps
};

}  // namespace

SimReport RunSeed(std::uint64_t seed, const SimOptions& options) {
  try {
    World world(seed, options);
    return world.Run();
  } catch (const std::exception& e) {
    SimReport r;
    r.seed = seed;
    r.failures.push_back(std::string("the run threw: ") + e.what());
    return r;
  }
}

}  // namespace khela::sim
