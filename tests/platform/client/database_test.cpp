// The database through the real client on the in-process server: every operation,
// the snapshot queries, listeners and transactions.
#include <gtest/gtest.h>

#include "client_fixture.h"

namespace khela {
namespace {

using nlohmann::json;

// The JSON kind of a value, integers of either sign alike.
std::string Kind(const json& v) {
  // The JSON library's type_name() says "number" for integers and floats alike, so the two are
  // told apart here first. Signed and unsigned integers both count as integers, because 50 may be
  // held as one when built in code and as the other when parsed from text.
  if (v.is_number_integer()) return "integer";
  if (v.is_number_float()) return "float";
  return v.type_name();
}

class DatabaseTest : public ClientTest {
 protected:
  void SetUp() override {
    // SignUpPlayer() leaves `client` signed in and gives the player a record, including the
    // CoinData of "50" that a later test reads. It returns an empty id if the sign-up fails, and
    // an empty key would make `me` an invalid reference.
    id = SignUpPlayer(client, "rana@example.com");
    ASSERT_FALSE(id.empty());
    me = client.RootReference().Child("users").Child(id);
  }

  // Reads from the server directly, past the client, so a test sees what was really stored and not
  // what the client believes. `rel` may be a path of several keys.
  json Stored(const std::string& rel) { return server.OperatorGet("users/" + id + "/" + rel); }

