#pragma once
// CopyCode: Copy() puts the text of its label on the system clipboard (a room code or a
// player id that a friend types elsewhere). Without a label nothing is copied.
#include "platform/engine/component.h"
#include "platform/engine/object.h"

namespace khela {

class Text;

class CopyCode : public Component {
 public:
  Ref<Text> Text_;

  void Copy();
};

}  // namespace khela
