/*
 * Checks the lobby's rules by acting as several connections in turn and reading both the returned
 * result and the events pushed to each of them. The tests cover joining by name and at random,
 * actor numbers and the master, relayed calls, limits, scenes, flags and room lists. Connection
 * ids and actor numbers are separate: the first comes from the test, the second from the order of
 * joining a room. Refusals are checked for their code and often for their silence, meaning that no
 * other member is told.
 */
#include "tests/server/rooms/lobby_fixture.h"

namespace khela::rooms::testing {
namespace {

using wire::RoomError;

// Results carry their code as a plain int, so the enum is converted for comparison.
int Code(RoomError e) { return static_cast<int>(e); }

TEST_F(LobbyTest, FirstCreatesSecondJoinsAtRandomFullRoomRefusesAThird) {
  EXPECT_EQ(lobby->JoinRandom(P(1)).code, Code(RoomError::NoRandomRoom));  // nothing to join yet
  RoomOptions two;
  two.maxPlayers = 2;
  CreateOk(1, "player1", two);
  ASSERT_EQ(Events(1, "room.joined").size(), 1u);
  // The creator gets the same event as a joiner; `created` tells the two apart.
  EXPECT_TRUE(Events(1, "room.joined")[0]["created"].get<bool>());
  EXPECT_EQ(lobby->RoomCount(), 1u);

  OpResult b = lobby->JoinRandom(P(2));
  ASSERT_TRUE(b.ok());
  EXPECT_EQ(b.result["room"], "player1");
  auto joined = Events(2, "room.joined");
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_EQ(joined[0]["actor"], 2);
  EXPECT_EQ(joined[0]["playerCount"], 2);
  EXPECT_FALSE(joined[0]["created"].get<bool>());
  auto entered = Events(1, "room.playerEntered");
  ASSERT_EQ(entered.size(), 1u);
  EXPECT_EQ(entered[0]["actor"], 2);
  EXPECT_EQ(entered[0]["id"], "player2");
  EXPECT_TRUE(Events(2, "room.playerEntered").empty());  // the joiner hears of itself only by joined

  // A random join passes over the full room and reports that nothing is open, while a join by name
  // finds the room and says it is full.
  OpResult c = lobby->JoinRandom(P(3));
  EXPECT_EQ(c.code, Code(RoomError::NoRandomRoom));
  EXPECT_EQ(c.message, "No open room to join");
  EXPECT_EQ(lobby->Join(P(3), "player1").code, Code(RoomError::Full));
  EXPECT_TRUE(pushed[3].empty());
}

struct JoinFailureCase {
  const char* what;
  RoomOptions options;
  int fill;  // members besides the creator
  std::string name;
  RoomError code;
  const char* message;
};

// Names are compared with case, so the lower-case spelling of an existing code counts as missing.
// Only the full case needs extra members: a limit of 2 is reached by the creator and one more.
TEST_F(LobbyTest, JoiningAMissingFullOrClosedRoomFailsWithCodeAndMessage) {
  RoomOptions full;
  full.maxPlayers = 2;
  RoomOptions closed;
  closed.open = false;
  const JoinFailureCase cases[] = {
      {"missing", {}, 0, "nobody", RoomError::NotFound, "Room does not exist"},
      {"lower case of a code", {}, 0, "abcde12345", RoomError::NotFound, "Room does not exist"},
      {"full", full, 1, "ABCDE12345", RoomError::Full, "Room is full"},
      {"closed", closed, 0, "ABCDE12345", RoomError::Closed, "Room is closed"},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.what);
    // A new lobby for each case frees the room name and resets the counters, which lets
    // `joinFailures` be exactly 1 every time. The events are cleared separately because they
    // belong to the fixture.
    Remake(limits);
    pushed.clear();
    CreateOk(1, "ABCDE12345", tc.options);
    // Ids from 10 up stay clear of the creator, 1, and the joiner under test, 9.
    for (int i = 0; i < tc.fill; ++i) JoinOk(10 + i, "ABCDE12345");
    OpResult r = lobby->Join(P(9), tc.name);
    EXPECT_EQ(r.code, Code(tc.code));
    EXPECT_EQ(r.message, tc.message);
    EXPECT_TRUE(pushed[9].empty());
    EXPECT_EQ(lobby->Counters().joinFailures, 1u);
    // The failed joiner is in no room: it can still create one.
    EXPECT_TRUE(lobby->Create(P(9), "other", {}).ok());
  }
}

// Hiding a room takes it out of the random choice but does not close it.
TEST_F(LobbyTest, InvisibleRoomIsJoinedOnlyByName) {
  RoomOptions hidden;
  hidden.visible = false;
  CreateOk(1, "hidden", hidden);
  EXPECT_EQ(lobby->JoinRandom(P(2)).code, Code(RoomError::NoRandomRoom));
  EXPECT_TRUE(lobby->Join(P(2), "hidden").ok());
}

TEST_F(LobbyTest, CreatingATakenNameFailsAndLeavesTheRoomAlone) {
  CreateOk(1, "player1");
  OpResult r = lobby->Create(P(2), "player1", {});
  EXPECT_EQ(r.code, Code(RoomError::NameTaken));
  EXPECT_EQ(r.message, "A room with this name already exists");
  EXPECT_EQ(lobby->Rooms().size(), 1u);
  EXPECT_EQ(lobby->Rooms()[0].playerCount, 1);
  // Neither side hears of the failed attempt: the second player gets no event and the owner sees
  // nobody enter.
  EXPECT_TRUE(pushed[2].empty());
  EXPECT_TRUE(Events(1, "room.playerEntered").empty());
}

TEST_F(LobbyTest, RandomJoinTakesTheOldestJoinableRoom) {
  RoomOptions two;
  two.maxPlayers = 2;
  RoomOptions closed;
  closed.open = false;
  CreateOk(1, "a", two);
  JoinOk(2, "a");  // full
  CreateOk(3, "b", closed);
  CreateOk(4, "c");
  CreateOk(5, "d");
  // By age the rooms are a, b, c, d; a is full and b is closed, which leaves c ahead of d.
  EXPECT_EQ(lobby->JoinRandom(P(6)).result["room"], "c");
  // A room that reopens becomes joinable in its place of age.
  ASSERT_TRUE(lobby->SetOpen(P(3), true).ok());
  EXPECT_EQ(lobby->JoinRandom(P(7)).result["room"], "b");
  // A full room that loses a member takes joiners again.
  ASSERT_TRUE(lobby->Leave(P(2), false).ok());
  // Room b is still open and joinable here, so getting a shows that the choice follows the age of
  // the room and not how recently it became free.
  EXPECT_EQ(lobby->JoinRandom(P(8)).result["room"], "a");
}

TEST_F(LobbyTest, ActorNumbersFollowJoinOrderAndAreNeverReused) {
  CreateOk(1, "r");
  EXPECT_EQ(JoinOk(2, "r").result["actor"], 2);
  EXPECT_EQ(JoinOk(3, "r").result["actor"], 3);
  // The `true` marks the leaver as inactive, which the others see in the event. Actor 3 is still
  // gone for good: the next to join becomes 4.
  ASSERT_TRUE(lobby->Leave(P(3), true).ok());
  EXPECT_EQ(JoinOk(4, "r").result["actor"], 4);
  EXPECT_EQ(Events(1, "room.joined")[0]["actor"], 1);

  // The master is the lowest remaining actor.
  ASSERT_TRUE(lobby->Leave(P(1), false).ok());
  auto left = Events(2, "room.playerLeft");
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0]["actor"], 3);
  EXPECT_TRUE(left[0]["inactive"].get<bool>());
  // The master is still 1 because the leaver was actor 3; it passes to 2 once actor 1 leaves.
  // Actors 2 and 4 then remain, hence the count of 2.
  EXPECT_EQ(left[0]["master"], 1);
  EXPECT_EQ(left[1]["actor"], 1);
  EXPECT_EQ(left[1]["master"], 2);
  EXPECT_EQ(left[1]["playerCount"], 2);
  // The one who rejoins is a new actor.
  EXPECT_EQ(JoinOk(1, "r").result["actor"], 5);
}