  ServiceConnection& client = NewClient();
  std::string id;
  DatabaseReference me;
};

TEST_F(DatabaseTest, ValuesKeepTheirJsonType) {
  struct Case {
    const char* key;
    json value;
  } cases[] = {
      {"Text", "50"}, {"Number", 50}, {"Negative", -7}, {"Decimal", 2.5}, {"Flag", true}, {"Empty", ""},
      {"Nested", {{"a", 1}, {"b", "1"}}},
  };
  for (auto& c : cases) ASSERT_TRUE(Ok(me.Child(c.key).SetValue(c.value))) << c.key;
  for (auto& c : cases) {
    auto t = me.Child(c.key).GetValue();
    ASSERT_TRUE(Ok(t)) << c.key;
    EXPECT_TRUE(t.Result().Exists()) << c.key;
    EXPECT_EQ(t.Result().Value(), c.value) << c.key;
    // Equality alone is not enough: the library treats 50 and 50.0 as equal, so a number that came
    // back as a float would pass the line above.
    EXPECT_EQ(Kind(t.Result().Value()), Kind(c.value)) << c.key;
    EXPECT_EQ(t.Result().Key(), c.key);
  }
  // The string "50" and the number 50 are different values.
  EXPECT_TRUE(Stored("Text").is_string());
  EXPECT_TRUE(Stored("Number").is_number_integer());
}

TEST_F(DatabaseTest, MissingNodeIsAbsentNotAFailure) {
  auto t = me.Child("Nothing/Here").GetValue();
  ASSERT_TRUE(Ok(t));
  EXPECT_FALSE(t.Result().Exists());
  EXPECT_TRUE(t.Result().Value().is_null());
  // The key comes from the path, its last part, so a snapshot has one even where nothing is
  // stored.
  EXPECT_EQ(t.Result().Key(), "Here");
  EXPECT_FALSE(t.Result().HasChildren());
  EXPECT_EQ(t.Result().GetRawJsonValue(), "null");
}

TEST_F(DatabaseTest, SnapshotQueries) {
  ASSERT_TRUE(Ok(me.Child("Match Scores").SetRawJsonValue(
      R"({"200":{"10:00 01 May, 2026":"Accepted"},"100":{"09:15 02 May, 2026":"Rejected"},"Zed":"x","alpha":"y"})")));
  auto t = me.Child("Match Scores").GetValue();
  ASSERT_TRUE(Ok(t));
  const DataSnapshot& s = t.Result();
  EXPECT_EQ(s.Key(), "Match Scores");
  EXPECT_TRUE(s.HasChildren());
  EXPECT_EQ(s.ChildrenCount(), 4u);
  std::vector<std::string> keys;
  for (const DataSnapshot& c : s.Children()) keys.push_back(c.Key());
  // The keys were written with "200" first. By bytes, digits come before capitals and capitals
  // before small letters, so "Zed" precedes "alpha".
  EXPECT_EQ(keys, (std::vector<std::string>{"100", "200", "Zed", "alpha"}));  // byte-wise key order
  EXPECT_TRUE(s.HasChild("100"));
  EXPECT_TRUE(s.HasChild("200/10:00 01 May, 2026"));
  EXPECT_FALSE(s.HasChild("300"));
  // "Zed" holds a plain string. A path that goes through such a leaf is simply absent and not an
  // error.
  EXPECT_FALSE(s.HasChild("Zed/deeper"));
  EXPECT_EQ(s.Child("100/09:15 02 May, 2026").Value(), "Rejected");
  EXPECT_EQ(s.Child("100/09:15 02 May, 2026").Key(), "09:15 02 May, 2026");
  EXPECT_FALSE(s.Child("Zed").HasChildren());
  EXPECT_EQ(s.Child("Zed").ChildrenCount(), 0u);
  // The raw JSON is the whole subtree and reads back as the same value.
  EXPECT_EQ(json::parse(s.GetRawJsonValue()), s.Value());
  // The extra parentheses are needed because the preprocessor would split the macro's arguments at
  // the comma inside the braces.
  EXPECT_EQ(json::parse(s.Child("200").GetRawJsonValue()), (json{{"10:00 01 May, 2026", "Accepted"}}));
}

TEST_F(DatabaseTest, SetRawJsonReplacesTheNode) {
  ASSERT_TRUE(Ok(me.Child("Box").SetRawJsonValue(R"({"a":1,"b":2})")));
  // Neither "a" nor "b" may survive the second write. UpdateChildren() is the call that leaves the
  // other children in place.
  ASSERT_TRUE(Ok(me.Child("Box").SetRawJsonValue(R"({"c":"3"})")));
  EXPECT_EQ(Stored("Box"), (json{{"c", "3"}}));
}

TEST_F(DatabaseTest, InvalidRawJsonWritesNothing) {
  ASSERT_TRUE(Ok(me.Child("Box").SetValue(json{{"keep", 1}})));
  // The text breaks off after the colon and cannot be parsed. The value already stored must stay
  // as it was.
  EXPECT_EQ(FailCode(me.Child("Box").SetRawJsonValue("{\"a\": ")), ServiceError::InvalidJson);
  EXPECT_EQ(Stored("Box"), (json{{"keep", 1}}));
}

TEST_F(DatabaseTest, UpdateChildrenLeavesOtherChildren) {
  ASSERT_TRUE(Ok(me.Child("Box").SetValue(json{{"a", 1}, {"b", 2}, {"c", 3}})));
  // One call with three effects: "a" changes from a number to a string, the null deletes "c", and
  // the key with a slash is taken as a path, creating "Spin Result" with the child "100". "b" is
  // not named and stays 2.
  ASSERT_TRUE(Ok(me.Child("Box").UpdateChildren(json{{"a", "one"}, {"c", nullptr}, {"Spin Result/100", "Accepted"}})));
  EXPECT_EQ(Stored("Box"), (json{{"a", "one"}, {"b", 2}, {"Spin Result", {{"100", "Accepted"}}}}));
}

TEST_F(DatabaseTest, RemoveDeletesTheSubtree) {
  // Writing the deep path creates "Box" and "x" on the way, so removing "Box" has a whole subtree
  // to delete.
  ASSERT_TRUE(Ok(me.Child("Box/x/y").SetValue(1)));
  ASSERT_TRUE(Ok(me.Child("Box").RemoveValue()));
  auto t = me.Child("Box/x/y").GetValue();
  ASSERT_TRUE(Ok(t));
  EXPECT_FALSE(t.Result().Exists());
  EXPECT_TRUE(Stored("Box").is_null());
  // The rest of the player's node stays.
  EXPECT_EQ(Stored("CoinData"), "50");
}

TEST_F(DatabaseTest, EmptyKeyGivesAReferenceThatWritesNothing) {
  // A reference built from an empty id must not land on the parent node.
  DatabaseReference bad = client.RootReference().Child("users").Child("");
  EXPECT_FALSE(bad.valid());
  // If the empty key gave back its parent, this write would replace the node of all users with one
  // name.
  EXPECT_EQ(FailCode(bad.SetRawJsonValue(R"({"Name":"x"})")), ServiceError::InvalidArgument);
  // An empty part in the middle of a path counts as an empty key too. Nothing may be created at
  // "a", the part before it.
  EXPECT_EQ(FailCode(me.Child("a//b").SetValue(1)), ServiceError::InvalidArgument);
  EXPECT_TRUE(Stored("a").is_null());
}

TEST_F(DatabaseTest, ServerErrorsLeaveTheConnectionUsable) {
  // Over-long key and value: refused with a code, nothing written, next op works.
  EXPECT_EQ(FailCode(me.Child(std::string(300, 'k')).SetValue(1)), wire::Code::TooLarge);
  // A hex escape takes in every hex digit that follows. It ends here because "k" is not one; a
  // letter from a to f in that place would become part of the escape.
  EXPECT_EQ(FailCode(me.Child(std::string("bad\x01key")).SetValue(1)), wire::Code::BadRequest);
  // Ten bytes over the limit on values, under a short key, so only the value can be the cause.
  EXPECT_EQ(FailCode(me.Child("Big").SetValue(std::string(wire::Limits::kValueBytes + 10, 'x'))), wire::Code::TooLarge);
  EXPECT_TRUE(Stored("Big").is_null());
  // An operation the server does not know gets an error as its answer, and the link stays up for
  // the writes that follow.
  EXPECT_EQ(FailCode(client.Call("db.nonsense", json::object())), wire::Code::UnknownOp);
  // Bytes that are not UTF-8 cannot become JSON text: refused before sending.
  EXPECT_EQ(FailCode(me.Child("Name").SetValue(std::string("Ra\xffna"))), ServiceError::InvalidArgument);
  EXPECT_TRUE(Ok(me.Child("After").SetValue("fine")));
  EXPECT_EQ(Stored("After"), "fine");
}

TEST_F(DatabaseTest, ListenerGetsCurrentValueThenEveryChange) {
  // The same account on a second link, used below to show that changes from elsewhere reach the
  // listener too.
  ServiceConnection& other = NewClient();
  ASSERT_TRUE(Ok(other.SignInWithEmail("rana@example.com", "secret123")));
  ASSERT_TRUE(Ok(me.Child("Box").SetValue(json{{"n", 1}})));

  std::vector<json> seen;
  ValueListenerId lid = me.Child("Box").AddValueListener([&](const DataSnapshot& s) { seen.push_back(s.Value()); });
  EXPECT_TRUE(seen.empty()) << "listeners are called on a later frame, never inside the call";
  Frames(2);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], (json{{"n", 1}}));

