#include <gtest/gtest.h>

#include <memory>

#include "board/camera_setup.h"
#include "board/match_room.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"

namespace khela {
namespace {

// The room as the board sees it: in a room with a fixed actor number.
struct SeatedRoom final : MatchRoom {
  explicit SeatedRoom(int a) : actor(a) {}
  bool InRoom() const override { return true; }
  int LocalActorNumber() const override { return actor; }
  void SendRoll(int) override {}
  void SendToken(float, float) override {}
  int actor;
};

TEST(CameraSetupTest, OnlyPlayerTwoSeesTheBoardTurned) {
  struct Case { int actor; float rotation; };
  const Case cases[] = {{2, 180}, {1, 15}, {0, 15}};
  for (const Case& c : cases) {
    Engine e;
    if (c.actor) e.Get<RoomLink>().room = std::make_shared<SeatedRoom>(c.actor);
    GameObject& cam = e.CreateObject("Board Camera");
    cam.transform().SetRotation(15);
    cam.AddComponent<CameraSetup>();
    e.Tick(1.0 / 60.0);
    EXPECT_EQ(cam.transform().rotation(), c.rotation) << c.actor;
  }
}

}  // namespace
}  // namespace khela