TEST_F(LobbyTest, CallReachesEveryOtherMemberOnceInEachSendersOrder) {
  CreateOk(1, "r");
  JoinOk(2, "r");
  JoinOk(3, "r");
  CreateOk(4, "elsewhere");
  // The two senders are interleaved: sender 2 calls after steps 0, 2 and 4, which gives b0, b2 and
  // b4. Order is checked per sender, not between senders.
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(lobby->Call(P(1), 7, "Step", Args({int32_t(i)})).ok());
    if (i % 2 == 0) {
      ASSERT_TRUE(lobby->Call(P(2), 7, "Other", Args({std::string("b") + char('0' + i)})).ok());
    }
  }
  // Each receiver: sender 1's five calls in order, sender 2's three in order.
  auto check = [&](ConnectionId who, bool from1, bool from2) {
    SCOPED_TRACE(who);
    std::vector<int> steps;
    std::vector<std::string> others;
    for (const auto& e : Calls(who)) {
      auto args = wire::DecodeArgs(e["args"]);
      ASSERT_TRUE(args);
      if (e["method"] == "Step") {
        EXPECT_EQ(e["actor"], 1);
        EXPECT_EQ(e["view"], 7);
        steps.push_back(std::get<int32_t>((*args)[0]));
      } else {
        EXPECT_EQ(e["actor"], 2);
        others.push_back(std::get<std::string>((*args)[0]));
      }
    }
    EXPECT_EQ(steps, from1 ? std::vector<int>({0, 1, 2, 3, 4}) : std::vector<int>{});
    EXPECT_EQ(others, from2 ? std::vector<std::string>({"b0", "b2", "b4"}) : std::vector<std::string>{});
  };
  // A sender does not get its own calls back, so member 1 sees just those of 2 and the reverse,
  // member 3 sees both, and the player in the other room sees none.
  check(1, false, true);
  check(2, true, false);
  check(3, true, true);
  check(4, false, false);
  // A relayed call counts once and its deliveries once per receiver: 5 + 3 = 8 calls, each to two
  // others, make 16.
  EXPECT_EQ(lobby->Counters().callsRelayed, 8u);
  EXPECT_EQ(lobby->Counters().callDeliveries, 16u);
}