  ASSERT_TRUE(Ok(me.Child("Box/n").SetValue(2)));            // the node's child
  ASSERT_TRUE(Ok(me.Child("Box/deep/er").SetValue("x")));    // below the node
  ASSERT_TRUE(Ok(other.RootReference().Child("users").Child(id).Child("Box/n").SetValue(3)));  // another client
  ASSERT_TRUE(Ok(me.Child("Elsewhere").SetValue(1)));        // not below: no call
  Frames(2);
  // The first call plus three changes. The write to "Elsewhere" adds none.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[1], (json{{"n", 2}}));
  // Each call carries the node's whole value, not just the part that changed, so "n" is there
  // although only "deep/er" was written.
  EXPECT_EQ(seen[2], (json{{"n", 2}, {"deep", {{"er", "x"}}}}));
  EXPECT_EQ(seen[3], (json{{"n", 3}, {"deep", {{"er", "x"}}}}));

  // This is a new reference to the same path, so it is the id that picks out the listener and not
  // the reference object it was added through.
  me.Child("Box").RemoveValueListener(lid);
  ASSERT_TRUE(Ok(me.Child("Box/n").SetValue(4)));
  Frames(2);
  EXPECT_EQ(seen.size(), 4u);
}

TEST_F(DatabaseTest, ListenerOnMissingNodeSeesAbsentThenCreation) {
  std::vector<DataSnapshot> seen;
  me.Child("CoinDataX").AddValueListener([&](const DataSnapshot& s) { seen.push_back(s); });
  Frames(2);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_FALSE(seen[0].Exists());
  ASSERT_TRUE(Ok(me.Child("CoinDataX").SetValue("65")));
  ASSERT_TRUE(Ok(me.Child("CoinDataX").RemoveValue()));
  Frames(2);
  // Absent, then "65", then absent again: removal is reported as a snapshot that does not exist,
  // not as an error.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[1].Value(), "65");
  EXPECT_FALSE(seen[2].Exists());
}

