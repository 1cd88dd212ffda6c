// Listeners (current value at once, then every change at or below the node) and
// compare-and-set transactions, including many threads on one value.
#include <map>
#include <set>
#include <thread>

#include "core_fixture.h"

namespace khela::testing {
namespace {

class ListenerTest : public CoreTest, public ::testing::WithParamInterface<StoreFactory> {};

std::vector<json> ValuesOf(const std::vector<json>& events) {
  std::vector<json> out;
  for (const auto& e : events) {
    EXPECT_EQ(e["event"], "db.value");
    out.push_back(e["value"]);
  }
  return out;
}

TEST_P(ListenerTest, FirstValueAtOnceThenChangesBelowTheNode) {
  Client& a = EmailPlayer();
  Client& other = NewClient();
  other.Ok("auth.resume", {{"token", a.token}});  // the same player on a second connection
  const std::string node = "users/" + a.player;
  json id = a.Ok("db.listen", {{"path", node + "/CoinData"}})["listener"];
  json whole = a.Ok("db.listen", {{"path", node}})["listener"];
  auto first = a.TakeEvents();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0]["listener"], id);
  EXPECT_EQ(first[0]["value"], "50");
  EXPECT_EQ(first[1]["value"]["CoinData"], "50");

  other.Ok("db.set", {{"path", node + "/Deep/er/leaf"}, {"value", 1}});  // below the whole-node listener only
  auto ev = a.TakeEvents();
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0]["listener"], whole);
  EXPECT_EQ(ev[0]["value"]["Deep"]["er"]["leaf"], 1);

  other.Ok("db.set", {{"path", node + "/Deep/er/leaf"}, {"value", 1}});  // no change: no event
  EXPECT_TRUE(a.TakeEvents().empty());

  a.Ok("db.unlisten", {{"listener", whole}});
  other.Ok("db.set", {{"path", node + "/Deep"}, {"value", nullptr}});
  EXPECT_TRUE(a.TakeEvents().empty());
}

TEST_P(ListenerTest, WalletChangesReachListenersAfterCommit) {
  Client& a = EmailPlayer();
  a.Ok("db.listen", {{"path", "users/" + a.player + "/CoinData"}});
  a.TakeEvents();
  core().wallet().Register("test.grant", [](WalletTxn& t, const Session&, const json& args) {
    t.Change(args["player"].get<std::string>(), args["delta"].get<int>(), CoinForm::Text, "r1");
    return json::object();
  });
  core().wallet().Run("test.grant", Session{}, {{"player", a.player}, {"delta", 25}});
  EXPECT_EQ(ValuesOf(a.TakeEvents()), std::vector<json>{"75"});
  // A failed operation changes nothing and tells nobody.
  EXPECT_THROW(core().wallet().Run("test.grant", Session{}, {{"player", a.player}, {"delta", -1000}}), OpError);
  EXPECT_TRUE(a.TakeEvents().empty());
  EXPECT_EQ(LedgerAndBalance(a.player), (std::pair<std::int64_t, json>{75, "75"}));
}

TEST_P(ListenerTest, ListenersEndWithSignOutAndClose) {
  Client& a = EmailPlayer();
  Client& b = NewClient();
  b.Ok("auth.resume", {{"token", a.token}});
  const std::string path = "users/" + a.player + "/Name";
  a.Ok("db.listen", {{"path", path}});
  b.Ok("db.listen", {{"path", path}});
  a.TakeEvents();
  b.TakeEvents();
  b.conn().Close();
  Client& c = NewClient();
  c.Ok("auth.resume", {{"token", a.token}});
  c.Ok("db.set", {{"path", path}, {"value", "X"}});
  EXPECT_EQ(ValuesOf(a.TakeEvents()), std::vector<json>{"X"});
  EXPECT_TRUE(b.TakeEvents().empty());
  c.TakeEvents();
  a.Ok("auth.signOut");
  // The token ended everywhere: on c too, which hears of it.
  EXPECT_EQ(c.TakeEvents(), (std::vector<json>{json{{"event", "auth.signedOut"}}}));
  EXPECT_EQ(c.Code("db.set", {{"path", path}, {"value", "Y"}}), 401);
  core().database().Put(DbPath::Parse(path), "Y");
  EXPECT_TRUE(a.TakeEvents().empty());
  EXPECT_EQ(a.Code("db.get", {{"path", path}}), 401);
  EXPECT_EQ(NewClient().Code("auth.resume", {{"token", a.token}}), 401);
}

