#pragma once
// PhoneAuth: sign-in with a phone number. The player types a name, a phone number and
// an email address; a one-time code sent by text message proves the number, which then
// becomes the player id exactly as typed. The player's node gets the three members of
// DataHoldr (a new player starts with 250 coins; a returning one keeps the stored
// balance and the node's other children). The save-store marker "Loged" skips the form.
//
// The code panel (OtpPanel) holds the field "OtpField", the buttons "VerifyOtp",
// "ResendOtp" and "CancelOtp", and the label OtpMessage for a wrong or expired code.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/services/cloud_database.h"

namespace khela {

class GameObject;
class InputField;
class Text;
class TextAnimation;
struct Error;

// A phone-code failure in the player's words.
std::string CodeFailureMessage(const Error& e);

class PhoneAuth : public Component {
 public:
  GameObject* NoNetWork = nullptr;
  GameObject* Loading = nullptr;
  Text* DT = nullptr;
  DatabaseReference DBreference;
  Color Red{0.9f, 0.3f, 0.3f, 1};
  InputField* PlayerName = nullptr;
  InputField* phoneNumber = nullptr;
  InputField* Gamil = nullptr;

  // The one-time code screens.
  GameObject* OtpPanel = nullptr;
  InputField* OtpField = nullptr;
  Text* OtpMessage = nullptr;
  // The progress text run while the code is checked (scene data).
  TextAnimation* animation = nullptr;

  void ChackLgin();
  void VerifyOtp();
  void ResendOtp();
  void CancelOtp();
  void Restart();
  void Quit();

  bool ready() const { return DBreference.valid(); }
  bool checking() const { return checking_; }
  // The number the pending code was sent to ("" when none).
  const std::string& pendingNumber() const { return number_; }

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  bool checking_ = false;  // the start-up check has not answered yet
  Routine SendCode(std::string number);
  // A press while the start-up check still runs waits for it, then sends (or says why not).
  Routine SendWhenReady(std::string number);
  Routine CheckCode(std::string code);
  Routine ChackUser(std::string PlayerID);
  void Login(int32_t Amount);
  Routine Update_username(std::string data, std::string PlayerID);
  void Fail(Text* label, const std::string& message);
  // The code panel's line: news in ink, a refusal in red.
  void SayOnCodePanel(const std::string& text, bool refusal);

  std::string verificationId_;
  std::string number_, name_, email_;
  bool busy_ = false;
};

}  // namespace khela