TEST_F(DatabaseTest, ListenerRemovedBeforeTheServerAnsweredNeverFires) {
  int calls = 0;
  DatabaseReference box = me.Child("Box");
  ValueListenerId lid = box.AddValueListener([&](const DataSnapshot&) { ++calls; });
  box.RemoveValueListener(lid);  // same frame: the listen request is still unanswered
  // The write makes an event that the listener would have heard, so a count of zero means
  // something.
  ASSERT_TRUE(Ok(box.SetValue(1)));
  Frames(3);
  EXPECT_EQ(calls, 0);
}

TEST_F(DatabaseTest, RefusedListenerReportsItsError) {
  std::vector<Error> errors;
  int calls = 0;
  client.RootReference().Child("Admin/Code").AddValueListener([&](const DataSnapshot&) { ++calls; },
                                                                [&](const Error& e) { errors.push_back(e); });
  Frames(2);
  // A refused listener gets its error and no snapshot, not even an absent one, so an app can tell
  // "not allowed" from "nothing there".
  EXPECT_EQ(calls, 0);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].code, wire::Code::Forbidden);
}

// What a child listener told the app, one line per call: "added a=1".
struct ChildLog {
  std::vector<std::string> lines;
  // The returned function keeps a pointer to this log, so the log has to stay in place for as long
  // as the listener can be called.
  ChildListener Listener() {
    return [this](ChildEvent e, const DataSnapshot& s) {
      const char* what = e == ChildEvent::Added ? "added " : e == ChildEvent::Changed ? "changed " : "removed ";
      // A snapshot that does not exist adds no value, so a removal reads "removed b". Values are
      // written as JSON, which puts strings in quotes.
      lines.push_back(what + s.Key() + (s.Exists() ? "=" + s.Value().dump() : ""));
    };
  }
  // Hands over the lines and leaves the log empty, so each check sees only what came since the
  // last one.
  std::vector<std::string> Take() { return std::exchange(lines, {}); }
};

