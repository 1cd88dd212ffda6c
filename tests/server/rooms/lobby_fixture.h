/*
 * Tests drive a Lobby through LobbyTest, which hands it a push callback that files each event
 * under the receiving connection, a clock that reads the now field, and a FakeHost that answers
 * for draws, coins, pots, match logs and tags. Nothing here advances the time, so a test sets now
 * itself before it calls the lobby. What happened is read back from pushed, through Events and
 * Calls, and from the host's public containers.
 */
#pragma once
// A lobby with recorded pushes, a hand-driven clock and an in-memory host.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "server/rooms/lobby.h"

namespace khela::rooms::testing {

using nlohmann::json;

// Draws come from a list (then repeat the last); balances live in a map.
class FakeHost : public RoomHost {
 public:
  std::vector<int> draws;
  std::vector<std::pair<int, int>> drawRanges;
  std::map<std::string, int64_t> balances;
  std::vector<CoinMove> moves;

  int Draw(int min, int max) override {
    drawRanges.push_back({min, max});
    // An empty list gives min. A listed value is returned even if it lies outside min..max, so the
    // test picks values that fit.
    int n = draws.empty() ? min : draws.front();
    if (draws.size() > 1) draws.erase(draws.begin());
    return n;
  }
  std::map<std::string, int64_t> pots;  // open pots: name -> coins held
  std::map<std::string, std::string> matchLogs;

  WalletResult MoveCoins(const CoinMove& m) override {
    int64_t amount = m.amount;
    // Indexing enters a missing player at 0, so a test that moves coins sets the balance first;
    // from here on Balance no longer answers 1000000 for that name.
    if (balances[m.from] < amount) {
      if (!m.upToBalance) return WalletResult::Refused(422, "not enough coins");
      amount = balances[m.from];
    }
    balances[m.from] -= amount;
    balances[m.to] += amount;
    moves.push_back(m);
    // The log keeps what really moved: asked for 50 with 30 at hand and upToBalance set, it
    // records 30.
    moves.back().amount = amount;
    WalletResult r;
    r.fromBalance = balances[m.from];
    r.toBalance = balances[m.to];
    r.moved = amount;
    return r;
  }
  WalletResult HoldStakes(const std::string& pot, const std::vector<std::string>& players, int64_t stake,
                          const std::string&) override {
    if (pots.count(pot)) return WalletResult::Refused(409, "a pot of this room is open");
    // All players are checked before anyone pays, so a refusal leaves every balance as it was.
    for (const auto& p : players)
      if (balances[p] < stake) return WalletResult::Refused(422, "Not enough coins for the stake", p);
    for (const auto& p : players) balances[p] -= stake;
    pots[pot] = stake * static_cast<int64_t>(players.size());
    WalletResult r;
    r.moved = pots[pot];
    return r;
  }
  WalletResult PayPot(const std::string& pot, const std::string& winner, const std::string&) override {
    auto it = pots.find(pot);
    if (it == pots.end()) return WalletResult::Refused(404, "no open pot");
    const int64_t total = it->second;
    balances[winner] += total;
    // The closed pot's name becomes free for HoldStakes again, and a second payout of it gets 404.
    pots.erase(it);
    WalletResult r;
    r.toBalance = balances[winner];
    r.moved = total;
    return r;
  }
  bool WriteMatchLog(const std::string& key, const std::string& text) override {
    matchLogs[key] = text;
    return true;
  }
  // Players the test gave no balance count as rich, so that seat checks stay out of
  // tests about other things.
  std::optional<int64_t> Balance(const std::string& player) override {
    // A name in noRecord wins even over an entry in balances.
    if (noRecord.count(player)) return std::nullopt;
    auto it = balances.find(player);
    return it == balances.end() ? std::optional<int64_t>(1000000) : it->second;
  }
  std::string UniqueTag() override { return "t" + std::to_string(++tags); }
  int tags = 0;
  std::set<std::string> noRecord;  // players without a balance at all
};

class LobbyTest : public ::testing::Test {
 protected:
  double now = 100.0;
  FakeHost host;
  std::map<ConnectionId, std::vector<json>> pushed;
  LobbyLimits limits;
  // Built from the members above it, so it must stay declared after them; being last, it is also
  // destroyed before the host it points to.
  std::unique_ptr<Lobby> lobby = Make(limits);

  std::unique_ptr<Lobby> Make(LobbyLimits l) {
    return std::make_unique<Lobby>([this](ConnectionId to, const json& ev) { pushed[to].push_back(ev); },
                                   [this] { return now; }, &host, l);
  }
  // Replaces only the lobby: now, the host's coins and the events already pushed carry over, and
  // the limits field keeps its old values.
  void Remake(LobbyLimits l) { lobby = Make(l); }

  static Caller P(ConnectionId id) { return Caller{id, "player" + std::to_string(id)}; }

  // Events of one name pushed to a connection, in order.
  std::vector<json> Events(ConnectionId id, const std::string& name) {
    std::vector<json> out;
    for (const auto& e : pushed[id])
      if (e.value("event", "") == name) out.push_back(e);
    return out;
  }
  std::vector<json> Calls(ConnectionId id) { return Events(id, wire::room_event::kCall); }

  OpResult CreateOk(ConnectionId id, const std::string& name, RoomOptions o = {}) {
    OpResult r = lobby->Create(P(id), name, o);
    EXPECT_TRUE(r.ok()) << r.message;
    return r;
  }
  OpResult JoinOk(ConnectionId id, const std::string& name) {
    OpResult r = lobby->Join(P(id), name);
    EXPECT_TRUE(r.ok()) << r.message;
    return r;
  }
  static json Args(std::initializer_list<wire::RpcArg> a) { return wire::EncodeArgs(wire::RpcArgs(a)); }
};

}  // namespace khela::rooms::testing
