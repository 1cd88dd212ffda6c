#include <fstream>

#include "tests/platform/client/rooms/rooms_fixture.h"

namespace khela::roomtest {
namespace {

using ::testing::ElementsAre;
using wire::RoomError;

// Gives the numeric error code as text, the form in which it stands inside the recorded failure
// events.
std::string Code(RoomError e) { return std::to_string(static_cast<int>(e)); }

TEST_F(RoomsTest, FirstCreatesSecondJoinsAtRandomAndTheFilledRoomTurnsAwayAThird) {
  Device& a = NewDevice();
  EXPECT_EQ(a.rooms->CountOfRooms(), 0);
  RoomCreateOptions two;
  two.maxPlayers = 2;
  // The room is named after a's player id, which is why b's event further down reads "joined"
  // followed by the id of a.
  ASSERT_TRUE(a.rooms->CreateRoom(a.playerId, two));
  ASSERT_TRUE(Until([&] { return a.rooms->InRoom(); }));
  EXPECT_THAT(a.Take(), ElementsAre("created " + a.playerId, "joined " + a.playerId + " as 1"));
  EXPECT_EQ(a.rooms->state(), ClientState::Joined);
  // Pins the number behind the enumerator, so reordering the enum fails here even though the
  // comparison by name still holds.
  EXPECT_EQ(static_cast<int>(a.rooms->state()), 9);

  Device& b = NewDevice();
  EXPECT_EQ(b.rooms->CountOfRooms(), 1);
  ASSERT_TRUE(b.rooms->JoinRandomRoom());
  ASSERT_TRUE(Until([&] { return b.rooms->InRoom() && a.rooms->PlayerCount() == 2; }));
  EXPECT_THAT(b.Take(), ElementsAre("joined " + a.playerId + " as 2"));
  EXPECT_THAT(a.Take(), ElementsAre("entered 2"));
  EXPECT_EQ(b.rooms->PlayerCount(), 2);
  EXPECT_EQ(b.rooms->MaxPlayers(), 2);
  EXPECT_EQ(b.rooms->Players()[0], (RoomPlayer{1, a.playerId}));
  EXPECT_FALSE(b.rooms->IsMasterClient());
  EXPECT_TRUE(a.rooms->IsMasterClient());

  // The player whose join filled the room closes and hides it.
  b.rooms->SetOpen(false);
  b.rooms->SetVisible(false);
  // Waiting on a's copy shows that both flags went through the server, so c's random join cannot
  // overtake them and slip past.
  ASSERT_TRUE(Until([&] { return !a.rooms->IsOpen() && !a.rooms->IsVisible(); }));

  Device& c = NewDevice();
  ASSERT_TRUE(c.rooms->JoinRandomRoom());
  ASSERT_TRUE(Until([&] { return !c.events.empty(); }));
  EXPECT_THAT(c.Take(), ElementsAre("randomFailed " + Code(RoomError::NoRandomRoom)));
  EXPECT_EQ(c.rooms->state(), ClientState::ConnectedToMaster);
  // Its fallback: a room of its own.
  ASSERT_TRUE(c.rooms->CreateRoom(c.playerId));
  ASSERT_TRUE(Until([&] { return c.rooms->InRoom(); }));
  EXPECT_EQ(c.rooms->LocalActorNumber(), 1);
  EXPECT_EQ(a.rooms->PlayerCount(), 2);
}

TEST_F(RoomsTest, FailedCreatesAndJoinsReportTheServiceCodeAndMessage) {
  Device& a = NewDevice();
  RoomCreateOptions two;
  two.maxPlayers = 2;
  ASSERT_TRUE(a.rooms->CreateRoom("QWERT12345", two));
  Device& b = NewDevice();
  Device& c = NewDevice();
  // The creator must hold the name before c asks for it, or the order of the two requests would
  // decide who gets NameTaken.
  ASSERT_TRUE(Until([&] { return a.rooms->InRoom(); }));

  ASSERT_TRUE(c.rooms->CreateRoom("QWERT12345"));
  ASSERT_TRUE(Until([&] { return !c.events.empty(); }));
  EXPECT_THAT(c.Take(), ElementsAre("createFailed " + Code(RoomError::NameTaken) + " A room with this name already exists"));

  ASSERT_TRUE(c.rooms->JoinRoom("qwert12345"));  // no case change
  ASSERT_TRUE(Until([&] { return !c.events.empty(); }));
  EXPECT_THAT(c.Take(), ElementsAre("joinFailed " + Code(RoomError::NotFound) + " Room does not exist"));

  ASSERT_TRUE(b.rooms->JoinRoom("QWERT12345"));
  ASSERT_TRUE(Until([&] { return b.rooms->InRoom(); }));
  ASSERT_TRUE(c.rooms->JoinRoom("QWERT12345"));
  ASSERT_TRUE(Until([&] { return !c.events.empty(); }));
  EXPECT_THAT(c.Take(), ElementsAre("joinFailed " + Code(RoomError::Full) + " Room is full"));

  b.rooms->LeaveRoom();
  a.rooms->SetOpen(false);
  // With b gone there is a free place again, so the next refusal can only come from the closed
  // flag and not from the room being full. The count on a shows that the server has handled the
  // leave.
  ASSERT_TRUE(Until([&] { return !b.rooms->InRoom() && a.rooms->PlayerCount() == 1; }));
  ASSERT_TRUE(c.rooms->JoinRoom("QWERT12345"));
  ASSERT_TRUE(Until([&] { return !c.events.empty(); }));
  EXPECT_THAT(c.Take(), ElementsAre("joinFailed " + Code(RoomError::Closed) + " Room is closed"));
  EXPECT_EQ(c.rooms->state(), ClientState::ConnectedToMaster);
  EXPECT_FALSE(c.rooms->InRoom());
}

TEST_F(RoomsTest, ActorsAreNumberedInJoinOrderAndTheMasterIsTheLowestLeft) {
  Device& a = NewDevice();
  Device& b = NewDevice();
  Device& c = NewDevice();
  ASSERT_TRUE(a.rooms->CreateRoom("r"));
  ASSERT_TRUE(Until([&] { return a.rooms->InRoom(); }));
  ASSERT_TRUE(b.rooms->JoinRoom("r"));
  ASSERT_TRUE(Until([&] { return b.rooms->InRoom(); }));
  // c asks only once b is inside, because actor numbers follow the order of joining and the checks
  // below expect 2 for b and 3 for c.
  ASSERT_TRUE(c.rooms->JoinRoom("r"));
  ASSERT_TRUE(Until([&] { return c.rooms->InRoom() && a.rooms->PlayerCount() == 3; }));
  EXPECT_EQ(a.rooms->LocalActorNumber(), 1);
  EXPECT_EQ(b.rooms->LocalActorNumber(), 2);
  EXPECT_EQ(c.rooms->LocalActorNumber(), 3);
  EXPECT_EQ(c.rooms->Players().size(), 3u);

  a.rooms->LeaveRoom();
  // Actor 1 has left and 2 and 3 remain, so the lowest number left, 2, becomes the master on both
  // devices.
  ASSERT_TRUE(Until([&] { return b.rooms->PlayerCount() == 2 && c.rooms->PlayerCount() == 2; }));
  EXPECT_TRUE(b.rooms->IsMasterClient());
  EXPECT_EQ(c.rooms->MasterActorNumber(), 2);
  // Coming back makes a new actor.
  ASSERT_TRUE(Until([&] { return a.rooms->state() == ClientState::ConnectedToMaster; }));
  // A join is accepted only from the lobby, so the wait above must see the leave completed first.
  ASSERT_TRUE(a.rooms->JoinRoom("r"));
  ASSERT_TRUE(Until([&] { return a.rooms->InRoom(); }));
  // Numbers are not reused while the room lives: 1, 2 and 3 have been given out, so the returning
  // player gets 4 although 1 is free.
  EXPECT_EQ(a.rooms->LocalActorNumber(), 4);
}

TEST_F(RoomsTest, CallsReachEveryOtherMemberOnceInOrderAndNeverTheSender) {
  Device& a = NewDevice();
  Device& b = NewDevice();
  Device& c = NewDevice();
  ViewProbe pa, pb, pc;
  // The shared id 5 ties the three views together: a call sent through one is delivered to the
  // views with the same id on the other devices.
  AddView(a.engine, pa, 5);
  AddView(b.engine, pb, 5);
  AddView(c.engine, pc, 5);
  ASSERT_TRUE(a.rooms->CreateRoom("r"));
  ASSERT_TRUE(Until([&] { return a.rooms->InRoom(); }));
  ASSERT_TRUE(b.rooms->JoinRoom("r"));
  // Both joins are under way at once, yet the test counts on b being served first: the "Who from
  // 3" lines below need c to be actor 3.
  ASSERT_TRUE(c.rooms->JoinRoom("r"));
  ASSERT_TRUE(Until([&] { return b.rooms->InRoom() && c.rooms->InRoom(); }));

  // The cast fixes the argument type, since a handler takes a call only when its argument types
  // match.
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(pa.view->Send("Step", {int32_t(i)}));
  ASSERT_TRUE(pb.view->Send("SendToken", {1.5f, -2.25f}));
  ASSERT_TRUE(pc.view->Send("Who"));
  // Until cannot wait for a call that should not come, so a fixed number of frames gives any stray
  // delivery time to show up.
  Frames(5);

  std::vector<std::string> steps;
  for (int i = 0; i < 10; ++i) steps.push_back("Step " + std::to_string(i));
  // Keeps the recorded lines that begin with the prefix, in their order. Each method is compared
  // on its own, so the test does not depend on how calls from different senders interleave.
  auto only = [](const std::vector<std::string>& got, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& g : got)
      if (g.rfind(prefix, 0) == 0) out.push_back(g);
    return out;
  };
  EXPECT_EQ(only(pb.got, "Step"), steps);
  EXPECT_EQ(only(pc.got, "Step"), steps);
  EXPECT_TRUE(only(pa.got, "Step").empty());
  // 1.5 and -2.25 are exact in binary, so the six-decimal text involves no rounding.
  EXPECT_THAT(only(pa.got, "SendToken"), ElementsAre("SendToken 1.500000 -2.250000"));
  EXPECT_THAT(only(pc.got, "SendToken"), ElementsAre("SendToken 1.500000 -2.250000"));
  EXPECT_TRUE(only(pb.got, "SendToken").empty());
  EXPECT_THAT(only(pa.got, "Who"), ElementsAre("Who from 3"));
  EXPECT_THAT(only(pb.got, "Who"), ElementsAre("Who from 3"));
  EXPECT_TRUE(only(pc.got, "Who").empty());
}

TEST_F(RoomsTest, UnknownViewsMethodsAndMistypedCallsAreDroppedWithALogLine) {
  Device& a = NewDevice();
  Device& b = NewDevice();
  ViewProbe pa, pb;
  AddView(a.engine, pa, 5);
  AddView(b.engine, pb, 5);
  ASSERT_TRUE(a.rooms->CreateRoom("r"));
  ASSERT_TRUE(Until([&] { return a.rooms->InRoom(); }));
  ASSERT_TRUE(b.rooms->JoinRoom("r"));
  ASSERT_TRUE(Until([&] { return b.rooms->InRoom(); }));

  LogCapture log;
  // SendCall takes the view id as an argument, so it can address 77, which no device here has
  // registered. It still returns true, because the call is dropped at the receiver.
  ASSERT_TRUE(a.rooms->SendCall(77, "Step", {int32_t(1)}));
  ASSERT_TRUE(pa.view->Send("Nope", {}));
  // The text "1" is not converted to a number, so the handler for one int32_t does not run.
  ASSERT_TRUE(pa.view->Send("Step", {std::string("1")}));
  ASSERT_TRUE(pa.view->Send("Step", {int32_t(1), int32_t(2)}));
  ASSERT_TRUE(pa.view->Send("Step", {int32_t(42)}));  // still delivered after all that
  Frames(5);
  EXPECT_THAT(pb.got, ElementsAre("Step 42"));
  EXPECT_TRUE(log.Contains("Dropped call Step for unknown view 77"));
  EXPECT_TRUE(log.Contains("Dropped call Nope: view 5 has no such method"));
  // Wrong type and wrong count share one message: first 1 argument of the wrong type, then 2
  // arguments where the handler takes 1.
  EXPECT_TRUE(log.Contains("Dropped call Step: 1 arguments of other types than the 1 its handler takes"));
  EXPECT_TRUE(log.Contains("Dropped call Step: 2 arguments of other types than the 1 its handler takes"));
  // A float that has no wire form is not sent at all.
  EXPECT_FALSE(pa.view->Send("SendToken", {std::numeric_limits<float>::infinity(), 0.0f}));
}

TEST_F(RoomsTest, OthersHearAPlayerLeaveAndADroppedLinkAndTheLeaverHearsLeftRoom) {
  Device& a = NewDevice();
  Device& b = NewDevice();
  Device& c = NewDevice();
  ASSERT_TRUE(a.rooms->CreateRoom("r"));
  ASSERT_TRUE(Until([&] { return a.rooms->InRoom(); }));
  ASSERT_TRUE(b.rooms->JoinRoom("r"));
  ASSERT_TRUE(c.rooms->JoinRoom("r"));
  ASSERT_TRUE(Until([&] { return a.rooms->PlayerCount() == 3; }));
  // Throws away the events from the joins, so the exact matches below see only what the departures
  // cause.
  a.Take();
  b.Take();

  ASSERT_TRUE(b.rooms->LeaveRoom(true));
  EXPECT_EQ(b.rooms->state(), ClientState::LeavingRoom);
  EXPECT_TRUE(b.events.empty());  // only when the server has answered
  ASSERT_TRUE(Until([&] { return !b.events.empty(); }));
  EXPECT_THAT(b.Take(), ElementsAre("leftRoom"));
  EXPECT_EQ(b.rooms->state(), ClientState::ConnectedToMaster);
  EXPECT_EQ(b.rooms->PlayerCount(), 0);
  ASSERT_TRUE(Until([&] { return a.rooms->PlayerCount() == 2; }));
  EXPECT_THAT(a.Take(), ElementsAre("left 2"));

  c.Take();
  c.link->Drop();  // the socket dies
  ASSERT_TRUE(Until([&] { return a.rooms->PlayerCount() == 1; }));
  // A lost link looks to the others just like a leave. The device that lost it gets "leftRoom"
  // first and "disconnected" after it.
  EXPECT_THAT(a.Take(), ElementsAre("left 3"));
  EXPECT_THAT(c.Take(), ElementsAre("leftRoom", "disconnected"));
  EXPECT_EQ(c.rooms->state(), ClientState::Disconnected);
  EXPECT_FALSE(b.rooms->LeaveRoom());  // in no room: nothing to leave

  // Connecting again makes a new link, resumes the sign-in and comes back to the lobby.
  ASSERT_TRUE(c.rooms->ConnectUsingSettings());
  ASSERT_TRUE(Until([&] { return c.rooms->state() == ClientState::ConnectedToMaster; })) << ToString(c.rooms->state());
  EXPECT_THAT(c.Take(), ElementsAre("connected"));
  ASSERT_TRUE(c.rooms->JoinRoom("r"));
  ASSERT_TRUE(Until([&] { return c.rooms->InRoom(); }));
  // Reconnecting does not restore the membership. c was actor 3 and joins afresh, so it becomes 4.
  EXPECT_EQ(c.rooms->LocalActorNumber(), 4);
}

TEST_F(RoomsTest, ALeaveAskedForWhileJoiningStillEndsInLeftRoom) {
  Device& a = NewDevice();
  Device& b = NewDevice();
  ASSERT_TRUE(a.rooms->CreateRoom("r"));
  ASSERT_TRUE(Until([&] { return a.rooms->InRoom(); }));
  a.Take();
  ASSERT_TRUE(b.rooms->JoinRoom("r"));
  // The leave is accepted while the join is still unanswered. The server carries out both, so a
  // hears b enter and leave, while b gets "leftRoom" and no "joined" event.
  ASSERT_TRUE(b.rooms->LeaveRoom());
  ASSERT_TRUE(Until([&] { return !b.events.empty() && b.rooms->state() == ClientState::ConnectedToMaster; }));
  EXPECT_THAT(b.Take(), ElementsAre("leftRoom"));
  ASSERT_TRUE(Until([&] { return a.events.size() >= 2; }));
  EXPECT_THAT(a.Take(), ElementsAre("entered 2", "left 2"));

  // A failed join with a leave pending reports both.
  ASSERT_TRUE(b.rooms->JoinRoom("missing"));
  ASSERT_TRUE(b.rooms->LeaveRoom());
  ASSERT_TRUE(Until([&] { return b.events.size() >= 2; }));
  // The order matters: the failure of the join is reported before the leave that was waiting on
  // it.
  EXPECT_THAT(b.Take(), ElementsAre("joinFailed " + Code(RoomError::NotFound) + " Room does not exist", "leftRoom"));
}

TEST_F(RoomsTest, TheMastersSceneLoadsOnMembersWithAutomaticSync) {
  Device& a = NewDevice();
  Device& b = NewDevice();
  Device& c = NewDevice();
  // Only a and b follow the room's scene. c keeps the default and serves as the contrast for the
  // check that its scene stays at 1.
  a.rooms->AutomaticallySyncScene = true;
  b.rooms->AutomaticallySyncScene = true;
  ASSERT_TRUE(a.rooms->CreateRoom("r"));
  ASSERT_TRUE(Until([&] { return a.rooms->InRoom(); }));
  ASSERT_TRUE(b.rooms->JoinRoom("r"));
  ASSERT_TRUE(c.rooms->JoinRoom("r"));
  ASSERT_TRUE(Until([&] { return a.rooms->PlayerCount() == 3; }));

  b.rooms->LoadSceneForRoom(2);  // not the master: only its own scene changes
  Frames(3);
  EXPECT_EQ(b.engine.activeScene().index, 2);
  EXPECT_EQ(a.engine.activeScene().index, 1);
  // Puts b back on scene 1. Without this, the wait for scene 2 after the master's load would be
  // true at once and prove nothing.
  b.rooms->LoadSceneForRoom(1);
  Frames(3);
  ASSERT_EQ(b.engine.activeScene().index, 1);

  a.rooms->LoadSceneForRoom(2);
  ASSERT_TRUE(Until([&] { return b.engine.activeScene().index == 2; }));
  EXPECT_EQ(a.engine.activeScene().index, 2);
  EXPECT_EQ(c.engine.activeScene().index, 1);  // no automatic sync there

  // A late joiner with automatic sync loads the room's scene on joining.
  Device& d = NewDevice();
  d.rooms->AutomaticallySyncScene = true;
  ASSERT_TRUE(d.rooms->JoinRoom("r"));
  // Nobody loads a scene after d arrives, so the room itself must have kept index 2 for later
  // joiners.
  ASSERT_TRUE(Until([&] { return d.engine.activeScene().index == 2; }));
  EXPECT_EQ(d.rooms->LocalActorNumber(), 4);
}

TEST_F(RoomsTest, ARoomThatEmptiesDisappears) {
  // Never enters a room, so it stays in the lobby and keeps receiving room lists.
  Device& watcher = NewDevice();
  Device& a = NewDevice();
  Device& b = NewDevice();
  ASSERT_TRUE(a.rooms->CreateRoom("r"));
  ASSERT_TRUE(Until([&] { return a.rooms->InRoom(); }));
  ASSERT_TRUE(b.rooms->JoinRoom("r"));
  ASSERT_TRUE(Until([&] { return b.rooms->InRoom(); }));
  server.AdvanceMs(1000);  // past the lobby's list interval
  service->lobby().Tick();
  ASSERT_TRUE(Until([&] {
    // Checks the player count as well as the size, because an earlier list may show the room with
    // only its creator in it.
    return watcher.rooms->RoomList().size() == 1 && watcher.rooms->RoomList()[0].playerCount == 2;
  }));
  EXPECT_EQ(watcher.rooms->CountOfRooms(), 1);
  EXPECT_GT(watcher.listUpdates, 0);
  ASSERT_EQ(watcher.rooms->RoomList().size(), 1u);
  EXPECT_EQ(watcher.rooms->RoomList()[0].name, "r");
  EXPECT_EQ(watcher.rooms->RoomList()[0].playerCount, 2);

  a.rooms->LeaveRoom();
  // One member leaves properly and the other loses its link, so the room must empty by both
  // routes.
  b.link->Drop();
  // Lets the server notice both departures before the tick. A list sent earlier could still
  // contain the room.
  Frames(3);
  server.AdvanceMs(1000);  // past the lobby's list interval
  service->lobby().Tick();
  ASSERT_TRUE(Until([&] { return watcher.rooms->CountOfRooms() == 0; }));
  EXPECT_TRUE(watcher.rooms->RoomList().empty());
  EXPECT_EQ(service->lobby().RoomCount(), 0u);
  // The name is free again.
  ASSERT_TRUE(Until([&] { return a.rooms->state() == ClientState::ConnectedToMaster; }));
  ASSERT_TRUE(a.rooms->CreateRoom("r"));
  ASSERT_TRUE(Until([&] { return a.rooms->InRoom(); }));
  EXPECT_EQ(a.rooms->LocalActorNumber(), 1);
}

TEST_F(RoomsTest, RoomLogicDrawsOnTheServerAndMovesCoinsBetweenTheTwoPlayers) {
  Device& a = NewDevice();
  Device& b = NewDevice();
  ViewProbe pa, pb;
  AddView(a.engine, pa, 1);
  AddView(b.engine, pb, 1);
  // Each stays empty until its handler runs, and the wait below uses that to tell that the result
  // has arrived.
  std::vector<int> flippedA, flippedB;
  pa.view->On<int32_t, int32_t>("Flipped", [&](int32_t winner, int32_t stake) { flippedA = {winner, stake}; });
  pb.view->On<int32_t, int32_t>("Flipped", [&](int32_t winner, int32_t stake) { flippedB = {winner, stake}; });
  RoomCreateOptions o;
  // Names the server-side behaviour that answers Request in this room. The "plain" room below is
  // created without one and answers NoLogic.
  o.logic = "test.draw";
  ASSERT_TRUE(a.rooms->CreateRoom("duel", o));
  ASSERT_TRUE(Until([&] { return a.rooms->InRoom(); }));
  ASSERT_TRUE(b.rooms->JoinRoom("duel"));
  ASSERT_TRUE(Until([&] { return b.rooms->InRoom(); }));

  auto t = a.rooms->Request("Flip", {int32_t(20)});
  // The answer to the request and the "Flipped" calls are separate messages, so the wait covers
  // all three before anything is read.
  ASSERT_TRUE(Until([&] { return t.IsCompleted() && !flippedA.empty() && !flippedB.empty(); }));
  ASSERT_TRUE(t.IsCompletedSuccessfully()) << t.error().message;
  EXPECT_EQ(flippedA, flippedB);
  ASSERT_EQ(flippedA.size(), 2u);
  EXPECT_EQ(flippedA[1], 20);
  // The draw can go either way, so the roles are taken from the result: actor 1 is the creator a,
  // and otherwise the winner is b.
  const std::string& winner = flippedA[0] == 1 ? a.playerId : b.playerId;
  const std::string& loser = flippedA[0] == 1 ? b.playerId : a.playerId;
  // A stake of 20 takes the winner from 50 to 70 and the loser from 50 to 30, leaving the total at
  // 100.
  EXPECT_EQ(server.OperatorGet("users/" + winner + "/CoinData"), 70);
  EXPECT_EQ(server.OperatorGet("users/" + loser + "/CoinData"), 30);
  auto rows = server.core().wallet().Ledger(winner);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back().reason, "room.flip");
  EXPECT_EQ(rows.back().delta, 20);

