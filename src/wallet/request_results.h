#pragma once
// RequestResults: tells the player, on the main menu, what became of each deposit and
// withdrawal request: the server's decisions at users/{id}/Deposit Result and
// users/{id}/WithDraw Result ({amount}/{time} = "Accepted" or "Rejected"). Each decision
// is shown once, oldest first, one message at a time until the player dismisses it;
// what was shown is remembered in the settings (for this player, across restarts and
// sign-outs), so a decision is never shown twice on this device. Decisions arriving
// while the menu is open are shown as they come.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/services/cloud_database.h"

namespace khela {

class GameObject;
class Settings;
class Text;

struct RequestResult {
  enum class Kind { Deposit, Withdrawal };
  Kind kind = Kind::Deposit;
  std::string amount;  // the request's Amount in decimal, or "invalid"
  std::string time;    // the server's "HH:mm dd MMMM, yyyy" (UTC)
  bool accepted = false;
};

// The decisions stored under one player's result node (`Deposit Result` or `WithDraw
// Result`); values other than "Accepted" and "Rejected" are left out.
std::vector<RequestResult> ReadRequestResults(RequestResult::Kind kind, const DataSnapshot& node);
// The message that tells the player about one decision (English; the table translates).
std::string RequestResultMessage(const RequestResult& result);
// A sortable number for the server's time key (0 when it is not one).
int64_t RequestResultTimeOrder(const std::string& time);

// What this device has shown: one mark a decision, made from the player's id and the
// decision (nothing readable is stored), the newest kShownLimit kept.
class ShownResults {
 public:
  static constexpr size_t kShownLimit = 512;
  explicit ShownResults(Settings& settings) : settings_(settings) {}
  bool Has(const std::string& playerId, const RequestResult& result) const;
  void Add(const std::string& playerId, const RequestResult& result);

 private:
  static std::string Mark(const std::string& playerId, const RequestResult& result);
  Settings& settings_;
};

// The result listeners of the latest menu, kept per engine: the next menu ends them
// while the connection is sure to be up (never a menu's OnDestroy, which may run after
// the app let its connection go). Their callbacks reach only a living menu.
struct RequestResultListeners {
  explicit RequestResultListeners(Engine&) {}
  std::vector<std::pair<DatabaseReference, ValueListenerId>> live;
  void RemoveAll();
};

class RequestResults : public Component {
 public:
  static constexpr const char* kDepositNode = "Deposit Result";
  static constexpr const char* kWithdrawalNode = "WithDraw Result";

  Ref<GameObject> panel;  // shown while a message is up
  Ref<Text> message;

  // The player's OK: the message goes, the next one (if any) comes.
  void Dismiss();
  size_t waiting() const { return queue_.size(); }

 protected:
  void OnStart() override;

 private:
  void Take(RequestResult::Kind kind, const DataSnapshot& node);
  void ShowNext();

  std::string playerId_;
  std::deque<RequestResult> queue_;
};

}  // namespace khela
