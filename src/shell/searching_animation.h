#pragma once
// SearchingAnimation: while a match is searched for, cycles its label through
// "Player for Searching", one, two and three dots, every 0.5 s from 0.1 s after start.
// A label with any other text, or none, is left alone.
#include <string>

#include "platform/engine/component.h"

namespace khela {

class Text;

class SearchingAnimation : public Component {
 public:
  static constexpr const char* kBase = "Player for Searching";
  Text* Text_ = nullptr;
  // The next text of the cycle, or `current` itself when it is not part of it.
  static std::string Next(const std::string& current);

 protected:
  void OnStart() override;
};

}  // namespace khela
