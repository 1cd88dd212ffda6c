/*
 * Exercises AppSession, which decides when a run is over and with what exit code, and RunHeadless,
 * which ticks the engine for it on a fixed step. A run may end by its frame limit, by the engine
 * quitting, by the host closing it, or by its script finishing or failing. Scripts are written to
 * temporary files and loaded before the first frame. The tests then compare the exit code, the
 * failure text and the number of frames run.
 */
#include "app/app_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <gmock/gmock.h>

#include "platform/engine/engine.h"
#include "platform/ui/text.h"

namespace khela {
namespace {

// Quits the engine, with a code, in a given frame.
class QuitAt : public Component {
 public:
  QuitAt(int64_t frame, int code) : frame_(frame), code_(code) {}
  // frameCount has already advanced when components update, so frame 7 is the seventh tick and the
  // count still reads 7 when the run ends.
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
  // 90 steps of 1/60 s make 1.5 s; the tolerance absorbs the rounding of the summed steps.
  EXPECT_NEAR(engine.time().time, 1.5, 1e-9);
}

TEST(RunHeadless, EndsWhenTheEngineQuitsWithItsCode) {
  Engine engine;
  engine.CreateObject("quitter").AddComponent<QuitAt>(7, 3);
  AppSession session(engine, -1);  // no limit: only the quit ends it
  EXPECT_EQ(RunHeadless(engine, session), 3);
  EXPECT_EQ(engine.time().frameCount, 7);
  // Without a script, a quit with a non-zero code is passed on as the exit code but leaves no
  // failure text.
  EXPECT_TRUE(session.failure().empty());
}

TEST(RunHeadless, AZeroFrameLimitRunsNoFrame) {
  Engine engine;
  // Zero is a limit of no frames, not the absence of a limit, which is written -1.
  AppSession session(engine, 0);
  EXPECT_EQ(RunHeadless(engine, session), 0);
  EXPECT_EQ(engine.time().frameCount, 0);
}

// A script file that lives as long as the test.
class ScriptFile {
 public:
  explicit ScriptFile(const std::string& text) {
    // The process id keeps parallel test runs apart, and the counter keeps apart the files of one
    // process.
    path_ = (std::filesystem::temp_directory_path() /
             ("khela-session-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++) + ".jsonl"))
                .string();
    // The temporary stream closes at the end of this statement, so the text is written out before
    // a session opens the path.
    std::ofstream(path_) << text;
  }
  ~ScriptFile() { std::filesystem::remove(path_); }
  const std::string& path() const { return path_; }

 private:
  static inline int counter_ = 0;
  std::string path_;
};

TEST(AppSessionScript, EndsInTheFrameTheScriptFinishes) {
  Engine engine;
  ScriptFile script("{\"wait\": 1.0}\n");
  AppSession session(engine, -1);
  std::string error;
  ASSERT_TRUE(session.LoadScript(script.path(), error)) << error;
  EXPECT_EQ(RunHeadless(engine, session), 0);
  // The wait is over at the first frame at or after 1 s, and the run stops right there.
  EXPECT_GE(engine.time().time, 1.0 - kTimeEpsilon);
  EXPECT_LT(engine.time().time, 1.0 + 2 * kHeadlessStep);
  EXPECT_TRUE(session.failure().empty());
}

TEST(AppSessionScript, OutcomesOfARun) {
  // The limit case runs 30 frames, 0.5 s of a 10 s wait, and still exits 0 with no failure. The
  // quit case exits 1 although QuitAt passes 0, because the script had not ended.
  struct Case {
    const char* name;
    std::string script;
    int frameLimit;
    int64_t quitFrame;  // 0: never
    int exitCode;
    const char* failure;  // "" for none
    int64_t frames;       // -1: not checked
  } cases[] = {
      {"a failed check", "{\"wait\": 0.1}\n{\"expect_active\": {\"target\": \"Nowhere\", \"active\": true}}\n", -1, 0, 1,
       "line 2", -1},
      {"the frame limit comes first", "{\"wait\": 10}\n", 30, 0, 0, "", 30},
      {"the app quits mid-script", "{\"wait\": 10}\n", -1, 12, 1, "quit before the script ended", 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine;
    if (c.quitFrame) engine.CreateObject("quitter").AddComponent<QuitAt>(c.quitFrame, 0);
    ScriptFile script(c.script);
    AppSession session(engine, c.frameLimit);
    std::string error;
    ASSERT_TRUE(session.LoadScript(script.path(), error)) << error;
    EXPECT_EQ(RunHeadless(engine, session), c.exitCode);
    // An empty string is found in every string, so the cases without a failure need an equality
    // check.
    if (*c.failure) {
      EXPECT_NE(session.failure().find(c.failure), std::string::npos) << session.failure();
    } else {
      EXPECT_EQ(session.failure(), "");
    }
    if (c.frames >= 0) {
      EXPECT_EQ(engine.time().frameCount, c.frames);
    }
  }
}

// A passing script ends with one line naming its steps and time; a failed or cut-off
// one has none (its failure says what happened).
TEST(AppSessionScript, APassingScriptHasOneClosingLine) {
  // Comment lines are left out of the step count, and a single step is worded in the singular.
  // Five frames are about 0.08 s of the 10 s wait, so the last script cannot complete.
  struct Case {
    const char* name;
    std::string script;
    int frameLimit;
    std::string pattern;  // "" for no line
  } cases[] = {
      {"passes", "{\"wait\": 0.1}\n# a comment is no step\n{\"wait\": 0.2}\n", -1,
       "^script passed: 2 steps in [0-9]+\\.[0-9] s$"},
      {"one step", "{\"wait\": 0.1}\n", -1, "^script passed: 1 step in [0-9]+\\.[0-9] s$"},
      {"fails", "{\"expect_active\": {\"target\": \"Nowhere\", \"active\": true}}\n", -1, ""},
      {"cut off by the frame limit", "{\"wait\": 10}\n", 5, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine;
    ScriptFile script(c.script);
    AppSession session(engine, c.frameLimit);
    std::string error;
    ASSERT_TRUE(session.LoadScript(script.path(), error)) << error;
    RunHeadless(engine, session);
    if (c.pattern.empty()) EXPECT_EQ(session.PassedLine(), "");
    else EXPECT_THAT(session.PassedLine(), ::testing::MatchesRegex(c.pattern));
  }
}

// ${NAME} in a script is filled in before it is read; a name with no value stops the
// load, naming the file and the line.
TEST(AppSessionScript, ValuesAreFilledInBeforeTheScriptIsRead) {
  Engine engine;
  // The backslash and the quotes would break the script's JSON if pasted in raw, so the check
  // passes only when the value is escaped on the way in.
  engine.CreateObject("Status").AddComponent<Text>().text = "seen in C:\\data \"x\"";
  ScriptFile script("{\"wait\": 0.1}\n{\"expect_text\": {\"target\": \"Status\", \"equals\": \"${SEEN}\"}}\n");
  auto values = [](std::string_view name) -> std::optional<std::string> {
    if (name == "SEEN") return std::string("seen in C:\\data \"x\"");
    return std::nullopt;
  };
  AppSession session(engine, -1);
  std::string error;
  ASSERT_TRUE(session.LoadScript(script.path(), error, values)) << error;
  EXPECT_EQ(RunHeadless(engine, session), 0) << session.failure();

  ScriptFile unknown("{\"wait\": 0.1}\n{\"type\": {\"target\": \"A\", \"text\": \"${NOPE}\"}}\n");
  AppSession refused(engine, -1);
  EXPECT_FALSE(refused.LoadScript(unknown.path(), error, values));
  EXPECT_NE(error.find(unknown.path() + ": line 2: ${NOPE} has no value"), std::string::npos) << error;
}

TEST(AppSessionScript, ClosingTheHostLoopFailsOnlyAnUnfinishedScript) {
  Engine engine;
  ScriptFile script("{\"wait\": 10}\n");
  AppSession running(engine, -1);
  std::string error;
  ASSERT_TRUE(running.LoadScript(script.path(), error)) << error;
  // Plays one frame of the host loop by hand: BeforeTick, the tick, then AfterTick, whose true
  // result means the run goes on.
  running.BeforeTick();
  engine.Tick(kHeadlessStep);
  ASSERT_TRUE(running.AfterTick());
  running.Close("the window was closed before the script ended");
  EXPECT_EQ(running.exitCode(), 1);
  EXPECT_NE(running.failure().find("window was closed"), std::string::npos) << running.failure();

  // With no script there is nothing left unfinished, so closing is a normal end with code 0.
  AppSession plain(engine, -1);
  plain.Close("closed");
  EXPECT_TRUE(plain.over());
  EXPECT_EQ(plain.exitCode(), 0);
  EXPECT_EQ(plain.failure(), "");
}

TEST(AppSessionScript, AScriptThatDoesNotParseEndsTheSessionBeforeAnyFrame) {
  Engine engine;
  ScriptFile script("{\"wait\": 1}\n{not json\n");
  AppSession session(engine, -1);
  std::string error;
  ASSERT_TRUE(session.LoadScript(script.path(), error)) << error;
  EXPECT_TRUE(session.over());
  EXPECT_EQ(session.exitCode(), 1);
  EXPECT_NE(session.failure().find("line 2"), std::string::npos) << session.failure();
  EXPECT_EQ(RunHeadless(engine, session), 1);
  EXPECT_EQ(engine.time().frameCount, 0);

  AppSession missing(engine, -1);
  // A file that cannot be opened is reported differently: LoadScript itself returns false and
  // fills error.
  EXPECT_FALSE(missing.LoadScript("/nonexistent/khela-script.jsonl", error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace khela