  // More than the loser holds: nothing moves, the requester hears the wallet's refusal.
  auto big = a.rooms->Request("Flip", {int32_t(1000)});
  ASSERT_TRUE(Until([&] { return big.IsCompleted(); }));
  EXPECT_TRUE(big.IsFaulted());
  EXPECT_EQ(server.OperatorGet("users/" + winner + "/CoinData"), 70);
  EXPECT_EQ(server.OperatorGet("users/" + loser + "/CoinData"), 30);
  // A plain room has no server behaviour to ask.
  a.rooms->LeaveRoom();
  b.rooms->LeaveRoom();
  ASSERT_TRUE(Until([&] { return a.rooms->state() == ClientState::ConnectedToMaster; }));
  ASSERT_TRUE(a.rooms->CreateRoom("plain"));
  ASSERT_TRUE(Until([&] { return a.rooms->InRoom(); }));
  auto none = a.rooms->Request("Flip", {int32_t(1)});
  ASSERT_TRUE(Until([&] { return none.IsCompleted(); }));
  EXPECT_EQ(none.error().code, static_cast<int>(RoomError::NoLogic));
}

TEST_F(RoomsTest, RefusedCallsAreCountedForMetricsAndDisturbNoOne) {
  Device& a = NewDevice();
  Device& b = NewDevice();
  Device& outsider = NewDevice();
  ViewProbe pb;
  AddView(b.engine, pb, 5);
  ASSERT_TRUE(a.rooms->CreateRoom("r"));
  ASSERT_TRUE(Until([&] { return a.rooms->InRoom(); }));
  ASSERT_TRUE(b.rooms->JoinRoom("r"));
  ASSERT_TRUE(Until([&] { return b.rooms->InRoom(); }));

  // Not in a room: the client does not even send; a hand-made call is refused by the server.
  EXPECT_FALSE(outsider.rooms->SendCall(5, "Step", {int32_t(1)}));
  // Sends the operation straight over the connection, past the client's own check, so that the
  // server's refusal is reached and counted.
  auto raw = outsider.conn->Call("room.call", {{"view", 5}, {"method", "Step"}, {"args", wire::EncodeArgs({int32_t(1)})}});
  ASSERT_TRUE(Until([&] { return raw.IsCompleted(); }));
  EXPECT_EQ(raw.error().code, static_cast<int>(RoomError::NotInRoom));
  // Oversized from a member.
  LogCapture log;
  // Returns true because the call does go out. The size refusal comes back from the server later
  // and shows up as a log line.
  ASSERT_TRUE(a.rooms->SendCall(5, "Step", {std::string(5000, 'x')}));
  ASSERT_TRUE(a.rooms->SendCall(5, "Step", {int32_t(9)}));
  Frames(5);
  EXPECT_THAT(pb.got, ElementsAre("Step 9"));
  EXPECT_TRUE(log.Contains("Call Step refused: Call too large"));
  std::string metrics = service->MetricsText();
  // The outsider's SendCall was stopped in the client and adds nothing here. One raw call, one
  // oversized call and one delivered call give each counter a 1.
  EXPECT_NE(metrics.find("khela_room_calls_refused_total{reason=\"not_member\"} 1"), std::string::npos) << metrics;
  EXPECT_NE(metrics.find("khela_room_calls_refused_total{reason=\"too_large\"} 1"), std::string::npos) << metrics;
  EXPECT_NE(metrics.find("khela_room_calls_relayed_total 1"), std::string::npos) << metrics;
}

