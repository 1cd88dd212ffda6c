#pragma once
// SignInFlow: the sign-in scene's own glue: which form shows (email sign-in,
// registration, phone), and the step after a completed registration: the picture step
// ("PicturePanel"), left with "SkipPicture", which opens the main menu.
#include "platform/engine/component.h"

namespace khela {

class AuthManager;
class GameObject;
class TextAnimation;

class SignInFlow : public Component {
 public:
  GameObject* LoginPanel = nullptr;
  GameObject* RegisterPanel = nullptr;
  GameObject* PhonePanel = nullptr;
  GameObject* PicturePanel = nullptr;
  GameObject* UpdateWindow = nullptr;
  AuthManager* authManager = nullptr;
  TextAnimation* loadingText = nullptr;

  void ShowLogin();
  void ShowRegister();
  void ShowPhone();
  void SkipPicture();
  void ShowUpdate();
  void CloseUpdate();

 protected:
  void OnStart() override;

 private:
  void Only(GameObject* panel);
};

}  // namespace khela
