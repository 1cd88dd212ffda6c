#pragma once
// The demo scene: a camera over a few sprites (rectangle, circle, wedge, polygon,
// picture) and a canvas with a name field, a "Greet" button and a greeting label.
//
// Objects a script or test reaches by name:
//   "nameField"      the InputField for the player's name
//   "Greet"          the Button; a click shows "Hello, <name>" on the label
//   "greetingLabel"  the Text
namespace khela {

class Engine;

void BuildDemoScene(Engine& engine);

}  // namespace khela