TEST_F(RoomsTest, OperationsOutsideTheLobbyDoNothing) {
  Device& a = NewDevice();
  ASSERT_TRUE(a.rooms->CreateRoom("r"));
  // The create has not been answered yet, so the device is no longer in the lobby state and other
  // operations return false.
  EXPECT_FALSE(a.rooms->JoinRandomRoom());  // busy creating
  EXPECT_FALSE(a.rooms->ConnectUsingSettings());
  ASSERT_TRUE(Until([&] { return a.rooms->InRoom(); }));
  EXPECT_FALSE(a.rooms->CreateRoom("s"));
  EXPECT_FALSE(a.rooms->JoinRoom("s"));
  Frames(3);
  EXPECT_EQ(a.rooms->RoomName(), "r");
  // One room on the server shows that the refused create of "s" never took effect there.
  EXPECT_EQ(service->lobby().RoomCount(), 1u);
}

}  // namespace
}  // namespace khela::roomtest

namespace khela::roomtest {
namespace {

TEST_F(RoomsTest, MalformedRoomRequestsAreRefusedWithBadRequest) {
  Device& a = NewDevice();
  // One malformed request: the label SCOPED_TRACE prints on failure, the operation name and the
  // raw arguments.
  struct Case {
    const char* what;
    const char* op;
    nlohmann::json args;
  };
  // Double braces build a JSON object from name and value pairs. Empty arguments are written as
  // json::object(), because a bare {} would give null.
  const Case cases[] = {
      {"name not a string", "room.create", {{"name", 5}}},
      {"options not an object", "room.create", {{"name", "x"}, {"options", "big"}}},
      {"limit as text", "room.create", {{"name", "x"}, {"options", {{"maxPlayers", "2"}}}}},
      {"limit over 255", "room.create", {{"name", "x"}, {"options", {{"maxPlayers", 300}}}}},
      {"flag as number", "room.create", {{"name", "x"}, {"options", {{"open", 1}}}}},
      {"join without a name", "room.join", nlohmann::json::object()},
      {"open without a flag", "room.setOpen", nlohmann::json::object()},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.what);
    // The raw call lets wrongly typed values, such as a number for the name, reach the server.
    auto t = a.conn->Call(tc.op, tc.args);
    ASSERT_TRUE(Until([&] { return t.IsCompleted(); }));
    ASSERT_TRUE(t.IsFaulted());
    EXPECT_EQ(t.error().code, 400);
  }
  // Five of the cases are creates, and none of them may leave a room behind.
  EXPECT_EQ(service->lobby().RoomCount(), 0u);
}

TEST_F(RoomsTest, ASecondViewWithATakenIdGetsNoCalls) {
  Device& a = NewDevice();
  Device& b = NewDevice();
  ViewProbe first, second, sender;
  AddView(b.engine, first, 5);
  LogCapture log;
  // The id belongs to the view that registered first, so this one is refused and the first keeps
  // receiving calls.
  AddView(b.engine, second, 5);
  EXPECT_TRUE(log.Contains("NetworkView 5 on Relay5 is already taken by Relay5; this view gets no calls"));
  AddView(a.engine, sender, 5);
  ASSERT_TRUE(a.rooms->CreateRoom("r"));
  ASSERT_TRUE(Until([&] { return a.rooms->InRoom(); }));
  ASSERT_TRUE(b.rooms->JoinRoom("r"));
  ASSERT_TRUE(Until([&] { return b.rooms->InRoom(); }));
  ASSERT_TRUE(sender.view->Send("Step", {int32_t(1)}));
  Frames(3);
  EXPECT_THAT(first.got, ::testing::ElementsAre("Step 1"));
  EXPECT_TRUE(second.got.empty());
  // Moving the first view to another id frees 5; the refused view does not take it
  // over by itself, so calls to 5 are dropped.
  first.view->SetViewId(6);
  ASSERT_TRUE(sender.view->Send("Step", {int32_t(2)}));
  Frames(3);
  EXPECT_THAT(first.got, ::testing::ElementsAre("Step 1"));
  EXPECT_TRUE(log.Contains("Dropped call Step for unknown view 5"));
  // The sender's view still has id 5, so the call to id 6 has to name its target explicitly.
  ASSERT_TRUE(a.rooms->SendCall(6, "Step", {int32_t(3)}));
  Frames(3);
  EXPECT_THAT(first.got, ::testing::ElementsAre("Step 1", "Step 3"));
}

}  // namespace
}  // namespace khela::roomtest

