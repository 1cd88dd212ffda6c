/*
 * Links a button's click to a greeting written on a label, from start until destruction.
 */
#include "scenes/demo_greeter.h"

#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"

namespace khela {

std::string DemoGreeter::Greeting(const std::string& name) {
  // True for an empty text or one of spaces only. Outer spaces of a name are kept.
  if (name.find_first_not_of(' ') == std::string::npos) return "Please type your name";
  return "Hello, " + name;
}

void DemoGreeter::Greet() {
  if (!nameField || !greetingLabel) return;
  greetingLabel->text = Greeting(nameField->text());
}

void DemoGreeter::OnStart() {
  if (greetButton) clickHandle_ = greetButton->onClick.Add([this] { Greet(); });
}

void DemoGreeter::OnDestroy() {
  if (greetButton && clickHandle_) greetButton->onClick.Remove(clickHandle_);
  clickHandle_ = 0;
}

}  // namespace khela
