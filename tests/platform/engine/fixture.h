#pragma once
// Small helpers shared by the engine tests: a fixed 60 fps clock and a recorder.
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/log/log.h"

namespace khela::test {

constexpr double kFrame = 1.0 / 60.0;

inline void RunFrames(Engine& e, int frames, double dt = kFrame) {
  for (int i = 0; i < frames; ++i) e.Tick(dt);
}

// A component whose hooks append their names to a shared journal.
class Journal : public Component {
 public:
  explicit Journal(std::vector<std::string>* out, std::string tag = "") : out_(out), tag_(std::move(tag)) {}
  void OnCreate() override { Note("create"); }
  void OnEnable() override { Note("enable"); }
  void OnStart() override { Note("start"); }
  void OnUpdate() override { Note("update"); }
  void OnLateUpdate() override { Note("late"); }
  void OnDisable() override { Note("disable"); }
  void OnDestroy() override { Note("destroy"); }

 private:
  void Note(const char* what) { out_->push_back(tag_.empty() ? what : tag_ + ":" + what); }
  std::vector<std::string>* out_;
  std::string tag_;
};

}  // namespace khela::test
