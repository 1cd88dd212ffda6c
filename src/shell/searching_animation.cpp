/*
 * Steps the label on a repeating timer and works out each text from the one now shown, so no
 * counter has to be kept in step.
 */
#include "shell/searching_animation.h"

#include "platform/ui/text.h"

namespace khela {

std::string SearchingAnimation::Next(const std::string& current) {
  const std::string base = kBase;
  if (current == base) return base + ".";
  if (current == base + ".") return base + "..";
  if (current == base + "..") return base + "...";
  if (current == base + "...") return base;
  return current;
}

void SearchingAnimation::OnStart() {
  InvokeRepeating(0.1, 0.5, [this] {
    if (Text_) Text_->text = Next(Text_->text);
  });
}

}  // namespace khela
