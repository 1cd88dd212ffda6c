#pragma once
// QuestionDialog: a yes/no panel that shows a message and calls back the answer's
// handler. The handlers stay stored after an answer until the next ShowDialog.
#include <functional>
#include <string>

#include "platform/engine/component.h"

namespace khela {

class Text;

class QuestionDialog : public Component {
 public:
  using OnYesClicked = std::function<void()>;
  using OnNoClicked = std::function<void()>;

  OnYesClicked onYesCallback;
  OnNoClicked onNoCallback;
  Text* textMsg = nullptr;

  void ShowDialog(const std::string& msg, OnYesClicked yesCallback, OnNoClicked noCallback);
  void Yes();
  void No();
};

}  // namespace khela
