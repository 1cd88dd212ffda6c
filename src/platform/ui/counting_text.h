#pragma once
// CountingText: a label for a number that counts up or down to a new value instead of
// jumping. `text` always holds the true value (what code and tests read and write); the
// label paints a number that runs from the value it showed to the new one over
// kCountSeconds (eased), then shows `text` itself. Text that is not a whole number is
// shown as it is, at once.
#include <cstdint>

#include "platform/ui/text.h"

namespace khela {

class CountingText : public Text {
 public:
  static constexpr double kCountSeconds = 0.6;

  CountingText() = default;
  explicit CountingText(std::string initial, float size = 40) : Text(std::move(initial), size) {}

  // What the label paints this frame.
  std::string Shown() const;
  bool counting() const { return counting_; }

  void Paint(DrawList& out, const PaintContext& ctx) override;

 protected:
  void OnUpdate() override;

 private:
  std::string seen_;        // the text the count is heading for
  int64_t from_ = 0, to_ = 0;
  double startedAt_ = 0;
  bool counting_ = false;
  bool hasValue_ = false;
  int64_t shownValue_ = 0;
};

}  // namespace khela