TEST_F(DatabaseTest, ChildListenerHearsEachChildAddedChangedAndRemovedOnce) {
  ASSERT_TRUE(Ok(me.Child("List").SetValue(json{{"b", 2}, {"a", 1}})));
  ChildLog log;
  DatabaseReference list = me.Child("List");
  ValueListenerId lid = list.AddChildListener(log.Listener());
  EXPECT_TRUE(log.lines.empty()) << "listeners are called on a later frame, never inside the call";
  Frames(2);
  // "b" was written first, but the children already there are announced in key order.
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"added a=1", "added b=2"}));

  ASSERT_TRUE(Ok(list.Child("c").SetValue(3)));                       // a new child
  ASSERT_TRUE(Ok(list.Child("a/deep").SetValue("x")));                // below a child: its whole new value
  ASSERT_TRUE(Ok(list.Child("b").RemoveValue()));
  ASSERT_TRUE(Ok(list.Child("c").SetValue(3)));                       // unchanged: nothing
  // "Listless" begins with "List". Matching paths by text alone, without regard to where a key
  // ends, would report this write.
  ASSERT_TRUE(Ok(me.Child("Listless").SetValue(1)));                  // a sibling sharing the prefix
  Frames(2);
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"added c=3", "changed a={\"deep\":\"x\"}", "removed b"}));

  // A node replaced by a leaf has no children left.
  ASSERT_TRUE(Ok(list.SetValue("flat")));
  Frames(2);
  // Only "a" and "c" are left to report, since the removal of "b" was told before.
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"removed a", "removed c"}));

  list.RemoveValueListener(lid);
  ASSERT_TRUE(Ok(list.Child("d").SetValue(4)));
  Frames(2);
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(DatabaseTest, ChildListenerCatchesUpAfterALostLinkWithOnlyTheDifferences) {
  client.BindReachability(engine);
  // Taken before the second client is made, after which lastLink() would return that client's
  // link.
  InProcessTransport* link = server.lastLink();  // this client's
  DatabaseReference list = me.Child("List");
  ASSERT_TRUE(Ok(list.SetValue(json{{"a", 1}, {"b", 2}, {"c", 3}})));
  ChildLog log;
  // A lost link that comes back must not reach the listener as an error, so any call here fails
  // the test.
  list.AddChildListener(log.Listener(), [](const Error& e) { ADD_FAILURE() << "listener error " << e.message; });
  Frames(2);
  ASSERT_EQ(log.Take().size(), 3u);

  ServiceConnection& other = NewClient();
  ASSERT_TRUE(Ok(other.SignInWithEmail("rana@example.com", "secret123")));
  DatabaseReference there = other.RootReference().Child("users").Child(id).Child("List");
  // Drops the given link, lets the other client make its changes, then runs up to 120 frames, two
  // seconds, for the first attempt after half a second to succeed. The three frames at the end let
  // the listener receive the current value and compare it with what it last knew.
  auto away = [&](InProcessTransport* link, const std::function<void()>& changes) {
    link->Drop();
    changes();
    for (int frame = 0; frame < 120 && client.linkState() != LinkState::Open; ++frame) Frames(1);
    ASSERT_EQ(client.linkState(), LinkState::Open);
    Frames(3);
  };
  // While the link is down a changes, b goes, d comes and c stays as it was.
  away(link, [&] {
    ASSERT_TRUE(Ok(there.Child("a").SetValue(10)));
    ASSERT_TRUE(Ok(there.Child("b").RemoveValue()));
    ASSERT_TRUE(Ok(there.Child("d").SetValue(4)));
  });
  // The order is that of the comparison and not of the writes: children present now in key order,
  // then the ones that are gone. "c" is equal on both sides and gives no line.
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"changed a=10", "added d=4", "removed b"}));
  // After catching up, the listener must hear live changes on the new link again.
  ASSERT_TRUE(Ok(there.Child("e").SetValue(5)));
  Frames(2);
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"added e=5"}));

  // A list gone entirely while away: every child it had is removed.
  away(server.lastLink(), [&] { ASSERT_TRUE(Ok(there.RemoveValue())); });  // its new link
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"removed a", "removed c", "removed d", "removed e"}));
}