// Floats, ints, bools and strings must arrive as the type they were sent as. The floats used have
// exact binary values, so they can be compared for equality.
TEST_F(LobbyTest, ArgumentsKeepTheirTypes) {
  CreateOk(1, "r");
  JoinOk(2, "r");
  ASSERT_TRUE(lobby->Call(P(1), 3, "SendToken", Args({1.25f, -3.5f})).ok());
  ASSERT_TRUE(lobby->Call(P(1), 3, "Mixed", Args({int32_t(-7), true, std::string("Rana")})).ok());
  ASSERT_TRUE(lobby->Call(P(1), 3, "OtherWanna", nullptr).ok());
  auto calls = Calls(2);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(*wire::DecodeArgs(calls[0]["args"]), (wire::RpcArgs{1.25f, -3.5f}));
  EXPECT_EQ(*wire::DecodeArgs(calls[1]["args"]), (wire::RpcArgs{int32_t(-7), true, std::string("Rana")}));
  // Null arguments are accepted and reach the receiver as an empty list.
  EXPECT_TRUE(wire::DecodeArgs(calls[2]["args"])->empty());
}

TEST_F(LobbyTest, LeavingAndDroppingTellTheOthersAndTheLastLeaverRemovesTheRoom) {
  CreateOk(1, "r");
  JoinOk(2, "r");
  JoinOk(3, "r");
  // A cut connection leaves the room without a request of its own, and the others get the same
  // event as for a normal leave, with `inactive` false.
  lobby->Disconnected(3);  // a cut connection
  auto left = Events(1, "room.playerLeft");
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0]["actor"], 3);
  EXPECT_FALSE(left[0]["inactive"].get<bool>());
  EXPECT_EQ(Events(2, "room.playerLeft").size(), 1u);

  ASSERT_TRUE(lobby->Leave(P(2), true).ok());
  // The leaver gets its own confirmation, while the member who stays gets a second
  // `room.playerLeft`. Leaving again is refused, as the player is in no room by then.
  EXPECT_EQ(Events(2, "room.left").size(), 1u);
  EXPECT_EQ(Events(1, "room.playerLeft").size(), 2u);
  EXPECT_EQ(lobby->Leave(P(2), true).code, Code(RoomError::NotInRoom));
  EXPECT_EQ(lobby->RoomCount(), 1u);

  // The last member going by a cut connection removes the room just as a leave would, and the
  // player and room counters drop back to 0.
  lobby->Disconnected(1);
  EXPECT_EQ(lobby->RoomCount(), 0u);
  EXPECT_TRUE(lobby->Rooms().empty());
  EXPECT_EQ(lobby->Counters().players, 0u);
  EXPECT_EQ(lobby->Counters().rooms, 0u);
  // The name is free again, and a new room starts its actors at 1.
  EXPECT_EQ(CreateOk(5, "r").result["actor"], 1);
}

