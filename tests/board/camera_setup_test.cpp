#include <gtest/gtest.h>

#include <memory>

#include "board/camera_setup.h"
#include "board/match_room.h"
#include "platform/engine/camera.h"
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

// A tall phone sees the table's whole width (the view grows taller); a 9:16 screen and a
// wider one keep the scene's view.
TEST(CameraSetupTest, ATallPhoneSeesTheWholeWidthOfTheTable) {
  struct Case { float width, height, size; };
  const Case cases[] = {{1080, 1920, 14.5f}, {1920, 1080, 14.5f}, {412, 915, 14.5f * 9 / 16 * 915 / 412}};
  for (const Case& c : cases) {
    Engine e;
    e.SetScreenSize({c.width, c.height});
    GameObject& cam = e.CreateObject("Board Camera");
    Camera& camera = cam.AddComponent<Camera>();
    cam.AddComponent<CameraSetup>();
    e.Tick(1.0 / 60.0);
    EXPECT_NEAR(camera.orthographicSize, c.size, 1e-3f) << c.width << " x " << c.height;
    EXPECT_GE(camera.orthographicSize * camera.aspect(), 14.5f * 9 / 16 - 1e-3f) << "the half width in view";
  }
}

}  // namespace
}  // namespace khela
