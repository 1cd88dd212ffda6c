/*
 * Decides when a run ends and with which exit code: by the script's result, a quit request, the
 * frame limit or Close. The driver calls BeforeTick, the engine's Tick and AfterTick in that order
 * and repeats while AfterTick returns true, as both headless loops do. Once over_ is set, these
 * session calls leave the result as it is.
 */
#include "app/app_session.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/automation/script_runner.h"
#include "platform/engine/engine.h"

namespace khela {

AppSession::AppSession(Engine& engine, int frameLimit) : engine_(engine), frameLimit_(frameLimit) {
  if (frameLimit_ == 0) over_ = true;  // nothing to run (a window still paints its first frame)
}
AppSession::~AppSession() = default;

void AppSession::End(int code) {
  over_ = true;
  exitCode_ = code;
}

bool AppSession::LoadScript(const std::string& path, std::string& error, const ScriptValueLookup& values) {
  std::string readError;
  std::string text = ScriptRunner::ReadFile(path, &readError);
  // Failure is judged by the message and not by the text, so an empty file still counts as read.
  if (!readError.empty()) {
    error = readError;
    return false;
  }
  std::string valueError;
  std::optional<std::string> filled = ExpandScriptValues(text, values, valueError);
  if (!filled) {
    error = path + ": " + valueError;
    return false;
  }
  scriptStart_ = std::chrono::steady_clock::now();
  script_ = std::make_unique<ScriptRunner>(engine_, *filled);
  // A script that is finished as soon as it is built ends the session before the first tick.
  CheckScript();
  return true;
}

// A finished script ends the session: passed with 0, failed with 1 and its message.
void AppSession::CheckScript() {
  if (over_ || !script_ || !script_->finished()) return;
  if (script_->passed()) {
    scriptEnd_ = std::chrono::steady_clock::now();
    End(0);
  } else {
    failure_ = script_->error();
    End(1);
  }
}

void AppSession::BeforeTick() {
  if (over_ || !script_) return;
  script_->BeforeFrame();
}

std::string AppSession::PassedLine() const {
  if (!script_ || !script_->passed()) return {};
  // One decimal is kept: 12 steps in 2.34 seconds read "12 steps in 2.3 s".
  const double seconds = std::chrono::duration<double>(scriptEnd_ - scriptStart_).count();
  char took[32];
  std::snprintf(took, sizeof took, "%.1f", seconds);
  const size_t steps = script_->stepCount();
  return "script passed: " + std::to_string(steps) + (steps == 1 ? " step" : " steps") + " in " + took + " s";
}

bool AppSession::AfterTick() {
  if (over_) return false;
  ++frames_;
  if (script_) {
    // A step that finished in BeforeTick (e.g. a failed check) counts as well.
    script_->AfterFrame();
    CheckScript();
  }
  // The script's verdict comes first: if it finished on this frame, a quit request or the frame
  // limit no longer changes the exit code.
  if (over_) return false;
  if (engine_.quitRequested()) {
    // Quitting under a running script is a failure, even if the app asked for exit code 0.
    if (script_ && !script_->finished()) {
      script_->Abort("the app quit before the script ended");
      failure_ = script_->error();
      End(1);
    } else {
      End(engine_.exitCode());
    }
  } else if (frameLimit_ >= 0 && frames_ >= frameLimit_) {
    End(0);
  }
  return !over_;
}

void AppSession::Close(const std::string& why) {
  if (over_) return;
  if (script_ && !script_->finished()) {
    script_->Abort(why);
    failure_ = script_->error();
    End(1);
  } else {
    End(0);
  }
}

int RunHeadless(Engine& engine, AppSession& session) {
  // The loop ticks before it asks, so a session that is already over has to be caught here.
  if (session.over()) return session.exitCode();
  do {
    session.BeforeTick();
    engine.Tick(kHeadlessStep);
  } while (session.AfterTick());
  return session.exitCode();
}

int RunHeadlessPaced(Engine& engine, AppSession& session) {
  if (session.over()) return session.exitCode();
  const auto step = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(kHeadlessStep));
  auto next = std::chrono::steady_clock::now();
  do {
    session.BeforeTick();
    engine.Tick(kHeadlessStep);
    // Advanced from the schedule and not from the current time, so after a slow frame the next
    // sleeps shorten until the pace is regained.
    next += step;
    std::this_thread::sleep_until(next);
  } while (session.AfterTick());
  return session.exitCode();
}

}  // namespace khela
