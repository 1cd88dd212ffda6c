#pragma once
// AuthManager: the email side of the sign-in scene. It resumes a kept sign-in, runs the
// sign-in, registration and password-reset forms, creates the player's record at
// registration, reads it at sign-in, stores the player's identity in the save store,
// sets the local balance and opens the main menu. It watches the network and reloads
// the scene when the network comes back.
//
// Busy state: Waitng is set while a step runs; the three form buttons are ignored
// meanwhile. Every failure ends the busy state with a message on the form's label.
// When reading the balance of a kept sign-in fails, the busy panel offers a retry
// ("RetryLoad") and a sign-out ("LoadSignOut") instead of staying up for good.
#include <optional>
#include <string>

#include "accounts/player_records.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/services/auth.h"
#include "platform/services/cloud_database.h"

namespace khela {

class GameObject;
class InputField;
class Slider;
class Text;
class UpdateDownload;

class AuthManager : public Component {
 public:
  Event<> GotPlayerData;

  GameObject* NoNetwork = nullptr;
  GameObject* Loading = nullptr;
  Text* LoadingTime = nullptr;
  // Shown inside Loading when the kept sign-in's balance could not be read.
  GameObject* LoadFailed = nullptr;
  int TarGetTime = 10;
  bool Waitng = false;
  bool NeedRestart = false;
  DependencyStatus dependencyStatus = DependencyStatus::Unreachable;
  Auth* auth = nullptr;
  std::optional<UserInfo> User;
  DatabaseReference DBreference;

  InputField* emailLoginField = nullptr;
  InputField* passwordLoginField = nullptr;
  InputField* passwordLoginVerifyField = nullptr;
  Text* warningLoginText = nullptr;

  InputField* usernameRegisterField = nullptr;
  InputField* emailRegisterField = nullptr;
  InputField* passwordRegisterField = nullptr;
  InputField* passwordRegisterVerifyField = nullptr;
  InputField* RegisterPhone = nullptr;
  Text* warningRegisterText = nullptr;

  UploadProfile uploadProfile;
  UploadProfile DownloadedProfile;

  // The update window's download (scene data).
  UpdateDownload* update = nullptr;

  // Button handlers.
  void LoginButton();
  void RegisterButton();
  void ForgetButton();
  void DownloadUpdate();
  void RetryLoad();
  void LoadSignOut();

  // True once the start-up check has handed over the services.
  bool ready() const { return auth != nullptr; }

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  Routine Login(std::string email, std::string password);
  Routine Register(std::string email, std::string password, std::string username, std::string PhoneNumber);
  Routine Forget(std::string email);
  Routine DownloadProfile(std::string PlayerID);
  Routine Uploadprofile(std::string data, std::string PlayerID);
  Routine LoadCoinData();
  Routine UpdateCrotoin();
  Routine WaitForServices();
  Routine Timer();

  // Starts the countdown and the busy state; false (and a message) when the services
  // are not there or a step already runs.
  bool Begin(Text* warning);
  void EndBusy(Text* warning, const std::string& message);
  void StoreIdentity(const std::string& playerId, const UploadProfile& profile);
  // The record of an account that has none yet: its name (or the email's local part),
  // email and phone, and the sign-up coins.
  static UploadProfile FirstRecord(const UserInfo& user);

  bool checking_ = false;
  bool formStep_ = false;  // a form button's step runs
};

}  // namespace khela