namespace khela::roomtest {
namespace {

// A lobby member that sends nothing still gets the room list that its interval held
// back: the server's own timer delivers it once the interval has passed.
TEST_F(RoomsTest, AHeldBackRoomListReachesAQuietLobbyMemberWhenItsIntervalPasses) {
  Device& watcher = NewDevice();
  Device& first = NewDevice();
  Device& second = NewDevice();
  std::vector<std::string> listed;  // room names of the latest list the watcher got
  watcher.rooms->roomListUpdated.Add([&](const std::vector<RoomListing>& rooms) {
    // A list replaces the one before it, so old names are cleared instead of being added to.
    listed.clear();
    for (const auto& r : rooms) listed.push_back(r.name);
  });
  server.AdvanceMs(5000);  // any earlier list is long past its interval

  ASSERT_TRUE(first.rooms->CreateRoom("a"));
  // No list went out recently, so this one is delivered without waiting. It also starts the
  // interval that holds back the next.
  ASSERT_TRUE(Until([&] { return listed == std::vector<std::string>{"a"}; }));
  ASSERT_TRUE(second.rooms->CreateRoom("b"));
  ASSERT_TRUE(Until([&] { return second.rooms->InRoom(); }));
  Frames(10);
  ASSERT_EQ(listed, std::vector<std::string>{"a"});  // held back: the interval has not passed

  // Stops 1 ms short of the interval: 999 must not release the list, and the further 1 makes 1000
  // and does.
  server.AdvanceMs(999);
  Frames(5);
  EXPECT_EQ(listed, std::vector<std::string>{"a"});
  server.AdvanceMs(1);
  ASSERT_TRUE(Until([&] { return listed.size() == 2; }));
  // The order of rooms within a list is not part of what is checked.
  EXPECT_THAT(listed, ::testing::UnorderedElementsAre("a", "b"));
}

// Signing out ends the room membership at once: the others hear the player leave, and
// the signed-out link gets none of the room's calls.
TEST_F(RoomsTest, SigningOutLeavesTheRoomAndItsCalls) {
  Device& a = NewDevice();
  Device& b = NewDevice();
  ViewProbe probeB;
  AddView(b.engine, probeB, 7);
  ViewProbe probeA;
  AddView(a.engine, probeA, 7);
  ASSERT_TRUE(a.rooms->CreateRoom("r"));
  ASSERT_TRUE(Until([&] { return a.rooms->InRoom(); }));
  ASSERT_TRUE(b.rooms->JoinRoom("r"));
  ASSERT_TRUE(Until([&] { return a.rooms->PlayerCount() == 2 && b.rooms->InRoom(); }));
  a.Take();

  // No LeaveRoom is called, so the departure seen by a comes from the sign-out alone.
  b.conn->SignOut();
  ASSERT_TRUE(Until([&] { return a.rooms->PlayerCount() == 1; }));
  EXPECT_THAT(a.Take(), ElementsAre("left 2"));
  // The server's own lobby must agree with a: the room lives on with one player, because a is
  // still in it.
  ASSERT_EQ(service->lobby().Rooms().size(), 1u);
  EXPECT_EQ(service->lobby().Rooms()[0].playerCount, 1);

  // The view with id 7 is still registered on b, so an empty record means the call was not
  // delivered there, not that it lacked a handler.
  ASSERT_TRUE(probeA.view->Send("Step", {int32_t(1)}));
  Frames(5);
  EXPECT_TRUE(probeB.got.empty());
}

}  // namespace
}  // namespace khela::roomtest

