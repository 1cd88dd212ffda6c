// Two nodes on one store, joined by a change bus whose links the test breaks: a
// node's listeners (value and child) hear what the other node commits, after a lost
// link every watched node is read once and only what changed is sent, and a session
// ended on one node ends on the other.
#include "core_fixture.h"

#include "server/bus/change_bus.h"

namespace khela::testing {
namespace {

// Nodes joined as the bus between machines joins them: what one publishes reaches
// every other whose link is up; published while a member's link is down, a change
// never reaches it (as NATS drops it), and Relink tells that member it may have
// missed some.
class TestBusNet {
 public:
  class Member : public ChangeBus {
   public:
    explicit Member(TestBusNet& net) : net_(net) {}
    ~Member() override { Stop(); }
    void Start(OnRemote on_remote, OnMissed on_missed, OnEnded on_ended) override {
      std::lock_guard lock(net_.mu_);
      on_remote_ = std::move(on_remote);
      on_missed_ = std::move(on_missed);
      on_ended_ = std::move(on_ended);
      net_.members_.push_back(this);
    }
    void Publish(const std::vector<DbPath>& paths) override {
      std::lock_guard lock(net_.mu_);
      if (!linked_) return;
      for (Member* m : net_.members_)
        if (m != this && m->linked_) m->on_remote_(paths);
    }
    void PublishEnded(const SessionEnd& end) override {
      std::lock_guard lock(net_.mu_);
      for (Member* m : net_.members_)
        if (m != this && m->linked_) m->on_ended_(end);
    }
    void Stop() override {
      std::lock_guard lock(net_.mu_);
      std::erase(net_.members_, this);
    }

   private:
    friend class TestBusNet;
    TestBusNet& net_;
    OnRemote on_remote_;
    OnMissed on_missed_;
    OnEnded on_ended_;
    bool linked_ = true;
  };

  std::unique_ptr<ChangeBus> Join(Member** member) {
    auto m = std::make_unique<Member>(*this);
    *member = m.get();
    return m;
  }
  void Break(Member* m) {
    std::lock_guard lock(mu_);
    m->linked_ = false;
  }
  void Relink(Member* m) {
    std::lock_guard lock(mu_);
    m->linked_ = true;
    m->on_missed_();
  }

 private:
  std::mutex mu_;
  std::vector<Member*> members_;
};

class NodesTest : public ::testing::TestWithParam<StoreFactory> {
 protected:
  NodesTest() {
    // Both nodes on the store kept under the first folder; each its own data folder.
    a_ = Node(dir_a_, &bus_a_);
    b_ = Node(dir_b_, &bus_b_);
  }
  ~NodesTest() override {
    clients_.clear();
    b_.reset();
    a_.reset();
  }

  std::unique_ptr<ServerCore> Node(const ScratchDir& data, TestBusNet::Member** member) {
    ServerConfig c;
    c.data_dir = data.path();
    c.now_ms = [this] { return now_.load(); };
    c.random_seed = 0;
    c.minimum_password_cost = true;
    c.public_url = "http://127.0.0.1:7350";
    return AssembleCore(c, GetParam().open(dir_a_.path(), c.now_ms), net_.Join(member));
  }

  Client& On(ServerCore& node) {
    clients_.push_back(std::make_unique<Client>(node));
    return *clients_.back();
  }

  // Every change `node` committed so far has been told to the bus.
  static void Settle(ServerCore& node) { node.database().Flush(); }

