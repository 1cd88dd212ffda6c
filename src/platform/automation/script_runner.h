#pragma once
// ScriptRunner: plays a script of driver steps against a live Engine, frame by frame on
// the engine's own clock. The caller owns the loop:
//
//   ScriptRunner runner(engine, scriptText);
//   while (!runner.finished() && !engine.quitRequested()) {
//     runner.BeforeFrame();   // runs the steps that need no frame, queues input
//     engine.Tick(dt);        // headless: a fixed dt, never a sleep; window: real time
//     runner.AfterFrame();    // looks at what the frame did
//     // (window: paint and present here; a screenshot step reads the last frame)
//   }
//   if (!runner.passed()) print runner.error();
//
// RunHeadless(dt) is that loop for a run without a window.
//
// A script is JSON, one step a line; blank lines and lines starting with # are
// skipped. The steps:
//   {"click": "Name"}                       press and release at the centre of a button
//   {"type": {"target": "Name", "text": "..."}}
//   {"type": {"target": "Name", "text_from_file": PATH, "regex": RE}}
//                                           the first match of RE (group 1 if it has one)
//                                           in the newest file under PATH, or in PATH
//   {"toggle": {"target": "Name", "on": true}}
//   {"key": "Escape"}                       held for one frame
//   {"tap": [x, y]}                         a world point
//   {"tap": "Name"}                         an object's position
//   {"wait": 1.5}                           seconds of app time
//   {"wait_scene": 1, "timeout": 10}
//   {"wait_text": {"target": "Name", "equals": "..."}, "timeout": 10}   (or "contains")
//   {"wait_active": {"target": "Name", "active": true}, "timeout": 10}
//   {"expect_text": {...}}, {"expect_active": {...}}   the same checks, at once
//   {"screenshot": "out.png"}               handed to the screenshot handler
// Names are object names or child paths "A/B/C". Timeouts default to 10 s of app time.
//
// The first failure ends the run, with a message naming the line, the step as written
// and what was seen:
//   line 4: {"wait_text": ...}: timed out after 10 s; "Status" shows "Wrong Password"
// Bad JSON and unknown steps are found when the script is loaded and fail the run the
// same way before any step runs.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/driver.h"

namespace khela {

class Engine;
struct ScriptStep;

class ScriptRunner {
 public:
  // Saves the picture of the last painted frame to `path`; returns "" when done, else
  // what went wrong. The window backend installs one; without it screenshots fail.
  using ScreenshotHandler = std::function<std::string(const std::string& path)>;

  ScriptRunner(Engine& engine, std::string_view script);
  ~ScriptRunner();
  ScriptRunner(const ScriptRunner&) = delete;
  ScriptRunner& operator=(const ScriptRunner&) = delete;

  // Reads a script file; on failure `error` says why and the result is empty.
  static std::string ReadFile(const std::string& path, std::string* error);

  void SetScreenshotHandler(ScreenshotHandler handler) { screenshot_ = std::move(handler); }

  void BeforeFrame();
  void AfterFrame();

  bool finished() const { return state_ != State::Running; }
  bool passed() const { return state_ == State::Passed; }
  const std::string& error() const { return error_; }
  size_t stepCount() const;
  // Steps finished so far.
  size_t stepsDone() const { return next_; }

  // Ends the run as failed (e.g. the app quit before the script ended).
  void Abort(const std::string& why);

  // The loop above with a fixed frame time; stops early if the app asks to quit.
  bool RunHeadless(double dt = 1.0 / 60.0);

 private:
  enum class State { Running, Passed, Failed };

  std::unique_ptr<Action> MakeAction(const ScriptStep& step, DriveResult* immediate);
  void Finish(const DriveResult& r);
  void Fail(const ScriptStep& step, const std::string& what);

  Driver driver_;
  std::vector<ScriptStep> steps_;
  size_t next_ = 0;
  std::unique_ptr<Action> current_;
  State state_ = State::Running;
  std::string error_;
  ScreenshotHandler screenshot_;
};

}  // namespace khela
