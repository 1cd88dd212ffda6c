#pragma once
// WithDraw: the withdrawal form of the shell's withdrawal window. SetAount turns the
// typed coins into their worth in BDT (200 coins a taka, single precision, truncated);
// SendRequest checks 1999 <= coins <= the balance, a phone number, a service and the
// network, then files the request through the server's "withdraw.request" operation,
// which charges the coins and records the request in one step, and shows the balance
// the server answers at once.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/services/cloud_database.h"

namespace khela {

class GameObject;
class InputField;
class Text;
class Toggle;

// The withdrawal request as sent: four texts, the toggles as "True" or "False".
struct WindrawRequest {
  std::string haveBkash = "False";
  std::string HaveNagad = "False";
  std::string PhoneNumber;
  std::string Amount;
};

// The coins and their BDT worth of a typed amount; nullopt when it is not a number (or
// lies beyond what a balance can hold).
struct CoinWorth {
  int32_t coins = 0;
  int32_t bdt = 0;
};
std::optional<CoinWorth> WorthOf(std::string_view text);

class WithDraw : public Component {
 public:
  static constexpr int32_t kSmallest = 1999;
  static constexpr const char* kInvalid = "Fill all or Chack your network";
  static constexpr const char* kOpen = "Can't send another withdraw request before finish one";

  int32_t m_SetCoin = 0;
  int32_t Amount = 0;  // BDT
  Text* CalculateAmount = nullptr;
  InputField* PhoneNumber = nullptr;
  Toggle* BkashToggle = nullptr;
  Toggle* NagadToggle = nullptr;
  GameObject* Loading = nullptr;
  GameObject* Succ = nullptr;
  Text* Error = nullptr;
  Event<> Complete;  // a request was filed
  WindrawRequest windrawRequest;
  DatabaseReference DBreference;

  void SetAount(const std::string& field);
  void SendRequest();
  void InitializeDatabase(DatabaseReference root);

 protected:
  void OnCreate() override;
  void OnStart() override;
  // A window closed mid-send stops the routine: the next opening starts afresh.
  void OnDisable() override;

 private:
  Routine SendRequestCrotine();
  void Say(const std::string& message);
  bool sending_ = false;
};

// WithDrawRate: shows `Getoin` less ten per cent, truncated, followed by " BDT." on the
// label of its own object.
class WithDrawRate : public Component {
 public:
  float Getoin = 1000;

 protected:
  void OnStart() override;
};

int32_t RateFigure(float getoin);

}  // namespace khela