  ScratchDir dir_a_, dir_b_;
  std::atomic<std::int64_t> now_{1767225600000};
  TestBusNet net_;
  TestBusNet::Member* bus_a_ = nullptr;
  TestBusNet::Member* bus_b_ = nullptr;
  std::unique_ptr<ServerCore> a_, b_;
  std::vector<std::unique_ptr<Client>> clients_;
};

// What a listener heard: "value <json>" or "<type> <key> <json>".
std::vector<std::string> Heard(const std::vector<json>& events, const json& listener) {
  std::vector<std::string> out;
  for (const auto& e : events) {
    if (e.value("listener", json()) != listener) continue;
    if (e["event"] == "db.value") out.push_back("value " + e["value"].dump());
    else out.push_back(e["type"].get<std::string>() + " " + e["key"].get<std::string>() + " " + e["value"].dump());
  }
  return out;
}

// A player signed up on node A and the same player resumed on node B.
struct Player {
  Client* on_a;
  Client* on_b;
  std::string node;  // users/<id>
};

Player SignUp(Client& on_a, Client& on_b) {
  json acc = on_a.Ok("auth.signUp", {{"email", "nodes@example.com"}, {"password", "secret-pass"}});
  on_b.Ok("auth.resume", {{"token", acc["token"]}});
  return {&on_a, &on_b, "users/" + acc["playerId"].get<std::string>()};
}

TEST_P(NodesTest, ListenersOnEachNodeHearTheOtherNodesCommits) {
  Player p = SignUp(On(*a_), On(*b_));
  p.on_a->Ok("db.set", {{"path", p.node + "/Items"}, {"value", {{"x", 1}}}});
  Settle(*a_);
  json value_a = p.on_a->Ok("db.listen", {{"path", p.node + "/Status"}})["listener"];
  json child_a = p.on_a->Ok("db.listen", {{"path", p.node + "/Items"}, {"events", "child"}})["listener"];
  json value_b = p.on_b->Ok("db.listen", {{"path", p.node + "/Status"}})["listener"];
  p.on_a->TakeEvents();
  p.on_b->TakeEvents();

  p.on_b->Ok("db.set", {{"path", p.node + "/Status"}, {"value", "from B"}});
  p.on_b->Ok("db.update", {{"path", p.node + "/Items"}, {"values", {{"x", 2}, {"y", 3}}}});
  Settle(*b_);
  p.on_a->Get(p.node + "/Status");  // frames queued before this answer have arrived
  auto on_a = p.on_a->TakeEvents();
  EXPECT_EQ(Heard(on_a, value_a), std::vector<std::string>{"value \"from B\""});
  EXPECT_EQ(Heard(on_a, child_a), (std::vector<std::string>{"changed x 2", "added y 3"}));
  // The writer's own node heard its write once.
  EXPECT_EQ(Heard(p.on_b->TakeEvents(), value_b), std::vector<std::string>{"value \"from B\""});

  p.on_a->Ok("db.set", {{"path", p.node + "/Status"}, {"value", "from A"}});
  Settle(*a_);
  p.on_b->Get(p.node + "/Status");
  EXPECT_EQ(Heard(p.on_b->TakeEvents(), value_b), std::vector<std::string>{"value \"from A\""});
}

TEST_P(NodesTest, AfterALostLinkEveryWatchedNodeIsReadOnceAndOnlyChangesAreSent) {
  Player p = SignUp(On(*a_), On(*b_));
  p.on_b->Ok("db.set", {{"path", p.node + "/Items"}, {"value", {{"x", 1}, {"z", 9}}}});
  p.on_b->Ok("db.set", {{"path", p.node + "/Quiet"}, {"value", "same"}});
  Settle(*b_);
  json status = p.on_a->Ok("db.listen", {{"path", p.node + "/Status"}})["listener"];
  json items = p.on_a->Ok("db.listen", {{"path", p.node + "/Items"}, {"events", "child"}})["listener"];
  json quiet = p.on_a->Ok("db.listen", {{"path", p.node + "/Quiet"}})["listener"];
  p.on_a->TakeEvents();

  net_.Break(bus_a_);
  p.on_b->Ok("db.set", {{"path", p.node + "/Status"}, {"value", "away 1"}});
  p.on_b->Ok("db.set", {{"path", p.node + "/Status"}, {"value", "away 2"}});
  p.on_b->Ok("db.update", {{"path", p.node + "/Items"}, {"values", {{"x", 2}, {"y", 3}, {"z", nullptr}}}});
  Settle(*b_);
  p.on_a->Get(p.node + "/Status");
  EXPECT_TRUE(p.on_a->TakeEvents().empty()) << "the link was down: nothing reached node A";

  net_.Relink(bus_a_);
  p.on_a->Get(p.node + "/Status");
  auto heard = p.on_a->TakeEvents();
  EXPECT_EQ(Heard(heard, status), std::vector<std::string>{"value \"away 2\""});
  EXPECT_EQ(Heard(heard, items), (std::vector<std::string>{"changed x 2", "added y 3", "removed z null"}));
  EXPECT_TRUE(Heard(heard, quiet).empty()) << "a node that did not change sends nothing";

  // Linked again, the next commit reaches A as before.
  p.on_b->Ok("db.set", {{"path", p.node + "/Quiet"}, {"value", "changed"}});
  Settle(*b_);
  p.on_a->Get(p.node + "/Status");
  EXPECT_EQ(Heard(p.on_a->TakeEvents(), quiet), std::vector<std::string>{"value \"changed\""});
}

TEST_P(NodesTest, SigningOutOnOneNodeEndsTheTokenOnTheOther) {
  Player p = SignUp(On(*a_), On(*b_));
  // A second sign-in of the same player on B: another token, which stays.
  Client& other = On(*b_);
  other.Ok("auth.signIn", {{"email", "nodes@example.com"}, {"password", "secret-pass"}});
  p.on_b->Ok("db.listen", {{"path", p.node + "/Status"}});
  p.on_b->TakeEvents();

  p.on_a->Ok("auth.signOut");
  Settle(*a_);
  std::vector<std::string> events;
  for (const auto& e : p.on_b->TakeEvents()) events.push_back(e["event"]);
  EXPECT_EQ(events, std::vector<std::string>{"auth.signedOut"});
  EXPECT_EQ(p.on_b->Code("db.get", {{"path", p.node + "/Status"}}), 401);
  // Its listener ended with the session: B's next write reaches no one there.
  other.Ok("db.set", {{"path", p.node + "/Status"}, {"value", "after"}});
  Settle(*b_);
  EXPECT_TRUE(p.on_b->TakeEvents().empty());
  EXPECT_EQ(other.Get(p.node + "/Status")["value"], "after");
}

KHELA_ON_EACH_STORE(NodesTest);

}  // namespace
}  // namespace khela::testing
