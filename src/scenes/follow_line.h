#pragma once
// FollowLine: keeps a display line in step with a value read every frame (a figure a
// form holds, the balance): `text` says what the line shows for it now.
#include <functional>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/ui/text.h"

namespace khela {

class FollowLine : public Component {
 public:
  Text* line = nullptr;
  std::function<std::string()> text;

 protected:
  void OnLateUpdate() override {
    if (line && text) line->text = text();
  }
};

// Adds a FollowLine for `line` to `host` (an object that lives as long as the line).
inline void Follow(GameObject& host, Text& line, std::function<std::string()> text) {
  FollowLine& f = host.AddComponent<FollowLine>();
  f.line = &line;
  f.text = std::move(text);
}

}  // namespace khela
