#pragma once
// AppSession: what the app does around every engine tick, the same with or without a
// window: step the script, count frames, and decide when the run is over and with
// which exit code.
//
// The run ends when the script has run its last step (exit 0), a step fails (exit 1,
// the runner's message on stderr), the frame limit is reached (exit 0) or the engine
// asks to quit (its exit code). With neither script nor limit it lasts until the
// engine quits (or the window is closed).
#include <chrono>
#include <memory>
#include <string>

#include "app/script_values.h"

namespace khela {

class Engine;
class ScriptRunner;

class AppSession {
 public:
  // frameLimit < 0: no limit.
  AppSession(Engine& engine, int frameLimit);
  ~AppSession();

  // Reads the script, its ${NAME} values filled in from `values`; false with the
  // reason when the file cannot be read or a value is missing. A script that does not
  // parse ends the session at once as failed (see failure()).
  bool LoadScript(const std::string& path, std::string& error, const ScriptValueLookup& values = RunScriptValues());

  void BeforeTick();
  // After a frame has run. False once the run is over.
  bool AfterTick();

  // The host loop ended on its own (the window was closed): a script still running
  // fails; otherwise the run ends with 0.
  void Close(const std::string& why);

  bool over() const { return over_; }
  int exitCode() const { return exitCode_; }
  // Set when the run ended through a failed step.
  const std::string& failure() const { return failure_; }
  int framesRun() const { return frames_; }
  // The closing line of a script that passed ("script passed: 14 steps in 1.6 s", the
  // wall time from its load); empty otherwise.
  std::string PassedLine() const;
  ScriptRunner* script() const { return script_.get(); }

 private:
  void End(int code);
  void CheckScript();

  Engine& engine_;
  int frameLimit_;
  int frames_ = 0;
  std::unique_ptr<ScriptRunner> script_;
  bool over_ = false;
  int exitCode_ = 0;
  std::string failure_;
  std::chrono::steady_clock::time_point scriptStart_{}, scriptEnd_{};
};

// Runs frames of exactly 1/60 s back to back, never waiting, until the session is over.
int RunHeadless(Engine& engine, AppSession& session);
constexpr double kHeadlessStep = 1.0 / 60.0;
// The same frames, each taking at least kHeadlessStep of wall time: for a run that
// talks to a server, whose answers come in real time.
int RunHeadlessPaced(Engine& engine, AppSession& session);

}  // namespace khela
