#pragma once
// Nagad: the deposit form of the shell's deposit window. The player paid by bKash or
// Nagad outside the app and asks here for the coins: the paying phone number, the
// transaction id and the amount. RequestCoin checks that the three fields are filled
// (else one message on the shared pop-up, in red) and files the request through the
// server's "deposit.request" operation, which keeps one open request per player. No
// coins move here; an administrator decides the request in the console. Beside each
// toggle it shows the operator's number to pay to, read from "deposit.payTo".
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/services/cloud_database.h"

namespace khela {

class GameObject;
class InputField;
class PopUpHost;
class Text;
class Toggle;

// The deposit request as sent: five texts, the toggles as "True" or "False".
struct CoinRequest {
  std::string ByBkash = "False";
  std::string ByNagad = "False";
  std::string PhoneNumber;
  std::string Amount;
  std::string Transaction;
};

class Nagad : public Component {
 public:
  static constexpr const char* kOpen = "Can't send another request before finish one";
  // The server's words for a payment reference that bought coins before.
  static constexpr const char* kUsedReference = "This Transaction ID was already used. Check the ID of your payment";
  static constexpr const char* kPayToUnset = "Not set by the operator";

  Toggle* m_haveBkash = nullptr;
  Toggle* m_HaveNagad = nullptr;
  InputField* m_PhoneNumber = nullptr;
  InputField* m_Amount = nullptr;  // digits only (KeepDigitsOnly, scene data)
  InputField* TID = nullptr;
  Text* SuccText = nullptr;
  Text* bkashPayTo = nullptr;  // "Send to <number>", or kPayToUnset
  Text* nagadPayTo = nullptr;
  // The operators' numbers as the server gave them (empty: not set), for the copy buttons.
  std::string bkashNumber;
  std::string nagadNumber;
  GameObject* Loading = nullptr;
  Event<> Complete;  // after every submission, whatever its outcome
  CoinRequest user;
  PopUpHost* customMatch = nullptr;
  DatabaseReference DBreference;

  void RequestCoin();
  void InitializeDatabase(DatabaseReference root);
  bool sending() const { return sending_; }

 protected:
  void OnCreate() override;
  // Each opening reads the numbers to pay to afresh.
  void OnEnable() override;
  // A window closed mid-send stops the routine: the next opening starts afresh.
  void OnDisable() override;

 private:
  Routine SendRequest();
  Routine ShowPayTo();
  bool sending_ = false;
};

}  // namespace khela