// A change reaches the listeners of its own node, of every node above it and of
// every node below it, and nobody else: not a sibling whose key shares a prefix,
// not a node beside it. Listeners on the same node as one that ends keep hearing.
TEST_P(ListenerTest, AChangeReachesItsNodeItsAncestorsAndItsDescendantsOnly) {
  Client& admin = Admin();  // may listen on the root
  Client& other = EmailPlayer();
  const std::string me = "users/" + admin.player;
  const json start = {{"a", {{"b", {{"c", 1}}}, {"bc", 2}}}, {"ab", 3}};
  const std::vector<std::string> nodes = {"", me, me + "/a", me + "/a/b", me + "/a/bc", me + "/a/b/c", me + "/ab"};
  std::map<json, std::string> heard_as;  // listener id -> what the table calls it
  for (const auto& n : nodes) heard_as[admin.Ok("db.listen", {{"path", n}})["listener"]] = n.empty() ? "/" : n;
  heard_as[admin.Ok("db.listen", {{"path", me + "/a"}, {"events", "child"}})["listener"]] = "children of a";
  // A second listener on a/b that ends: the first keeps its place on the node.
  json ended = admin.Ok("db.listen", {{"path", me + "/a/b"}})["listener"];
  admin.Ok("db.unlisten", {{"listener", ended}});

  struct Change {
    const char* what;
    Client* by;
    std::string op;
    json args;
    std::set<std::string> heard;
  };
  const std::string a = me + "/a", ab = me + "/a/b", abc = me + "/a/b/c", abc2 = me + "/a/bc";
  const std::vector<Change> changes = {
      {"a leaf deep down", &admin, "db.set", {{"path", abc}, {"value", 5}}, {"/", me, a, ab, abc, "children of a"}},
      {"a node over a leaf", &admin, "db.set", {{"path", ab}, {"value", {{"c", 6}}}}, {"/", me, a, ab, abc, "children of a"}},
      {"a sibling sharing a prefix", &admin, "db.set", {{"path", abc2}, {"value", 7}}, {"/", me, a, abc2, "children of a"}},
      {"a key sharing a prefix higher up", &admin, "db.set", {{"path", me + "/ab"}, {"value", 8}}, {"/", me, me + "/ab"}},
      {"a node replaced, one child unchanged", &admin, "db.set", {{"path", a}, {"value", {{"bc", 2}}}},
       {"/", me, a, ab, abc, "children of a"}},
      {"two children in one update", &admin, "db.update", {{"path", me}, {"values", {{"ab", 9}, {"zz", 1}}}},
       {"/", me, me + "/ab"}},
      {"the player's whole node", &admin, "db.set", {{"path", me}, {"value", {{"a", {{"bc", 2}}}, {"ab", 4}}}},
       {"/", me, a, ab, abc, me + "/ab", "children of a"}},
      {"another player's node", &other, "db.set", {{"path", "users/" + other.player + "/x"}, {"value", 1}}, {"/"}},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.what);
    admin.Ok("db.set", {{"path", me}, {"value", start}});
    admin.TakeEvents();
    c.by->Ok(c.op, c.args);
    std::set<std::string> heard;
    for (const auto& e : admin.TakeEvents()) {
      ASSERT_TRUE(heard_as.contains(e["listener"])) << e.dump();
      heard.insert(heard_as[e["listener"]]);
    }
    EXPECT_EQ(heard, c.heard);
  }
}

// A connection holds at most 10,000 listeners; one that ends frees its place, and
// another connection of the same player has places of its own.
TEST_P(ListenerTest, EachConnectionHoldsAtMostTenThousandListeners) {
  Client& a = EmailPlayer();
  Client& b = NewClient();
  b.Ok("auth.resume", {{"token", a.token}});
  const std::string node = "users/" + a.player + "/Name";
  for (int i = 1; i <= 10000; ++i)
    a.conn().Receive(json{{"id", 100000 + i}, {"op", "db.listen"}, {"path", node}}.dump());
  json last;
  for (const auto& f : a.TakeAll()) {
    if (!f.contains("id")) continue;
    if (f.value("ok", false)) last = f["result"]["listener"];
    else ADD_FAILURE() << f.dump();
  }
  EXPECT_EQ(a.Code("db.listen", {{"path", node}}), 413);
  b.Ok("db.listen", {{"path", node}});
  a.Ok("db.unlisten", {{"listener", last}});
  a.Ok("db.listen", {{"path", node}});
  EXPECT_EQ(a.Code("db.listen", {{"path", node}}), 413);
}

TEST_P(ListenerTest, ListeningIsCheckedLikeReading) {
  Client& a = EmailPlayer();
  Client& b = EmailPlayer();
  EXPECT_EQ(a.Code("db.listen", {{"path", "users/" + b.player}}), 403);
  EXPECT_EQ(a.Code("db.listen", {{"path", "Admin"}}), 403);
  EXPECT_TRUE(a.TakeEvents().empty());
}

class TransactionTest : public CoreTest, public ::testing::WithParamInterface<StoreFactory> {};

