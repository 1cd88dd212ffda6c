/*
 * Runs RunHeadless on an Engine and an AppSession and checks what ends the loop: the session's
 * frame limit, which gives exit code 0, or the engine's own quit, which gives the code passed to
 * Quit. A limit of -1 means none, and 0 runs no frame.
 */
#include "app/app_session.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"

namespace khela {
namespace {

// Quits the engine, with a code, in a given frame.
class QuitAt : public Component {
 public:
  QuitAt(int64_t frame, int code) : frame_(frame), code_(code) {}
  void OnUpdate() override {
    if (engine().time().frameCount == frame_) engine().Quit(code_);
  }

 private:
  int64_t frame_;
  int code_;
};

TEST(RunHeadless, RunsTheFrameLimitOnTheFixedStep) {
  Engine engine;
  AppSession session(engine, 90);
  EXPECT_EQ(RunHeadless(engine, session), 0);
  EXPECT_EQ(session.framesRun(), 90);
  EXPECT_EQ(engine.time().frameCount, 90);
  // 90 frames of 1/60 s each make 1.5 s, whatever the real time taken.
  EXPECT_NEAR(engine.time().time, 1.5, 1e-9);
}

TEST(RunHeadless, EndsWhenTheEngineQuitsWithItsCode) {
  Engine engine;
  engine.CreateObject("quitter").AddComponent<QuitAt>(7, 3);
  AppSession session(engine, -1);  // no limit: only the quit ends it
  EXPECT_EQ(RunHeadless(engine, session), 3);
  // The frame that asks to quit is the last: no eighth frame starts.
  EXPECT_EQ(engine.time().frameCount, 7);
  EXPECT_TRUE(session.failure().empty());
}

TEST(RunHeadless, AZeroFrameLimitRunsNoFrame) {
  Engine engine;
  AppSession session(engine, 0);
  EXPECT_EQ(RunHeadless(engine, session), 0);
  EXPECT_EQ(engine.time().frameCount, 0);
}

}  // namespace
}  // namespace khela
