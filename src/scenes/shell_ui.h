#pragma once
// The shell's scene data: the object "CanvasAll" with its labels, the Down bar, the
// wallet window frames, the NoNetwork panel and the return button. The main menu and
// the match scene each carry a copy; the first one stays (AllCanvas), later copies
// remove themselves.
namespace khela {

class AllCanvas;
class Button;
class Engine;

AllCanvas& BuildShell(Engine& engine);
// A button of the shell's Down bar ("RewardedAd", "RewardWheel", ...) on the shell that
// stays: the surviving one when there is one, else `fresh`.
Button* ShellButton(Engine& engine, AllCanvas& fresh, const char* name);

}  // namespace khela