TEST_F(LobbyTest, CallsFromOutsideTheRoomAreRefusedAndReachNobody) {
  CreateOk(1, "r");
  JoinOk(2, "r");
  EXPECT_EQ(lobby->Call(P(9), 1, "Hack", nullptr).code, Code(RoomError::NotInRoom));
  // Membership ends with the connection, so a late call from a former member is refused like one
  // from a stranger. Both add to the same counter, hence 2.
  lobby->Disconnected(2);
  EXPECT_EQ(lobby->Call(P(2), 1, "Late", nullptr).code, Code(RoomError::NotInRoom));
  EXPECT_TRUE(Calls(1).empty());
  EXPECT_EQ(lobby->Counters().refusedNotMember, 2u);
  EXPECT_NE(lobby->MetricsText().find("khela_room_calls_refused_total{reason=\"not_member\"} 2"), std::string::npos);
}

TEST_F(LobbyTest, MalformedOrOversizedCallsAreRefusedAndCounted) {
  // The limit is lowered so that a string of 300 characters is already too large; the new lobby is
  // needed for it to take effect.
  limits.maxCallBytes = 256;
  Remake(limits);
  CreateOk(1, "r");
  JoinOk(2, "r");
  struct Case {
    const char* what;
    json view, method, args;
    RoomError code;
  };
  // An argument is an object with exactly one type key, and its value must fit that type:
  // 4294967296 does not fit 32 bits and 1.5 is no int. The method of 65 characters is far below
  // 256 bytes, so its refusal shows that names have a limit of their own.
  const Case cases[] = {
      {"view not a number", "x", "M", nullptr, RoomError::BadArguments},
      {"negative view", -1, "M", nullptr, RoomError::BadArguments},
      {"empty method", 1, "", nullptr, RoomError::BadArguments},
      {"method not a string", 1, 5, nullptr, RoomError::BadArguments},
      {"untyped argument", 1, "M", json::array({5}), RoomError::BadArguments},
      {"int out of 32 bits", 1, "M", json::array({{{"i", 4294967296LL}}}), RoomError::BadArguments},
      {"float given as int", 1, "M", json::array({{{"i", 1.5}}}), RoomError::BadArguments},
      {"unknown type", 1, "M", json::array({{{"d", 1}}}), RoomError::BadArguments},
      {"two keys", 1, "M", json::array({{{"i", 1}, {"b", true}}}), RoomError::BadArguments},
      {"args not an array", 1, "M", json::object(), RoomError::BadArguments},
      {"oversized string", 1, "M", Args({std::string(300, 'x')}), RoomError::TooLarge},
      {"oversized method", 1, std::string(65, 'm'), nullptr, RoomError::TooLarge},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.what);
    EXPECT_EQ(lobby->Call(P(1), tc.view, tc.method, tc.args).code, Code(tc.code));
  }
  EXPECT_TRUE(Calls(2).empty());
  // The first ten cases are bad arguments and the last two are too large. Nothing was passed on to
  // member 2.
  EXPECT_EQ(lobby->Counters().refusedBadArguments, 10u);
  EXPECT_EQ(lobby->Counters().refusedTooLarge, 2u);
  // A call just under the limit goes through.
  EXPECT_TRUE(lobby->Call(P(1), 1, "M", Args({std::string(200, 'x')})).ok());
  EXPECT_EQ(Calls(2).size(), 1u);
}

