/*
 * Buffers raw pointer, key, text and wheel events and turns them into one stable picture per
 * frame. The Feed calls write only to the queued fields; Latch moves those into the current-frame
 * fields that the queries read, so it must run once before a frame's queries. Ownership of the
 * keyboard by a text field is shared state that decides whether game queries see keys.
 */
#include "platform/engine/input.h"

#include <array>
#include <utility>

namespace khela {
namespace {

struct KeyEntry {
  Key key;
  std::string_view name;
};

constexpr std::array<KeyEntry, 16> kNamed{{
    {Key::Escape, "Escape"}, {Key::Return, "Return"}, {Key::Backspace, "Backspace"},
    {Key::Tab, "Tab"}, {Key::Space, "Space"}, {Key::Delete, "Delete"}, {Key::Left, "Left"},
    {Key::Right, "Right"}, {Key::Up, "Up"}, {Key::Down, "Down"}, {Key::Home, "Home"},
    {Key::End, "End"}, {Key::PageUp, "PageUp"}, {Key::PageDown, "PageDown"}, {Key::Shift, "Shift"},
    {Key::Unknown, "Unknown"},
}};

constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kDigits = "0123456789";

}  // namespace

// Matching is case-sensitive for the named keys but not for single letters: "c" becomes 'C', index
// 2, so Key::A + 2 = Key::C. This relies on letters and digits being contiguous and in order in
// the enum.
Key KeyFromName(std::string_view name) {
  for (const auto& e : kNamed)
    if (e.name == name) return e.key;
  if (name == "Enter") return Key::Return;
  if (name.size() == 1) {
    char c = name[0];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (auto i = kLetters.find(c); i != std::string_view::npos)
      return static_cast<Key>(static_cast<int>(Key::A) + static_cast<int>(i));
    if (auto i = kDigits.find(c); i != std::string_view::npos)
      return static_cast<Key>(static_cast<int>(Key::Num0) + static_cast<int>(i));
  }
  return Key::Unknown;
}

std::string_view KeyName(Key key) {
  for (const auto& e : kNamed)
    if (e.key == key) return e.name;
  int k = static_cast<int>(key);
  if (k >= static_cast<int>(Key::A) && k <= static_cast<int>(Key::Z))
    return kLetters.substr(k - static_cast<int>(Key::A), 1);
  if (k >= static_cast<int>(Key::Num0) && k <= static_cast<int>(Key::Num9))
    return kDigits.substr(k - static_cast<int>(Key::Num0), 1);
  return "Unknown";
}

void Input::FeedPointerMove(Vec2 screen) { nextPosition_ = screen; }

void Input::FeedPointerPress(Vec2 screen) {
  nextPosition_ = screen;
  pressQueued_ = true;
  // Unlike the queued flags, this level persists across latches until a release is fed.
  heldNext_ = true;
}

void Input::FeedPointerRelease(Vec2 screen) {
  nextPosition_ = screen;
  releaseQueued_ = true;
  heldNext_ = false;
}

void Input::FeedKeyDown(Key k) { keysDownQueued_.insert(k); }
void Input::FeedKeyUp(Key k) { keysUpQueued_.insert(k); }
void Input::FeedText(std::string_view utf8) {
  typedQueued_ += utf8;
  compositionQueued_.clear();  // committed: the composition became this text
}
void Input::FeedComposition(std::string_view utf8) { compositionQueued_ = utf8; }

bool Input::AnyKeyPressed() const {
  if (TextEntry()) return false;
  for (Key k : keysPressedNow_)
    if (!hiddenKeys_.count(k)) return true;
  return false;
}

// Only the current owner can give the keyboard up, so when focus moves from A to B, a late release
// from A leaves B in charge. Releasing leaves textEntryNow_ set, which hides keys for the rest of
// the frame.
void Input::SetTextEntry(const void* field, bool on) {
  if (on) {
    textEntryOwner_ = field;
    textEntryNow_ = true;
  } else if (textEntryOwner_ == field) {
    textEntryOwner_ = nullptr;
  }
}

void Input::Latch() {
  // Keys that were down while a field had the keyboard stay the field's until released:
  // the Escape or Return that ended an edit is not seen held by game code afterwards.
  if (TextEntry()) hiddenKeys_.insert(keysHeld_.begin(), keysHeld_.end());
  // Must follow the check above, which still needs last frame's value to catch a field that has
  // since let go.
  textEntryNow_ = textEntryOwner_ != nullptr;
  position_ = nextPosition_;
  pressedNow_ = std::exchange(pressQueued_, false);
  releasedNow_ = std::exchange(releaseQueued_, false);
  // A press and release queued in the same frame count as a press now, held for no frame.
  held_ = heldNext_;
  keysPressedNow_.clear();
  for (Key k : keysDownQueued_) {
    // A repeated key-down for a held key is not a new press.
    if (!keysHeld_.count(k)) keysPressedNow_.insert(k);
    keysHeld_.insert(k);
  }
  // Releases come after presses, so a tap within one frame counts as pressed but not held.
  for (Key k : keysUpQueued_) keysHeld_.erase(k);
  std::erase_if(hiddenKeys_, [this](Key k) { return !keysHeld_.count(k); });
  keysDownQueued_.clear();
  keysUpQueued_.clear();
  typedNow_ = std::exchange(typedQueued_, {});
  wheelNow_ = std::exchange(wheelQueued_, 0.0f);
  // Copied, not emptied: a composition lasts until replaced or committed.
  compositionNow_ = compositionQueued_;
}

void Input::FeedWheel(float notches) { wheelQueued_ += notches; }

}  // namespace khela
