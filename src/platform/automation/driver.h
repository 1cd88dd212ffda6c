#pragma once
// Driver: works a live Engine by object names, the way a player would.
//
// Targets are an exact object name ("LoginButton") or a child path ("Panel/Form/Send");
// inactive objects are found too, so that a failure can say why.
//
// A click is a real pointer press and release at the centre of the target's rectangle,
// routed by the EventSystem exactly like a player's tap. Before pressing, the driver
// checks that the press would reach the target, so a missing, inactive, disabled,
// non-interactable, off-screen or covered target fails with a reason and nothing is
// pressed. Typing puts text into an input field as if typed (each character through
// the field's filter, raising its change events, then the end of the edit).
//
// Two ways to use it:
// - Synchronously (tests): Click, Type, SetToggle, PressKey, Tap, Wait*, which tick the
//   engine themselves on the driver's fixed frame time.
// - From a loop someone else owns (the app's window or headless loop): make an Action
//   (MakeClick, MakeWait...) and call its Before() before each engine.Tick and After()
//   after it until one of them returns a result. ScriptRunner does this.
// Waits and timeouts count app time: the engine's unscaled clock.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/input.h"
#include "platform/engine/math.h"

namespace khela {

class Engine;
class GameObject;
class Selectable;

// The outcome of a driver action or check. `message`: why it failed, or for a check,
// what was seen ("\"Status\" shows \"Wrong Password\"").
struct DriveResult {
  bool ok = true;
  std::string message;
  explicit operator bool() const { return ok; }
  static DriveResult Ok(std::string seen = {}) { return {true, std::move(seen)}; }
  static DriveResult Fail(std::string why) { return {false, std::move(why)}; }
};

enum class TextMatch { Equals, Contains };

class Driver;

// Something the driver does over one or more frames.
class Action {
 public:
  virtual ~Action() = default;
  // Before a frame: queues the frame's input. A result means the action is finished.
  virtual std::optional<DriveResult> Before(Driver& d) = 0;
  // After the frame: looks at what happened. A result means the action is finished.
  virtual std::optional<DriveResult> After(Driver& d) = 0;
};

class Driver {
 public:
  explicit Driver(Engine& engine, double frameSeconds = 1.0 / 60.0);

  Engine& engine() const { return engine_; }
  double frameSeconds() const { return dt_; }

  // --- finding and reading (no frame passes) ---
  GameObject* Find(std::string_view target) const;
  // "Canvas/Panel/LoginButton"
  static std::string PathOf(const GameObject& object);
  // A label's text: the target's Text, else its InputField's text, else the first
  // active Text below it.
  std::optional<std::string> ReadText(std::string_view target) const;

  DriveResult CheckText(std::string_view target, TextMatch match, std::string_view expected) const;
  DriveResult CheckActive(std::string_view target, bool active) const;
  DriveResult CheckScene(int index) const;

  // Whether a press at the centre of the target's rectangle would reach it. On
  // success gives the screen point and the selectable.
  DriveResult Aim(std::string_view target, Vec2* screenPoint = nullptr, Selectable** selectable = nullptr) const;
  // The screen point of a world point (through the main camera).
  Vec2 WorldToScreen(Vec2 world) const;
  // The screen point of an object: its rectangle's centre for a widget, else its
  // world position.
  DriveResult ScreenPointOf(std::string_view target, Vec2* screenPoint) const;

  // Types into an input field at once (no frame passes): focuses it, replaces its text
  // character by character through its filter and ends the edit.
  DriveResult Type(std::string_view target, std::string_view text);

  // --- actions, for a loop someone else owns ---
  static std::unique_ptr<Action> MakeClick(std::string target);
  static std::unique_ptr<Action> MakeToggle(std::string target, bool on);
  static std::unique_ptr<Action> MakeKey(Key key);
  static std::unique_ptr<Action> MakeTap(Vec2 world);
  static std::unique_ptr<Action> MakeTap(std::string target);
  static std::unique_ptr<Action> MakeWait(double seconds);
  // Finishes as soon as `check` holds; fails with "timed out after N s; <seen>".
  static std::unique_ptr<Action> MakeWaitUntil(std::function<DriveResult(const Driver&)> check, double timeout);

  // Runs an action to its end, ticking the engine on the driver's frame time.
  DriveResult Run(Action& action);

  // --- synchronous forms (tick the engine) ---
  DriveResult Click(std::string_view target);
  DriveResult SetToggle(std::string_view target, bool on);
  void PressKey(Key key);
  void Tap(Vec2 world);
  DriveResult Tap(std::string_view target);
  void Wait(double seconds);
  DriveResult WaitScene(int index, double timeout);
  DriveResult WaitText(std::string_view target, TextMatch match, std::string expected, double timeout);
  DriveResult WaitActive(std::string_view target, bool active, double timeout);
  void Step(int frames = 1);

 private:
  Engine& engine_;
  double dt_;
};

}  // namespace khela