// Each sender has its own allowance: a burst of 20 calls, refilled at 10 per second. The clock
// stands still during the loop, so of 50 calls the first 20 pass and 30 are refused.
TEST_F(LobbyTest, AFloodIsCutOffWithoutDisturbingOtherSenders) {
  limits.callsPerSecond = 10;
  limits.callBurst = 20;
  Remake(limits);
  CreateOk(1, "r");
  JoinOk(2, "r");
  JoinOk(3, "r");
  int accepted = 0;
  for (int i = 0; i < 50; ++i) accepted += lobby->Call(P(1), 1, "Spam", Args({int32_t(i)})).ok() ? 1 : 0;
  EXPECT_EQ(accepted, 20);
  EXPECT_EQ(lobby->Counters().refusedRateLimited, 30u);
  EXPECT_EQ(lobby->Call(P(1), 1, "Spam", nullptr).code, Code(RoomError::RateLimited));
  // Another member still gets through, and the flooder recovers with time.
  EXPECT_TRUE(lobby->Call(P(2), 1, "Fine", nullptr).ok());
  // Half a second at 10 per second gives 5 calls back; the refused calls have not put the sender
  // into debt, so exactly 5 of the next 10 pass.
  now += 0.5;  // five tokens back
  accepted = 0;
  for (int i = 0; i < 10; ++i) accepted += lobby->Call(P(1), 1, "Again", nullptr).ok() ? 1 : 0;
  EXPECT_EQ(accepted, 5);
  // Member 3 got exactly what was accepted: 20 + 5 from actor 1, 1 from actor 2.
  EXPECT_EQ(Calls(3).size(), 26u);
}

TEST_F(LobbyTest, MasterLoadsASceneForTheRoomAndLateJoinersLearnIt) {
  CreateOk(1, "r");
  JoinOk(2, "r");
  // Loading a scene is reserved for the master, here actor 1.
  EXPECT_EQ(lobby->LoadScene(P(2), 2).code, Code(RoomError::NotMaster));
  ASSERT_TRUE(lobby->LoadScene(P(1), 2).ok());
  auto scene = Events(2, "room.scene");
  ASSERT_EQ(scene.size(), 1u);
  EXPECT_EQ(scene[0]["scene"], 2);
  // The master is not sent its own scene event. Whoever joins later finds the scene in
  // `room.joined`, since the event itself went out before they came.
  EXPECT_TRUE(Events(1, "room.scene").empty());
  JoinOk(3, "r");
  EXPECT_EQ(Events(3, "room.joined")[0]["scene"], 2);
  // A scene may be a number or a name, as the last call here shows, but an empty name is refused.
  EXPECT_EQ(lobby->LoadScene(P(1), json("")).code, Code(RoomError::BadArguments));
  EXPECT_EQ(lobby->LoadScene(P(9), 1).code, Code(RoomError::NotInRoom));
  // When the master leaves, the next lowest actor may load scenes.
  ASSERT_TRUE(lobby->Leave(P(1), false).ok());
  EXPECT_TRUE(lobby->LoadScene(P(2), json("MainMenu")).ok());
  EXPECT_EQ(Events(3, "room.scene").back()["scene"], "MainMenu");
}

TEST_F(LobbyTest, FlagsChangeForTheMembersAndForMatchmaking) {
  CreateOk(1, "r");
  JoinOk(2, "r");
  // Player 2 is not the master: the flags may be changed by an ordinary member too.
  ASSERT_TRUE(lobby->SetOpen(P(2), false).ok());
  ASSERT_TRUE(lobby->SetVisible(P(2), false).ok());
  auto flags = Events(1, "room.flags");
  ASSERT_EQ(flags.size(), 2u);
  // An event carries both flags as they now stand, so the second one, sent for the visibility,
  // also shows the room closed.
  EXPECT_FALSE(flags[1]["open"].get<bool>());
  EXPECT_FALSE(flags[1]["visible"].get<bool>());
  EXPECT_EQ(lobby->Join(P(3), "r").code, Code(RoomError::Closed));
  EXPECT_EQ(lobby->JoinRandom(P(3)).code, Code(RoomError::NoRandomRoom));
  EXPECT_EQ(lobby->SetOpen(P(3), true).code, Code(RoomError::NotInRoom));
}