namespace khela::roomtest {
namespace {

rooms::LobbyLimits HeldSeats() {
  rooms::LobbyLimits l;
  l.seatGraceSeconds = 30;
  return l;
}

// A room whose seats the server holds across a dropped link, as in a match.
class HeldSeatTest : public RoomsTest {
 protected:
  HeldSeatTest() : RoomsTest(HeldSeats()) {
    service->lobby().RegisterLogic("test.held", [] { return std::make_unique<rooms::DrawRoom>(true); });
  }
  // Two devices in one held-seat room, b's link cut.
  void CutB(Device& a, Device& b, ViewProbe& probe) {
    RoomCreateOptions o;
    o.logic = "test.held";
    ASSERT_TRUE(a.rooms->CreateRoom("m", o));
    ASSERT_TRUE(Until([&] { return a.rooms->InRoom(); }));
    ASSERT_TRUE(b.rooms->JoinRoom("m"));
    ASSERT_TRUE(Until([&] { return a.rooms->PlayerCount() == 2 && b.rooms->InRoom(); }));
    AddView(b.engine, probe, 5);
    a.Take();
    b.Take();
    b.link->Drop();
    ASSERT_TRUE(Until([&] { return a.rooms->IsAway(2); }));
  }
};

TEST_F(HeldSeatTest, ACutLinkKeepsTheSeatAndTheDeviceTakesItBackWithWhatItMissed) {
  Device& a = NewDevice();
  Device& b = NewDevice();
  std::vector<std::string> away;
  a.rooms->playerAway.Add([&](const RoomPlayer& p, int s) { away.push_back(std::to_string(p.actor) + " " + std::to_string(s)); });
  a.rooms->playerBack.Add([&](const RoomPlayer& p) { away.push_back("back " + std::to_string(p.actor)); });
  int resumed = 0;
  b.rooms->seatResumed.Add([&] { ++resumed; });
  ViewProbe probe;
  CutB(a, b, probe);
  EXPECT_THAT(away, ElementsAre("2 30"));
  EXPECT_EQ(a.rooms->PlayerCount(), 2);  // no leave
  EXPECT_TRUE(b.rooms->Reconnecting());
  EXPECT_EQ(b.rooms->ReconnectSecondsLeft(), 30);
  EXPECT_THAT(b.Take(), ElementsAre("disconnected"));  // no leftRoom: the seat is held
  b.engine.Tick(5.0);
  EXPECT_EQ(b.rooms->ReconnectSecondsLeft(), 25);

  // What b misses while away reaches it on its return, in order.
  ASSERT_TRUE(a.rooms->SendCall(5, "Step", {int32_t{1}}));
  ASSERT_TRUE(a.rooms->SendCall(5, "Step", {int32_t{2}}));
  Frames();
  ASSERT_TRUE(b.rooms->ConnectUsingSettings());
  ASSERT_TRUE(Until([&] { return resumed == 1; })) << ToString(b.rooms->state());
  EXPECT_TRUE(b.rooms->InRoom());
  EXPECT_FALSE(b.rooms->Reconnecting());
  EXPECT_EQ(b.rooms->LocalActorNumber(), 2);
  EXPECT_EQ(b.rooms->RoomName(), "m");
  ASSERT_TRUE(Until([&] { return probe.got.size() == 2; }));
  EXPECT_THAT(probe.got, ElementsAre("Step 1", "Step 2"));
  ASSERT_TRUE(Until([&] { return away.size() == 2; }));
  EXPECT_EQ(away[1], "back 2");
  EXPECT_FALSE(a.rooms->IsAway(2));
  EXPECT_THAT(a.Take(), ::testing::Not(::testing::Contains("left 2")));
  // In step again: calls flow both ways.
  ASSERT_TRUE(a.rooms->SendCall(5, "Step", {int32_t{3}}));
  ASSERT_TRUE(Until([&] { return probe.got.size() == 3; }));
}

// The device's connection links again by itself (its engine's clock drives the retry):
// on the new link the session comes back before the lobby is asked for, so the game,
// left alone, is back in its seat.
TEST_F(HeldSeatTest, AConnectionThatLinksAgainByItselfTakesTheSeatBackUnasked) {
  Device& a = NewDevice();
  Device& b = NewDevice();
  b.conn->BindReachability(b.engine);
  int resumed = 0;
  b.rooms->seatResumed.Add([&] { ++resumed; });
  ViewProbe probe;
  CutB(a, b, probe);
  EXPECT_THAT(b.Take(), ElementsAre("disconnected"));
  ASSERT_TRUE(a.rooms->SendCall(5, "Step", {int32_t{1}}));
  b.engine.Tick(1.0);  // past the first retry's delay
  ASSERT_TRUE(Until([&] { return resumed == 1; })) << ToString(b.rooms->state());
  EXPECT_TRUE(b.rooms->InRoom());
  EXPECT_EQ(b.rooms->LocalActorNumber(), 2);
  EXPECT_THAT(b.Take(), ::testing::Not(::testing::Contains("leftRoom")));
  ASSERT_TRUE(Until([&] { return probe.got.size() == 1; }));
  EXPECT_THAT(probe.got, ElementsAre("Step 1"));
  EXPECT_FALSE(a.rooms->IsAway(2));
  EXPECT_EQ(a.rooms->PlayerCount(), 2);
}

TEST_F(HeldSeatTest, ASeatWhoseTimeRanOutEndsInLeftRoomOnReturn) {
  Device& a = NewDevice();
  Device& b = NewDevice();
  ViewProbe probe;
  CutB(a, b, probe);
  b.Take();
  server.AdvanceMs(31000);  // the core's tick gives the seat up
  ASSERT_TRUE(Until([&] { return a.rooms->PlayerCount() == 1; }));
  ASSERT_TRUE(b.rooms->ConnectUsingSettings());
  ASSERT_TRUE(Until([&] { return !b.rooms->Reconnecting(); }));
  EXPECT_THAT(b.Take(), ::testing::Contains("leftRoom"));
  EXPECT_FALSE(b.rooms->InRoom());
  EXPECT_EQ(a.rooms->PlayerCount(), 1);
}

TEST_F(HeldSeatTest, SigningOutInAHeldSeatRoomLeavesAtOnce) {
  Device& a = NewDevice();
  Device& b = NewDevice();
  RoomCreateOptions o;
  o.logic = "test.held";
  ASSERT_TRUE(a.rooms->CreateRoom("m", o));
  ASSERT_TRUE(Until([&] { return a.rooms->InRoom(); }));
  ASSERT_TRUE(b.rooms->JoinRoom("m"));
  ASSERT_TRUE(Until([&] { return a.rooms->PlayerCount() == 2 && b.rooms->InRoom(); }));
  a.Take();
  b.conn->SignOut();
  ASSERT_TRUE(Until([&] { return a.rooms->PlayerCount() == 1; }));
  EXPECT_THAT(a.Take(), ElementsAre("left 2"));
  EXPECT_FALSE(a.rooms->IsAway(2));
  EXPECT_FALSE(b.rooms->Reconnecting());
}

}  // namespace
}  // namespace khela::roomtest

