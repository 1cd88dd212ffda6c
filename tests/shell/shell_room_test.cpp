#include "platform/client/rooms/rooms_fixture.h"
#include "shell/all_canvas.h"

namespace khela::roomtest {
namespace {

class ShellRoomTest : public RoomsTest {
 protected:
  // A device in the match scene with the shell, in a room of its own.
  AllCanvas& InRoom(Device& d) {
    AllCanvas& shell = d.engine.CreateObject("CanvasAll").AddComponent<AllCanvas>();
    d.engine.LoadScene(2);
    Frames(2);
    EXPECT_TRUE(d.rooms->CreateRoom(d.playerId));
    EXPECT_TRUE(Until([&] { return d.rooms->InRoom(); }));
    return shell;
  }
};

TEST_F(ShellRoomTest, BackInARoomWaitsForTheLeftRoomEvent) {
  Device& d = NewDevice();
  AllCanvas& shell = InRoom(d);
  ASSERT_EQ(d.engine.activeScene().index, 2);
  d.link->Hold();  // the server's answers are slow to come
  shell.Back();
  Frames(5);
  EXPECT_EQ(d.engine.activeScene().index, 2);
  EXPECT_EQ(d.rooms->state(), ClientState::LeavingRoom);
  d.link->Release();
  ASSERT_TRUE(Until([&] { return d.engine.activeScene().index == 1; }));
  EXPECT_EQ(d.rooms->state(), ClientState::ConnectedToMaster);
  EXPECT_EQ(d.Take().back(), "leftRoom");
}

TEST_F(ShellRoomTest, RestartLoadsTheMenuAtOnceAndLeavesTheRoom) {
  Device& d = NewDevice();
  AllCanvas& shell = InRoom(d);
  d.link->Hold();
  shell.RestartGame();
  Frames(1);
  EXPECT_EQ(d.engine.activeScene().index, 1);
  d.link->Release();
  ASSERT_TRUE(Until([&] { return !d.rooms->InRoom() && d.rooms->state() == ClientState::ConnectedToMaster; }));
}

TEST_F(ShellRoomTest, LosingTheRoomAnyWayEndsInTheMenu) {
  Device& a = NewDevice();
  InRoom(a);
  // The room service takes the player out (here: the player's own leave from elsewhere).
  ASSERT_TRUE(a.rooms->LeaveRoom(false));
  ASSERT_TRUE(Until([&] { return a.engine.activeScene().index == 1; }));
}

}  // namespace
}  // namespace khela::roomtest
