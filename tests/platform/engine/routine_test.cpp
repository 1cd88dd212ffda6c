/*
 * Runs coroutines owned by components and checks in which frame each wait resumes. A component
 * passes its coroutine to StartRoutine from OnStart, so it begins in the first frame, runs at once
 * to its first co_await and is resumed by the engine in later frames. The routines leave marks,
 * log lines or counts behind, and the tests compare these after advancing time with RunFrames.
 */
#include <gtest/gtest.h>

#include "fixture.h"
#include "platform/services/task.h"

namespace khela {
namespace {

using test::kFrame;
using test::RunFrames;

// Records the frame and time at which each step of a routine ran.
class Waiter : public Component {
 public:
  std::vector<std::pair<int64_t, double>> marks;
  // Has to be set before the first frame, because OnStart calls it and an empty std::function
  // throws when called.
  std::function<Routine(Waiter&)> body;

  void Mark() { marks.emplace_back(engine().time().frameCount, engine().time().time); }
  void OnStart() override { StartRoutine(body(*this)); }
};

Routine WaitOneSecond(Waiter& w) {
  w.Mark();
  co_await Seconds(1.0);
  w.Mark();
}

TEST(Routine, SecondsResumesInFirstFrameAtOrAfterTheDelay) {
  // 60 fps: started in frame 1 (t = 1/60), due at t = 61/60 which is frame 61 exactly.
  Engine e;
  auto& w = e.CreateObject("w").AddComponent<Waiter>();
  w.body = WaitOneSecond;
  RunFrames(e, 60);
  ASSERT_EQ(w.marks.size(), 1u);
  // Frame 60 is only 59/60 s after the start; one more frame completes the second.
  RunFrames(e, 1);
  ASSERT_EQ(w.marks.size(), 2u);
  EXPECT_EQ(w.marks[1].first, 61);
  // The two times are floating-point values, so their difference may fall just short of 1.0.
  EXPECT_GE(w.marks[1].second - w.marks[0].second, 1.0 - kTimeEpsilon);

  // With 0.3 s frames the wait spans 1.2 s: frames 1 -> 5 (t = 0.3 -> 1.5).
  Engine coarse;
  auto& c = coarse.CreateObject("c").AddComponent<Waiter>();
  c.body = WaitOneSecond;
  // Frame 4 is at t = 1.2, just 0.9 s after the start, so the wait is still open.
  RunFrames(coarse, 4, 0.3);
  ASSERT_EQ(c.marks.size(), 1u);
  RunFrames(coarse, 1, 0.3);
  ASSERT_EQ(c.marks.size(), 2u);
  EXPECT_EQ(c.marks[1].first, 5);
}

Routine FrameSteps(Waiter& w) {
  w.Mark();
  co_await NextFrame();
  w.Mark();
  co_await Seconds(0);  // still waits for a later frame
  w.Mark();
}

TEST(Routine, RunsAtOnceToItsFirstWaitThenOncePerFrame) {
  Engine e;
  auto& w = e.CreateObject("w").AddComponent<Waiter>();
  w.body = FrameSteps;
  RunFrames(e, 1);
  ASSERT_EQ(w.marks.size(), 1u);
  EXPECT_EQ(w.marks[0].first, 1);
  RunFrames(e, 2);
  ASSERT_EQ(w.marks.size(), 3u);
  EXPECT_EQ(w.marks[1].first, 2);
  EXPECT_EQ(w.marks[2].first, 3);
}

// Journals where in the frame a routine resumed, relative to LateUpdate.
class PhaseProbe : public Component {
 public:
  std::vector<std::string> log;
  void OnStart() override { StartRoutine(Body()); }
  void OnLateUpdate() override { log.push_back("late" + std::to_string(engine().time().frameCount)); }
  Routine Body() {
    co_await EndOfFrame();
    log.push_back("eof" + std::to_string(engine().time().frameCount));
    // This wait begins at the end of frame 1 and must not be met by that same phase, or "eof1"
    // would be logged twice.
    co_await EndOfFrame();
    log.push_back("eof" + std::to_string(engine().time().frameCount));
  }
};

TEST(Routine, EndOfFrameRunsAfterLateUpdateAndOncePerFrame) {
  Engine e;
  auto& p = e.CreateObject("p").AddComponent<PhaseProbe>();
  RunFrames(e, 2);
  EXPECT_EQ(p.log, (std::vector<std::string>{"late1", "eof1", "late2", "eof2"}));
}

// The parameters are copied into the coroutine's own frame, so t stays valid across the waits. The
// test completes its own Task later, which works only because the copies share one state. polls
// and flag are plain pointers into the test and must stay valid as long as the condition is
// polled.
Routine UntilThenDone(Waiter& s, Task<int> t, int* polls, bool* flag) {
  co_await Until([polls, flag] { ++*polls; return *flag; });
  s.Mark();
  co_await Done(t);
  s.Mark();
}

// Never ends by itself, so a count that stands still proves that the engine stopped it. The count
// goes up before the wait, which is why three frames give 3.
Routine CountForever(int* ticks) {
  while (true) {
    ++*ticks;
    co_await NextFrame();
  }
}

TEST(Routine, UntilAndDonePollOncePerFrame) {
  Engine e;
  Task<int> task;
  int polls = 0;
  bool flag = false;
  auto& w = e.CreateObject("w").AddComponent<Waiter>();
  w.body = [&](Waiter& self) { return UntilThenDone(self, task, &polls, &flag); };
  RunFrames(e, 3);
  EXPECT_EQ(polls, 2);  // frames 2 and 3; never in the frame it started waiting
  flag = true;
  RunFrames(e, 1);
  ASSERT_EQ(w.marks.size(), 1u);
  // With the task still pending, these frames must not get past Done.
  RunFrames(e, 5);
  EXPECT_EQ(w.marks.size(), 1u);
  task.Complete(7);
  RunFrames(e, 1);
  EXPECT_EQ(w.marks.size(), 2u);
}

TEST(Routine, ADestroyedOwnersRoutineNeverRunsAgain) {
  Engine e;
  auto& obj = e.CreateObject("w");
  auto& w = obj.AddComponent<Waiter>();
  int ticks = 0;
  w.body = [&ticks](Waiter&) { return CountForever(&ticks); };
  RunFrames(e, 3);
  EXPECT_EQ(ticks, 3);
  e.Destroy(obj);
  RunFrames(e, 1);  // destroyed at the end of this frame; this frame still runs it
  // Read after the destroying frame, since that frame may still add a tick.
  int after = ticks;
  RunFrames(e, 10);
  EXPECT_EQ(ticks, after);
}

TEST(Routine, DeactivatingTheObjectStopsItsRoutines) {
  Engine e;
  auto& obj = e.CreateObject("w");
  auto& w = obj.AddComponent<Waiter>();
  int ticks = 0;
  w.body = [&ticks](Waiter&) { return CountForever(&ticks); };
  RunFrames(e, 2);
  obj.SetActive(false);
  // Deactivation happens between frames, so not even one more tick is allowed after this reading.
  int at = ticks;
  RunFrames(e, 5);
  EXPECT_EQ(ticks, at);
}

Routine Child(std::vector<std::string>* log) {
  log->push_back("child-start");
  co_await Seconds(0.5);
  log->push_back("child-end");
}

class Parent : public Component {
 public:
  std::vector<std::string> log;
  void OnStart() override { StartRoutine(Body()); }
  Routine Body() {
    log.push_back("parent-start");
    // The parent stays suspended here until the child has run to its end, and both write to the
    // same log, which shows their order.
    co_await Run(Child(&log));
    log.push_back("parent-after-child");
  }
};

TEST(Routine, AwaitingAChildRoutineResumesAfterItFinishes) {
  Engine e;
  auto& p = e.CreateObject("p").AddComponent<Parent>();
  // The child starts at 1/60 s and is due at 31/60 s, so 30 frames leave it waiting. Frame 31 ends
  // the child and resumes the parent within the same frame.
  RunFrames(e, 30);
  EXPECT_EQ(p.log, (std::vector<std::string>{"parent-start", "child-start"}));
  RunFrames(e, 1);
  EXPECT_EQ(p.log, (std::vector<std::string>{"parent-start", "child-start", "child-end", "parent-after-child"}));
}

class Thrower : public Component {
 public:
  void OnStart() override { StartRoutine(Body()); }
  Routine Body() {
    // Waiting first makes the exception rise while the engine resumes the routine in frame 2, not
    // inside the StartRoutine call.
    co_await NextFrame();
    throw std::runtime_error("boom");
  }
};

TEST(Routine, AnExceptionEndsTheRoutineAndIsLogged) {
  LogCapture logs;
  // Keeps the expected error off the console. The setting is not tied to this engine, so it is
  // turned back on below.
  Log::SetStderr(false);
  Engine e;
  e.CreateObject("t").AddComponent<Thrower>();
  RunFrames(e, 3);
  Log::SetStderr(true);
  EXPECT_TRUE(logs.Contains("Routine failed: boom", LogLevel::Error));
}

}  // namespace
}  // namespace khela
