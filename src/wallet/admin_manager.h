#pragma once
// AdminManager: the console's login. Login sends the typed code to the server
// ("admin.unlock" through Auth::UnlockAdmin), which compares it with the stored code and
// grants this connection the admin role; the client never reads the code. While the
// answer is awaited a timer runs: after 15 s without one it shows InternetNai. The
// timer stops once an answer came, so a granted login never ends on the no-connection
// indicator. Granted: the login panel goes, the console shows and its lists start.
#include "platform/engine/component.h"
#include "platform/services/cloud_database.h"

namespace khela {

class CanvasGroup;
class GameObject;
class GetRequestInfo;
class InputField;
class Text;

class AdminManager : public Component {
 public:
  static constexpr double kLoginTimeout = 15;

  InputField* LogInCode = nullptr;
  Text* LogError = nullptr;
  GameObject* Loading = nullptr;
  GameObject* InternetNai = nullptr;
  GameObject* ToDisable = nullptr;
  CanvasGroup* ToEndble = nullptr;
  GetRequestInfo* requestInfo = nullptr;
  bool login = false;
  DatabaseReference DBreference;

  void Login();
  // Back to the first scene (sign-in, which goes on to the menu with a kept sign-in).
  void Reload();
  void QuitScene();
  void InitializeDatabase(DatabaseReference root);

 protected:
  void OnCreate() override;

 private:
  Routine LoginRoutine(std::string code);
  Routine LoginTimer();
  void StopTimer();
  RoutineId timer_ = 0;
  bool trying_ = false;
};

}  // namespace khela