namespace khela::roomtest {
namespace {

using ::testing::Contains;
using ::testing::Not;

class HeldSeatRetryTest : public RoomsTest {
 protected:
  HeldSeatRetryTest() : RoomsTest(HeldSeats()) {
    service->lobby().RegisterLogic("test.held", [] { return std::make_unique<rooms::DrawRoom>(true); });
  }
  void Seat(Device& a, Device& b, ViewProbe& probe, const std::string& name) {
    RoomCreateOptions o;
    o.logic = "test.held";
    ASSERT_TRUE(a.rooms->CreateRoom(name, o));
    ASSERT_TRUE(Until([&] { return a.rooms->InRoom(); }));
    ASSERT_TRUE(b.rooms->JoinRoom(name));
    ASSERT_TRUE(Until([&] { return a.rooms->PlayerCount() == 2 && b.rooms->InRoom(); }));
    AddView(b.engine, probe, 5);
    a.Take();
    b.Take();
  }
  // Moves b's clock on by whole seconds (the last two frames of each with every device).
  void Seconds(Device& b, int n) {
    for (int i = 0; i < n; ++i) {
      b.engine.Tick(1.0 - 2.0 / 60.0);
      Frames(2);
    }
  }
};

// The server still holds b's old connection (it has not noticed the dead link), so the
// resume is answered 32007: the seat stays held here and the resume goes again each
// second until the server lets the old link go and holds the seat. What went out on the
// dead link meanwhile comes again with what was kept for the seat, nothing twice.
TEST_F(HeldSeatRetryTest, AResumeAnsweredAlreadyInARoomGoesAgainUntilTheServerHoldsTheSeat) {
  Device& a = NewDevice();
  Device& b = NewDevice();
  int resumed = 0;
  b.rooms->seatResumed.Add([&] { ++resumed; });
  ViewProbe probe;
  Seat(a, b, probe, "m");
  ASSERT_TRUE(a.rooms->SendCall(5, "Step", {int32_t{5}}));
  ASSERT_TRUE(Until([&] { return probe.got.size() == 1; }));
  std::shared_ptr<ServerConnection> stale = b.link->Sever();
  Frames();
  ASSERT_TRUE(b.rooms->Reconnecting());
  EXPECT_FALSE(a.rooms->IsAway(2));
  // Sent to b's dead link before the server noticed: lost there, sent again on return.
  ASSERT_TRUE(a.rooms->SendCall(5, "Step", {int32_t{6}}));
  Frames();
  ASSERT_TRUE(b.rooms->ConnectUsingSettings());
  Frames(5);
  InProcessTransport* link = b.link;
  const size_t sent = link->framesSent();
  EXPECT_TRUE(b.rooms->Reconnecting());
  EXPECT_FALSE(b.rooms->InRoom());
  b.engine.Tick(0.5);
  Frames(2);
  EXPECT_EQ(link->framesSent(), sent);  // not before its second
  b.engine.Tick(0.5);
  Frames(2);
  EXPECT_EQ(link->framesSent(), sent + 1);  // asked again
  EXPECT_TRUE(b.rooms->Reconnecting());
  EXPECT_THAT(b.Take(), Not(Contains("leftRoom")));

  stale->Close();  // the server notices: the seat is held, with what b misses
  ASSERT_TRUE(Until([&] { return a.rooms->IsAway(2); }));
  ASSERT_TRUE(a.rooms->SendCall(5, "Step", {int32_t{7}}));
  Frames();
  Seconds(b, 1);
  ASSERT_TRUE(Until([&] { return resumed == 1; })) << ToString(b.rooms->state());
  EXPECT_TRUE(b.rooms->InRoom());
  EXPECT_EQ(b.rooms->LocalActorNumber(), 2);
  ASSERT_TRUE(Until([&] { return probe.got.size() == 3; }));
  EXPECT_THAT(probe.got, ElementsAre("Step 5", "Step 6", "Step 7"));  // each once, in order
  EXPECT_THAT(b.Take(), Not(Contains("leftRoom")));
  ASSERT_TRUE(Until([&] { return !a.rooms->IsAway(2); }));
}

// However the seat could not be taken back (no link at all; a link whose every resume
// is answered "not yet"), the client holds it for the time it was given and then gives
// it up itself: the game hears one leave, at the time and not before.
TEST_F(HeldSeatRetryTest, ASeatNotTakenBackWithinItsTimeIsGivenUpHereOnceTheTimeIsUp) {
  struct Case {
    const char* what;
    bool linked;
    ClientState after;
  } cases[] = {{"no link", false, ClientState::Disconnected},
               {"linked, every resume answered 32007", true, ClientState::ConnectedToMaster}};
  int n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Device& a = NewDevice();
    Device& b = NewDevice();
    ViewProbe probe;
    Seat(a, b, probe, "m" + std::to_string(++n));
    std::shared_ptr<ServerConnection> stale;
    if (k.linked) {
      stale = b.link->Sever();
      Frames();
      ASSERT_TRUE(b.rooms->ConnectUsingSettings());
      Frames(5);
    } else {
      b.link->Drop();
      Frames();
    }
    ASSERT_TRUE(b.rooms->Reconnecting());
    b.Take();
    Seconds(b, 29);
    EXPECT_TRUE(b.rooms->Reconnecting());
    EXPECT_EQ(b.rooms->ReconnectSecondsLeft(), 1);
    EXPECT_THAT(b.Take(), Not(Contains("leftRoom")));
    Seconds(b, 1);
    EXPECT_FALSE(b.rooms->Reconnecting());
    EXPECT_FALSE(b.rooms->InRoom());
    EXPECT_EQ(b.rooms->state(), k.after) << ToString(b.rooms->state());
    EXPECT_THAT(b.Take(), ElementsAre("leftRoom"));
    Seconds(b, 3);
    EXPECT_THAT(b.Take(), ElementsAre());  // once
  }
}

}  // namespace
}  // namespace khela::roomtest

