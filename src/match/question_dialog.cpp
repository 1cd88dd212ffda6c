/*
 * Stores a message and two handlers, shows the panel, and on an answer runs the matching handler,
 * if one was given, before hiding the panel.
 */
#include "match/question_dialog.h"

#include "platform/engine/game_object.h"
#include "platform/ui/text.h"

namespace khela {

void QuestionDialog::ShowDialog(const std::string& msg, OnYesClicked yes, OnNoClicked no) {
  if (textMsg) textMsg->text = msg;
  onYesCallback = std::move(yes);
  onNoCallback = std::move(no);
  gameObject().SetActive(true);
}

void QuestionDialog::Yes() {
  if (onYesCallback) onYesCallback();
  gameObject().SetActive(false);
}

void QuestionDialog::No() {
  if (onNoCallback) onNoCallback();
  gameObject().SetActive(false);
}

}  // namespace khela
