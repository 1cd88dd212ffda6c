#pragma once
// Input for one frame, injected by the desktop backend or by a test.
// Feed* calls queue raw events; the engine latches them at the start of each Tick,
// and the queries then describe that frame. Screen points are pixels, origin top-left.
#include <set>
#include <string>
#include <string_view>

#include "platform/engine/math.h"

namespace khela {

enum class Key {
  Unknown, Escape, Return, Backspace, Tab, Space, Delete, Left, Right, Up, Down, Home, End, Shift,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  PageUp, PageDown,
};

// "Escape", "Return", "L", "5"... Unknown for anything else.
Key KeyFromName(std::string_view name);
std::string_view KeyName(Key key);

class Input {
 public:
  // --- queries: the current frame ---
  Vec2 PointerPosition() const { return position_; }
  bool PointerPressed() const { return pressedNow_; }   // went down this frame
  bool PointerReleased() const { return releasedNow_; } // went up this frame
  bool PointerHeld() const { return held_; }
  // The game's view of the keyboard: empty while a text field has it (see SetTextEntry).
  bool KeyPressed(Key k) const { return !TextEntry() && !hiddenKeys_.count(k) && FieldKeyPressed(k); }
  bool KeyHeld(Key k) const { return !TextEntry() && !hiddenKeys_.count(k) && FieldKeyHeld(k); }
  const std::string& TypedText() const { return typedNow_; }
  // What the desktop's input method is composing and has not committed yet (shown in
  // the focused field; it arrives as typed text once committed). Empty when nothing is.
  const std::string& CompositionText() const { return compositionNow_; }
  bool AnyKeyPressed() const;

  // --- the keyboard's owner ---
  // While a text field has the focus the keys are its own: the game's queries above see
  // no key at all, so no game or debug key acts on what the player types (an "A" in a
  // name, a Return that ends the edit). The focused field and the interface's key routing
  // read the keys through the Field* queries. A field that took the keyboard at any time
  // in a frame keeps it for the rest of that frame, and a key held down then stays hidden
  // from the game until it is released.
  void SetTextEntry(const void* field, bool on);
  bool TextEntry() const { return textEntryNow_ || textEntryOwner_ != nullptr; }
  bool FieldKeyPressed(Key k) const { return keysPressedNow_.count(k) > 0; }
  bool FieldKeyHeld(Key k) const { return keysHeld_.count(k) > 0; }
  bool FieldAnyKeyPressed() const { return !keysPressedNow_.empty(); }
  // Wheel notches this frame: positive away from the player (scroll up), negative towards.
  float WheelDelta() const { return wheelNow_; }

  // --- feeding: applied at the next frame ---
  void FeedPointerMove(Vec2 screen);
  void FeedPointerPress(Vec2 screen);
  void FeedPointerRelease(Vec2 screen);
  void FeedKeyDown(Key k);
  void FeedKeyUp(Key k);
  void FeedText(std::string_view utf8);
  void FeedWheel(float notches);
  void FeedComposition(std::string_view utf8);

  // Called by the engine at the start of a frame.
  void Latch();

 private:
  Vec2 position_;
  bool held_ = false, pressedNow_ = false, releasedNow_ = false;
  std::set<Key> keysHeld_, keysPressedNow_;
  std::string typedNow_;
  float wheelNow_ = 0;
  std::string compositionNow_;
  const void* textEntryOwner_ = nullptr;
  bool textEntryNow_ = false;  // a field had the keyboard at the latch or since
  std::set<Key> hiddenKeys_;   // held since a field had the keyboard

  // queued since the last latch
  Vec2 nextPosition_;
  bool heldNext_ = false, pressQueued_ = false, releaseQueued_ = false;
  std::set<Key> keysDownQueued_, keysUpQueued_;
  std::string typedQueued_;
  float wheelQueued_ = 0;
  std::string compositionQueued_;
};

}  // namespace khela