namespace khela::roomtest {
namespace {

// What a killed app leaves of its match journal: whole lines, and perhaps a last one cut
// short; the next start reads the room and the calls before the cut, nothing after it.
TEST(SeatJournalTest, AJournalCutShortByAKillKeepsTheRoomAndTheWholeCallsBeforeTheCut) {
  testing::ScratchDir dir;
  const std::string path = (dir.path() / "match_seat.jsonl").string();
  SeatJournal journal(path);
  EXPECT_FALSE(journal.Load());
  journal.Start({{"name", "room-1"}, {"seatGraceSeconds", 30}});
  journal.Add({{"method", "SpinServer"}, {"n", 1}});
  journal.Add({{"method", "SpinServer"}, {"n", 2}});
  {
    std::ofstream cut(path, std::ios::app);
    cut << R"({"method": "SpinServer", "n)";
  }
  std::optional<SeatJournal::Kept> kept = journal.Load();
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->joined["name"], "room-1");
  ASSERT_EQ(kept->calls.size(), 2u);
  EXPECT_EQ(kept->calls[1]["n"], 2);
  EXPECT_LT(kept->secondsSinceWritten, 600);
  // A new room starts the journal again; a match over leaves nothing to take back.
  journal.Start({{"name", "room-2"}});
  ASSERT_TRUE(journal.Load());
  EXPECT_TRUE(journal.Load()->calls.empty());
  journal.Clear();
  EXPECT_FALSE(journal.Load());
  EXPECT_FALSE(std::filesystem::exists(path));
  // A journal without its room line, and one with no path, keep nothing.
  {
    std::ofstream broken(path);
    broken << R"({"method": "SpinServer"})" << "\n";
  }
  EXPECT_FALSE(journal.Load());
  SeatJournal none("");
  none.Start({{"name", "room-3"}});
  EXPECT_FALSE(none.active());
  EXPECT_FALSE(none.Load());
}

}  // namespace
}  // namespace khela::roomtest
