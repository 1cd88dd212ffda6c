#include "app/app_session.h"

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

bool AppSession::LoadScript(const std::string& path, std::string& error) {
  error = "cannot run " + path + ": scripts are not wired in yet";
  return false;
}

void AppSession::BeforeTick() {}

bool AppSession::AfterTick() {
  if (over_) return false;
  ++frames_;
  if (engine_.quitRequested()) {
    End(engine_.exitCode());
  } else if (frameLimit_ >= 0 && frames_ >= frameLimit_) {
    End(0);
  }
  return !over_;
}

int RunHeadless(Engine& engine, AppSession& session) {
  if (session.over()) return session.exitCode();
  do {
    session.BeforeTick();
    engine.Tick(kHeadlessStep);
  } while (session.AfterTick());
  return session.exitCode();
}

}  // namespace khela
