/*
 * Schedules callbacks on a component and checks in which frames they fire. A delay counts from the
 * engine time at the call, so timers set before the first frame count from zero, and each fires in
 * the first frame that reaches its due time. The callbacks note frame numbers or counts in locals
 * captured by reference.
 */
#include <gtest/gtest.h>

#include "fixture.h"

namespace khela {
namespace {

using test::RunFrames;

class Timed : public Component {};

TEST(Timer, InvokeFiresOnceInTheFirstFrameAtOrAfterItsDelay) {
  Engine e;
  auto& t = e.CreateObject("t").AddComponent<Timed>();
  std::vector<int64_t> frames;
  t.Invoke(0.5, [&] { frames.push_back(e.time().frameCount); });
  // 0.5 s is 30/60 s, so 29 frames are one too few. The 40 frames after them would reveal a second
  // firing.
  RunFrames(e, 29);
  EXPECT_TRUE(frames.empty());
  RunFrames(e, 40);
  EXPECT_EQ(frames, std::vector<int64_t>{30});
  EXPECT_FALSE(t.IsInvoking());
}

TEST(Timer, RepeatingKeepsItsPeriodUntilCancelled) {
  Engine e;
  auto& t = e.CreateObject("t").AddComponent<Timed>();
  std::vector<int64_t> frames;
  t.InvokeRepeating(0.1, 0.25, [&] { frames.push_back(e.time().frameCount); });
  RunFrames(e, 60);  // due at 0.1, 0.35, 0.6, 0.85 s -> frames 6, 21, 36, 51
  EXPECT_EQ(frames, (std::vector<int64_t>{6, 21, 36, 51}));
  t.CancelInvokes();
  RunFrames(e, 60);
  EXPECT_EQ(frames.size(), 4u);
}

TEST(Timer, ADestroyedOwnersTimersNeverRun) {
  Engine e;
  auto& obj = e.CreateObject("t");
  auto& t = obj.AddComponent<Timed>();
  int fired = 0;
  t.Invoke(0.5, [&] { ++fired; });
  t.InvokeRepeating(0, 0.1, [&] { ++fired; });
  RunFrames(e, 1);
  EXPECT_EQ(fired, 1);  // the repeating one, at once
  e.Destroy(obj);
  RunFrames(e, 120);
  EXPECT_EQ(fired, 1);
}

TEST(Timer, ACallbackMayAddTimers) {
  Engine e;
  auto& t = e.CreateObject("t").AddComponent<Timed>();
  std::vector<int64_t> frames;
  t.Invoke(0, [&] {
    frames.push_back(e.time().frameCount);
    // Fifty additions from inside a running callback can make a growing container move its
    // elements, so the engine's pass over the timers has to cope with that.
    for (int i = 0; i < 50; ++i) t.Invoke(0.05, [&] { frames.push_back(e.time().frameCount); });
  });
  RunFrames(e, 10);
  ASSERT_EQ(frames.size(), 51u);
  EXPECT_EQ(frames.front(), 1);
  EXPECT_EQ(frames.back(), 4);  // 1/60 + 0.05 = 4/60
}

}  // namespace
}  // namespace khela
