// Group commit: concurrent writes share one commit; a commit held by the disk
// stalls neither reads nor room calls; a failed commit fails exactly the writes
// it held and none of them appears afterwards.
#include <condition_variable>
#include <thread>

#include "core_fixture.h"
#include "platform/services/wire/rooms.h"
#include "server/rooms/room_service.h"
#include "support/commit_gate.h"

namespace khela::testing {
namespace {

class GroupCommitTest : public CoreTest, public ::testing::WithParamInterface<StoreFactory> {
 protected:
  ~GroupCommitTest() override {
    gate_.Open();  // nothing may stay held while the core closes
    core().database().SetCommitHook(nullptr);
  }

  // A second connection of `owner`'s player.
  Client& SameAs(const Client& owner) {
    Client& c = NewClient();
    c.Ok("auth.resume", {{"token", owner.token}});
    return c;
  }

  CommitGate gate_;
};

TEST_P(GroupCommitTest, AFailedCommitFailsExactlyTheWritesItHeld) {
  Client& a = EmailPlayer();
  const std::string base = "users/" + a.player + "/Notes/";
  std::vector<Client*> writers;
  for (int i = 0; i < 5; ++i) writers.push_back(&SameAs(a));
  gate_.Install(core().database());
  gate_.Shut();
  gate_.FailCommit(2);

  // The first write's commit is held; the writes sent meanwhile wait for the next
  // commit, which the disk refuses; a write that misses it goes into a third.
  std::vector<json> answers(writers.size());
  std::vector<std::thread> threads;
  auto write = [&](std::size_t i) {
    answers[i] = writers[i]->Send("db.set", {{"path", base + std::to_string(i)}, {"value", static_cast<int>(i)}});
  };
  threads.emplace_back(write, 0);
  gate_.WaitEntered(1);
  for (std::size_t i = 1; i < writers.size(); ++i) threads.emplace_back(write, i);
  gate_.Open();
  for (auto& t : threads) t.join();

  std::vector<int> sizes = gate_.sizes();
  ASSERT_GE(sizes.size(), 2u);
  EXPECT_EQ(sizes[0], 1);
  EXPECT_EQ(answers[0]["ok"], true) << "the first commit passed";
  int refused = 0;
  for (std::size_t i = 1; i < answers.size(); ++i) {
    if (answers[i]["ok"] == true) continue;
    ++refused;
    EXPECT_EQ(answers[i]["code"], 500) << answers[i].dump();
  }
  EXPECT_GE(sizes[1], 1);
  EXPECT_EQ(refused, sizes[1]) << "the refused commit held exactly the refused writes";

  // Read back after a restart: what was acknowledged is there, nothing refused is.
  Reopen();
  for (std::size_t i = 0; i < answers.size(); ++i) {
    auto v = core().database().Get(DbPath::Parse(base + std::to_string(i)));
    if (answers[i]["ok"] == true) {
      ASSERT_TRUE(v) << "acknowledged write " << i << " lost";
      EXPECT_EQ(*v, static_cast<int>(i));
    } else {
      EXPECT_FALSE(v) << "refused write " << i << " was stored";
    }
  }
}

TEST_P(GroupCommitTest, AHeldCommitStallsNeitherReadsNorRoomCalls) {
  auto rooms = rooms::RoomService::Install(core());
  for (bool commit_fails : {false, true}) {
    SCOPED_TRACE(commit_fails ? "failing commit" : "slow commit");
    Client& a = EmailPlayer();
    Client& b = EmailPlayer();
    Client& c = EmailPlayer();
    const std::string room = commit_fails ? "r-fail" : "r-slow";
    b.Ok("room.create", {{"name", room}});
    c.Ok("room.join", {{"name", room}});
    b.TakeEvents();
    c.TakeEvents();
    const std::string note = "users/" + a.player + "/Note";
    gate_.Install(core().database());
    gate_.Shut();
    gate_.FailCommit(commit_fails ? 1 : 0);

    json held;
    std::thread writer([&] { held = a.Send("db.set", {{"path", note}, {"value", "held"}}); });
    gate_.WaitEntered(1);
    // The commit is at the disk, holding the database's writer.
    auto args = [](int i) { return wire::EncodeArgs(wire::RpcArgs{static_cast<int32_t>(i)}); };
    for (int i = 0; i < 3; ++i) b.Ok("room.call", {{"view", 1}, {"method", "Move"}, {"args", args(i)}});
    auto calls = c.TakeEvents();
    EXPECT_EQ(calls.size(), 3u);
    for (std::size_t i = 0; i < calls.size(); ++i) {
      EXPECT_EQ(calls[i]["event"], "room.call");
      EXPECT_EQ(calls[i]["args"], args(static_cast<int>(i)));
    }
    EXPECT_EQ(b.Get("users/" + b.player + "/CoinData")["value"], "50");  // reads see committed data
    EXPECT_FALSE(a.Get(note)["exists"]) << "an unacknowledged write is not visible";
    gate_.Open();
    writer.join();
    EXPECT_EQ(held["ok"], !commit_fails) << held.dump();
    EXPECT_EQ(a.Get(note)["exists"], !commit_fails);
    core().database().SetCommitHook(nullptr);
    gate_.Reset();
  }
}

KHELA_ON_EACH_STORE(GroupCommitTest);

}  // namespace
}  // namespace khela::testing
