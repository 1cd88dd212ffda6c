#pragma once
// TextAnimation: the animated progress texts of the sign-in screens. Each start method
// cancels the running cycle and moves the label one step along "base" -> "base." ->
// "base.." -> "base..." -> "base" every 0.5 s, the first step 0.1 s after the call.
// An empty label becomes the base text; a label showing anything else is left alone.
#include <string>

#include "platform/engine/component.h"

namespace khela {

class Text;

class TextAnimation : public Component {
 public:
  Text* TextToDisplay = nullptr;

  void verify_otp();
  void UpdateUserName();
  void LoadingMenuScene();
  void GettingCoinData();

  // One step of the cycle made from `base` (what each repeating step does).
  static std::string NextText(const std::string& current, const std::string& base);

 private:
  void StartCycle(std::string base, bool logCalling);
};

}  // namespace khela
