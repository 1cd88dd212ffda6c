#pragma once
// DemoGreeter: greets the name typed into its field on its label when Greet runs.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/object.h"

namespace khela {

class Button;
class InputField;
class Text;

class DemoGreeter : public Component {
 public:
  Ref<InputField> nameField;
  Ref<Text> greetingLabel;
  Ref<Button> greetButton;

  // "Hello, <name>" for a name, or a prompt when the field holds none.
  static std::string Greeting(const std::string& name);
  void Greet();

 protected:
  void OnStart() override;
  void OnDestroy() override;

 private:
  int clickHandle_ = 0;
};

}  // namespace khela