TEST_F(LobbyTest, LobbyMembersHearOfRoomChangesAtMostOncePerInterval) {
  // Connecting without joining a room puts players 5 and 6 in the lobby, where the lists are sent.
  // The first change goes out at once because no list was sent shortly before.
  ASSERT_TRUE(lobby->Connect(P(5)).ok());
  ASSERT_TRUE(lobby->Connect(P(6)).ok());
  CreateOk(1, "r");
  auto lists = Events(5, "room.list");
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0]["count"], 1);
  EXPECT_EQ(lists[0]["rooms"][0]["name"], "r");
  // Changes within the interval are held back, then sent once, as they stand.
  CreateOk(2, "s");
  CreateOk(3, "t");
  // The clock has not moved since the last list, so the tick must send nothing. After a full
  // second one list covers both new rooms, giving a count of 3.
  lobby->Tick();
  EXPECT_EQ(Events(5, "room.list").size(), 1u);
  now += 1.0;
  lobby->Tick();
  lists = Events(5, "room.list");
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[1]["count"], 3);
  EXPECT_EQ(lists[1]["rooms"].size(), 3u);
  EXPECT_EQ(Events(6, "room.list").size(), 2u);
  lobby->Tick();
  EXPECT_EQ(Events(5, "room.list").size(), 2u);  // nothing new, nothing sent

  // In a room: no lists. Back in the lobby: the rooms as they are now, at once.
  JoinOk(5, "r");
  now += 1.0;
  CreateOk(4, "u");
  now += 1.0;
  lobby->Tick();
  EXPECT_EQ(Events(5, "room.list").size(), 2u);
  EXPECT_EQ(Events(6, "room.list").back()["count"], 4);
  // Room r survives because player 1 is still in it, so the list sent to the returning player
  // counts r, s, t and u.
  ASSERT_TRUE(lobby->Leave(P(5), false).ok());
  EXPECT_EQ(Events(5, "room.list").back()["count"], 4);
  // A held-back list also goes out with the next operation of anyone.
  lobby->Disconnected(4);
  now += 1.0;
  ASSERT_TRUE(lobby->Call(P(1), 1, "M", nullptr).ok());
  EXPECT_EQ(Events(6, "room.list").back()["count"], 3);
}

TEST_F(LobbyTest, ListNamesTheOldestVisibleRoomsAndCountsAll) {
  limits.maxListedRooms = 2;
  Remake(limits);
  RoomOptions hidden;
  hidden.visible = false;
  CreateOk(1, "a", hidden);
  CreateOk(2, "b");
  CreateOk(3, "c");
  CreateOk(4, "d");
  OpResult r = lobby->List(P(9));
  ASSERT_TRUE(r.ok());
  // The count covers all four rooms, including the hidden one and those beyond the limit of two
  // names, so it can be larger than the list.
  EXPECT_EQ(r.result["count"], 4);
  ASSERT_EQ(r.result["rooms"].size(), 2u);
  EXPECT_EQ(r.result["rooms"][0]["name"], "b");
  EXPECT_EQ(r.result["rooms"][1]["name"], "c");
  // Hiding b and showing a changes which rooms are named but not their ages: a returns to the
  // front and c follows.
  ASSERT_TRUE(lobby->SetVisible(P(2), false).ok());
  ASSERT_TRUE(lobby->SetVisible(P(1), true).ok());
  r = lobby->List(P(9));
  EXPECT_EQ(r.result["rooms"][0]["name"], "a");
  EXPECT_EQ(r.result["rooms"][1]["name"], "c");
}

TEST_F(LobbyTest, OperationsNeedASignedInPlayerAndOneRoomAtATime) {
  // A caller with an empty player id counts as not signed in, whatever its connection.
  Caller anon{7, ""};
  EXPECT_EQ(lobby->Create(anon, "r", {}).code, Code(RoomError::NotSignedIn));
  EXPECT_EQ(lobby->JoinRandom(anon).code, Code(RoomError::NotSignedIn));
  EXPECT_EQ(lobby->Connect(anon).code, Code(RoomError::NotSignedIn));
  CreateOk(1, "r");
  EXPECT_EQ(lobby->Create(P(1), "s", {}).code, Code(RoomError::AlreadyInRoom));
  EXPECT_EQ(lobby->Join(P(1), "r").code, Code(RoomError::AlreadyInRoom));
  RoomOptions bad;
  // A room for 256 players is past the allowed size and is refused as a bad argument.
  bad.maxPlayers = 256;
  EXPECT_EQ(lobby->Create(P(2), "s", bad).code, Code(RoomError::BadArguments));
  // An empty name gets a fresh one.
  OpResult r = lobby->Create(P(3), "", {});
  ASSERT_TRUE(r.ok());
  EXPECT_FALSE(r.result["room"].get<std::string>().empty());
  // The two rooms are r and the one with the generated name; the refused attempts left none
  // behind.
  EXPECT_EQ(lobby->RoomCount(), 2u);
}

}  // namespace
}  // namespace khela::rooms::testing