TEST_F(DatabaseTest, TransactionsUnderContentionLoseNoUpdate) {
  // Eight devices of the same player, each adding 1 ten times to one counter, their
  // requests interleaved frame by frame so most compare-and-sets lose a race.
  constexpr int kClients = 8, kRounds = 10;
  std::vector<ServiceConnection*> devices;
  for (int i = 0; i < kClients; ++i) {
    ServiceConnection& c = NewClient();
    ASSERT_TRUE(Ok(c.SignInWithEmail("rana@example.com", "secret123")));
    devices.push_back(&c);
  }
  // Counts every run of the function, repeats included. No lock is needed, because completions and
  // callbacks run on the one main thread that draws the frames.
  int attempts = 0;
  auto increment = [&attempts](const json& cur) -> std::optional<json> {
    ++attempts;
    // A counter that does not exist yet arrives as null, so the first increment yields 1.
    return json(cur.is_number_integer() ? cur.get<int>() + 1 : 1);
  };
  for (int round = 0; round < kRounds; ++round) {
    // All eight transactions start before any is awaited, so they read the same value and compete.
    // Awaiting each one as it starts would run them in turn and no race would occur.
    std::vector<Task<TransactionResult>> tasks;
    for (auto* d : devices)
      tasks.push_back(d->RootReference().Child("users").Child(id).Child("Counter").RunTransaction(increment));
    for (auto& t : tasks) {
      ASSERT_TRUE(Ok(t));
      EXPECT_TRUE(t.Result().committed);
    }
  }
  // Eight clients times ten rounds is 80. A lost update would leave the counter lower.
  EXPECT_EQ(server.OperatorGet("users/" + id + "/Counter"), kClients * kRounds);
  EXPECT_GT(attempts, kClients * kRounds) << "the contention never made a compare-and-set fail";
}

TEST_F(DatabaseTest, TransactionGivesUpAfterItsAttempts) {
  ServiceConnectionOptions once;
  // With a single attempt there is no second read after a lost race, so one conflict is enough to
  // fail the transaction.
  once.transactionAttempts = 1;
  ServiceConnection& x = NewClient(once);
  ServiceConnection& y = NewClient();
  ASSERT_TRUE(Ok(x.SignInWithEmail("rana@example.com", "secret123")));
  ASSERT_TRUE(Ok(y.SignInWithEmail("rana@example.com", "secret123")));
  auto add = [](const json& cur) -> std::optional<json> { return json(cur.is_number_integer() ? cur.get<int>() + 1 : 1); };
  // Both read in the same frame; y's compare-and-set lands first, x's one attempt loses.
  auto ty = y.RootReference().Child("users").Child(id).Child("Counter").RunTransaction(add);
  auto tx = x.RootReference().Child("users").Child(id).Child("Counter").RunTransaction(add);
  EXPECT_EQ(FailCode(tx), ServiceError::TransactionRetries);
  ASSERT_TRUE(Ok(ty));
  // Both found no counter and worked out 1. Only the write of `y` counts, so the result is 1 and
  // not 2.
  EXPECT_EQ(Stored("Counter"), 1);
}

TEST_F(DatabaseTest, TransactionResultAndAbort) {
  // The function below reads the value as an int without checking, which throws for null, so the
  // counter has to exist first.
  ASSERT_TRUE(Ok(me.Child("Counter").SetValue(41)));
  auto t = me.Child("Counter").RunTransaction([](const json& cur) -> std::optional<json> { return cur.get<int>() + 1; });
  ASSERT_TRUE(Ok(t));
  EXPECT_TRUE(t.Result().committed);
  EXPECT_EQ(t.Result().snapshot.Value(), 42);

  // Returning no value aborts. That is not a failure: the task succeeds with `committed` false,
  // and its snapshot holds the value left in place, 42.
  auto aborted = me.Child("Counter").RunTransaction([](const json&) -> std::optional<json> { return std::nullopt; });
  ASSERT_TRUE(Ok(aborted));
  EXPECT_FALSE(aborted.Result().committed);
  EXPECT_EQ(aborted.Result().snapshot.Value(), 42);
  EXPECT_EQ(Stored("Counter"), 42);
}

TEST_F(DatabaseTest, PersistenceSwitchIsOnlyAFlag) {
  EXPECT_TRUE(client.persistenceEnabled());
  client.SetPersistenceEnabled(false);
  EXPECT_FALSE(client.persistenceEnabled());
  // Writes must work the same with the switch off.
  EXPECT_TRUE(Ok(me.Child("Still").SetValue("works")));
}

}  // namespace
}  // namespace khela