TEST_P(TransactionTest, CommitsAllOrReturnsTheCurrentValues) {
  Client& a = EmailPlayer();
  const std::string x = "users/" + a.player + "/x", y = "users/" + a.player + "/y";
  a.Ok("db.set", {{"path", x}, {"value", 1}});
  json r = a.Ok("db.transaction", {{"ops", {{{"path", x}, {"expect", 1}, {"value", 2}},
                                            {{"path", y}, {"expect", nullptr}, {"value", "new"}}}}});
  EXPECT_EQ(r["committed"], true);
  EXPECT_EQ(r["values"], json::parse(R"([2,"new"])"));
  // One stale expectation: nothing is written, the current values come back.
  r = a.Ok("db.transaction", {{"ops", {{{"path", x}, {"expect", 2}, {"value", 3}},
                                       {{"path", y}, {"expect", "old"}, {"value", "newer"}}}}});
  EXPECT_EQ(r["committed"], false);
  EXPECT_EQ(r["values"], json::parse(R"([2,"new"])"));
  EXPECT_EQ(a.Get(x)["value"], 2);
  // Types count: the text "2" is not the number 2.
  r = a.Ok("db.transaction", {{"ops", {{{"path", x}, {"expect", "2"}, {"value", 9}}}}});
  EXPECT_EQ(r["committed"], false);
  // An entry without a value is malformed rather than a silent removal.
  EXPECT_EQ(a.Code("db.transaction", {{"ops", {{{"path", x}, {"expect", 2}}}}}), 400);
  EXPECT_EQ(a.Get(x)["value"], 2);
  // A path outside the rules refuses the whole transaction.
  Client& b = EmailPlayer();
  EXPECT_EQ(a.Code("db.transaction", {{"ops", {{{"path", x}, {"expect", 2}, {"value", 5}},
                                                {{"path", "users/" + b.player + "/x"}, {"expect", nullptr}, {"value", 1}}}}}),
            403);
  EXPECT_EQ(a.Get(x)["value"], 2);
}

TEST_P(TransactionTest, ManyConnectionsIncrementingOneValueLoseNoUpdate) {
  Client& owner = EmailPlayer();
  const std::string counter = "users/" + owner.player + "/Counter";
  owner.Ok("db.set", {{"path", counter}, {"value", 0}});
  constexpr int kThreads = 6, kEach = 40;
  std::vector<Client*> clients;
  for (int i = 0; i < kThreads; ++i) {
    Client& c = NewClient();
    c.Ok("auth.resume", {{"token", owner.token}});
    clients.push_back(&c);
  }
  std::atomic<int> conflicts{0};
  std::vector<std::thread> threads;
  for (Client* c : clients)
    threads.emplace_back([c, &counter, &conflicts] {
      json seen = c->Get(counter)["value"];
      for (int done = 0; done < kEach;) {
        json r = c->Ok("db.transaction", {{"ops", {{{"path", counter}, {"expect", seen}, {"value", seen.get<int>() + 1}}}}});
        if (r["committed"] == true) {
          ++done;
          seen = r["values"][0];
        } else {
          ++conflicts;
          seen = r["values"][0];
        }
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(owner.Get(counter)["value"], kThreads * kEach);
  RecordProperty("conflicts", conflicts.load());
}

TEST_P(TransactionTest, WalletOperationsOnOneHotBalanceFromManyThreads) {
  Client& a = EmailPlayer();
  core().wallet().Register("test.tick", [](WalletTxn& t, const Session&, const json& args) {
    std::int64_t delta = args["delta"].get<std::int64_t>();
    return json{{"balance", t.Change(args["player"].get<std::string>(), delta, CoinForm::Number, "tick")}};
  });
  constexpr int kThreads = 8, kEach = 50;
  std::vector<std::thread> threads;
  std::atomic<int> refused{0};
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      for (int k = 0; k < kEach; ++k) {
        // Odd threads spend 3, even threads earn 2: spending below 0 is refused whole.
        std::int64_t delta = (i % 2) ? -3 : 2;
        try {
          core().wallet().Run("test.tick", Session{}, {{"player", a.player}, {"delta", delta}});
        } catch (const OpError& e) {
          EXPECT_EQ(e.code, 422);
          ++refused;
        }
      }
    });
  for (auto& t : threads) t.join();
  auto rows = core().wallet().Ledger(a.player);
  auto [sum, balance] = LedgerAndBalance(a.player);
  EXPECT_EQ(json(sum), balance);
  EXPECT_EQ(static_cast<int>(rows.size()), 1 + kThreads * kEach - refused.load());
  // Every row's balance follows from the previous one.
  std::int64_t running = 0;
  for (const auto& r : rows) {
    running += r.delta;
    EXPECT_EQ(r.balance_after, running);
    EXPECT_GE(r.balance_after, 0);
  }
}

KHELA_ON_EACH_STORE(ListenerTest);
KHELA_ON_EACH_STORE(TransactionTest);

}  // namespace
}  // namespace khela::testing
