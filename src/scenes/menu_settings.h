#pragma once
// The settings panel behind the menu's gear: the language switch, the sound on/off
// switch, the way into the admin console and Sign out, in one dialog with the kit's
// dismiss control.
namespace khela {

class Engine;
class GameObject;
class Layer;

// Builds the gear (named "SettingsButton", at the top left of `canvas`) and the hidden
// panel it opens ("SettingsPanel").
Layer& BuildMenuSettings(Engine& engine, GameObject& canvas);

}  // namespace khela
