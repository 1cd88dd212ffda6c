// Scripts drive the sign-in screen frame by frame; a failing step names its line.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/automation/script_runner.h"
#include "platform/automation/text_source.h"
#include "scene_fixture.h"
#include "support/scratch_dir.h"

namespace khela::test {
namespace {

namespace fs = std::filesystem;

// Follows one sign-in through the form's real timing: typing and toggling, the click, the answer
// after half a second, the load of scene 1 half a second later, then a plain wait. Each step has
// to find the state the earlier ones left, so their order matters.
TEST_F(DriverScene, AScriptSignsInAndPasses) {
  ScriptRunner runner(engine, R"(# sign in with the right password
{"type": {"target": "emailLoginField", "text": "rahim@khela.test"}}
{"type": {"target": "passwordLoginField", "text": "secret"}}

{"toggle": {"target": "Remember", "on": true}}
{"expect_text": {"target": "passwordLoginField", "equals": "secret"}}
{"click": "LoginButton"}
{"expect_text": {"target": "Status", "equals": "Checking"}}
{"wait_text": {"target": "Status", "contains": "Welcome"}, "timeout": 2}
{"expect_text": {"target": "Status", "equals": "Welcome rahim@khela.test"}}
{"wait_scene": 1, "timeout": 1}
{"expect_active": {"target": "MenuRoot", "active": true}}
{"expect_active": {"target": "LoginButton", "active": false}}
{"wait": 1.5}
)");
  // The comment line and the blank line in the script are not steps, which leaves twelve.
  EXPECT_EQ(runner.stepCount(), 12u);
  double start = engine.unscaledTime();
  EXPECT_TRUE(runner.RunHeadless()) << runner.error();
  EXPECT_EQ(runner.stepsDone(), 12u);
  EXPECT_EQ(engine.activeScene().index, 1);
  // The click's two frames, the half-second answer, the half-second to the scene load
  // and the 1.5 s wait.
  double ran = engine.unscaledTime() - start;
  // 0.5 s for the answer, 0.5 s for the scene load and 1.5 s of waiting make 2.5 s. The upper
  // bound allows four more frames of 1/60 s, and 1e-9 absorbs rounding in the summed frame times.
  EXPECT_GE(ran, 2.5 - 1e-9);
  EXPECT_LE(ran, 2.5 + 4 / 60.0 + 1e-9);
}

TEST_F(DriverScene, AFailedCheckNamesTheLineTheStepAndWhatWasSeen) {
  ScriptRunner runner(engine, R"({"type": {"target": "passwordLoginField", "text": "guess"}}
{"click": "LoginButton"}
# the answer comes after half a second
{"wait_text": {"target": "Status", "equals": "Welcome"}, "timeout": 2}
{"click": "LoginButton"}
)");
  double start = engine.unscaledTime();
  EXPECT_FALSE(runner.RunHeadless());
  EXPECT_EQ(runner.error(),
            R"(line 4: {"wait_text": {"target": "Status", "equals": "Welcome"}, "timeout": 2}: timed out after 2 s; "Status" shows "Wrong Password")");
  EXPECT_NEAR(engine.unscaledTime() - start, 2 * (1 / 60.0) + 2, 1.5 / 60.0) << "gave up after 2 s of app time";
  EXPECT_EQ(form->clicks, 1) << "the run stops at the failed step";

  // A second runner on the same engine finds the screen as the first left it, status text
  // included. An expect step checks once, so its error carries no time-out part.
  ScriptRunner expect(engine, R"({"expect_text": {"target": "Status", "contains": "Welcome"}})");
  EXPECT_FALSE(expect.RunHeadless());
  EXPECT_EQ(expect.error(),
            R"(line 1: {"expect_text": {"target": "Status", "contains": "Welcome"}}: "Status" shows "Wrong Password")");
}

TEST_F(DriverScene, ADriverFailureFailsTheStep) {
  // The fixture's constructor has already loaded scene 0, so the button exists here and can be
  // switched off before the script is made.
  engine.Find("Panel/LoginButton")->GetComponent<Button>()->interactable = false;
  ScriptRunner runner(engine, "{\"click\": \"LoginButton\"}\n");
  EXPECT_FALSE(runner.RunHeadless());
  EXPECT_EQ(runner.error(), R"(line 1: {"click": "LoginButton"}: "LoginButton" is not interactable)");
}

TEST_F(DriverScene, BadLinesFailTheRunBeforeAnyStepRuns) {
  struct Case {
    const char* script;
    const char* error;
  };
  // The second string is a part of the expected error, not always its start: some rows give only
  // the tail after the line number and step.
  const Case cases[] = {
      {"{\"click\": \"LoginButton\"}\n{\"click\": \"LoginButton\"\n", "line 2: {\"click\": \"LoginButton\": bad JSON"},
      {"{\"click\": \"LoginButton\"}\n\n{\"jump\": 3}\n", "line 3: {\"jump\": 3}: unknown step \"jump\""},
      {"{\"key\": \"Hyper\"}", "line 1: {\"key\": \"Hyper\"}: unknown key \"Hyper\""},
      {"{\"click\": \"A\", \"tap\": \"B\"}", "line 1: {\"click\": \"A\", \"tap\": \"B\"}: one step a line"},
      {"{\"click\": \"A\", \"timeout\": 3}", "\"timeout\" belongs to wait_scene, wait_text and wait_active only"},
      {"{\"wait_text\": {\"target\": \"Status\"}}", "needs exactly one of \"equals\" and \"contains\""},
      {"{\"type\": {\"target\": \"A\", \"text_from_file\": \"/tmp\", \"regex\": \"(\"}}", "bad regex"},
      {"{\"tap\": [1]}", "tap expects [x, y] or an object name"},
      // A typing step that fails early still never repeats what it would type.
      {"{\"type\": {\"target\": 5, \"text\": \"hunter22\"}}", "line 1: type into \"\": \"target\" must be a string"},
      {"{\"type\": {\"target\": \"pw\", \"text\": \"hunter22\"}, \"timeout\": 3}", "line 1: type into \"pw\": \"timeout\" belongs"},
      {"{\"click\": \"A\", \"type\": {\"target\": \"pw\", \"text\": \"hunter22\"}}", "line 1: type into \"pw\": one step a line"},
      {"{\"type\": {\"target\": \"pw\", \"text\": \"hunter22\"}", "line 1: type into \"\": bad JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    ScriptRunner runner(engine, c.script);
    // The run is already finished and failed after construction, with no frame ticked.
    EXPECT_TRUE(runner.finished());
    EXPECT_FALSE(runner.passed());
    EXPECT_NE(runner.error().find(c.error), std::string::npos) << runner.error();
    EXPECT_EQ(runner.error().find("hunter22"), std::string::npos) << runner.error();
    // Running a script that was refused must change nothing. Several rows hold a valid LoginButton
    // click before or beside the bad part, and the click count after the loop shows that none was
    // carried out.
    runner.RunHeadless();
  }
  EXPECT_EQ(form->clicks, 0);
}

TEST_F(DriverScene, ScreenshotsGoToTheWindowsHandlerAndFailWithoutOne) {
  ScriptRunner headless(engine, R"({"screenshot": "out.png"})");
  EXPECT_FALSE(headless.RunHeadless());
  EXPECT_EQ(headless.error(), R"(line 1: {"screenshot": "out.png"}: screenshots need window mode; this run has no window)");

  std::vector<std::string> saved;
  ScriptRunner windowed(engine, "{\"screenshot\": \"a.png\"}\n{\"screenshot\": \"/nope/b.png\"}");
  // The handler returns an empty string for success; other text becomes the step's error. The
  // first path succeeds, so the run goes on to the second.
  windowed.SetScreenshotHandler([&](const std::string& path) -> std::string {
    saved.push_back(path);
    return path.starts_with("/nope") ? "cannot write " + path : "";
  });
  EXPECT_FALSE(windowed.RunHeadless());
  EXPECT_EQ(saved, (std::vector<std::string>{"a.png", "/nope/b.png"}));
  EXPECT_EQ(windowed.error(), R"(line 2: {"screenshot": "/nope/b.png"}: cannot write /nope/b.png)");
}

TEST_F(DriverScene, AWindowLoopWithItsOwnFrameTimesDrivesTheSameScript) {
  ScriptRunner runner(engine, R"({"key": "Escape"}
{"wait": 1}
{"expect_active": {"target": "Panel", "active": false}})");
  const double frames[] = {0.1, 0.4, 0.2, 0.3, 0.25, 0.5};
  int used = 0;
  for (double dt : frames) {
    if (runner.finished()) break;
    runner.BeforeFrame();
    // BeforeFrame can itself end the run, so this second check keeps a frame that no step needs
    // from being ticked and counted.
    if (runner.finished()) break;
    engine.Tick(dt);
    ++used;
    runner.AfterFrame();
  }
  EXPECT_TRUE(runner.passed()) << runner.error();
  // One frame holds the key; the wait ends once 1 s has passed after it (0.4 + 0.2 + 0.3 + 0.25).
  EXPECT_EQ(used, 5);
}

class TextFromFileTest : public ::testing::Test {
 protected:
  TextFromFileTest() { fs::create_directories(dir / "sub"); }
  // Sets the file's age explicitly, so which file is newest doesn't depend on write order or clock
  // resolution. The temporary stream closes at the end of its statement, before the time is set; a
  // later flush would move the time again.
  void Write(const fs::path& p, const std::string& content, int ageSeconds) {
    std::ofstream(p) << content;
    fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::seconds(ageSeconds));
  }
  khela::testing::ScratchDir scratch;
  // Must stay declared after scratch, since members are initialised in declaration order and this
  // one reads scratch's path.
  fs::path dir = scratch.path();
};

TEST_F(TextFromFileTest, TheNewestFileGivesTheFirstMatchOrItsFirstGroup) {
  Write(dir / "mail1.txt", "Your code is 111111", 300);
  // Newest at 10 s old although it is neither written last nor in the top folder, so the search
  // has to go into subfolders. Its second number shows that the first match counts.
  Write(dir / "sub" / "mail3.txt", "Your code is 333333, not 999999", 10);
  Write(dir / "mail2.txt", "Your code is 222222", 100);
  std::regex code("code is (\\d{6})");
  EXPECT_EQ(ExtractTextFromFile(dir.string(), code).text, "333333");
  EXPECT_EQ(ExtractTextFromFile((dir / "mail2.txt").string(), code).text, "222222");
  // Without a group in the pattern, the whole match is the result.
  EXPECT_EQ(ExtractTextFromFile((dir / "mail2.txt").string(), std::regex("\\d+")).text, "222222");

  TextFromFile none = ExtractTextFromFile(dir.string(), std::regex("token=(\\w+)"));
  EXPECT_FALSE(none.text);
  EXPECT_NE(none.error.find("no match in"), std::string::npos) << none.error;
  EXPECT_NE(none.error.find("mail3.txt"), std::string::npos) << none.error;
  EXPECT_FALSE(ExtractTextFromFile((dir / "missing").string(), code).text);
  fs::create_directories(dir / "empty");
  EXPECT_EQ(ExtractTextFromFile((dir / "empty").string(), code).error, "no file under \"" + (dir / "empty").string() + "\"");
}

class ScriptFromFile : public DriverScene {
 protected:
  khela::testing::ScratchDir scratch;
  fs::path dir = scratch.path();
};

TEST_F(ScriptFromFile, AScriptTypesACodeReadFromTheNewestFile) {
  fs::create_directories(dir);
  std::ofstream(dir / "old.eml") << "password: wrong";
  // Backdated by a minute so that new.eml is plainly newer. Picking this file would type "wrong",
  // and scene 1 would never load.
  fs::last_write_time(dir / "old.eml", fs::file_time_type::clock::now() - std::chrono::seconds(60));
  std::ofstream(dir / "new.eml") << "Subject: sign-in\npassword: secret\n";
  // The pattern is unescaped twice, by C++ and then by JSON: four backslashes here are two in the
  // script and one in the regex, giving \w.
  ScriptRunner runner(engine, "{\"type\": {\"target\": \"passwordLoginField\", \"text_from_file\": \"" + dir.string() +
                                  "\", \"regex\": \"password: (\\\\w+)\"}}\n{\"click\": \"LoginButton\"}\n{\"wait_scene\": 1}");
  EXPECT_TRUE(runner.RunHeadless()) << runner.error();
  EXPECT_EQ(engine.activeScene().index, 1);

  // Scene 1 is loaded by now and has no passwordLoginField, yet the expected error is about the
  // path: the missing file must be reported ahead of the missing field.
  ScriptRunner missing(engine, "{\"type\": {\"target\": \"passwordLoginField\", \"text_from_file\": \"" +
                                   (dir / "none").string() + "\", \"regex\": \"x\"}}");
  EXPECT_FALSE(missing.RunHeadless());
  EXPECT_NE(missing.error().find("no file or directory"), std::string::npos) << missing.error();
}

}  // namespace
}  // namespace khela::test
