#include "scenes/sign_in_flow.h"

#include "accounts/auth_manager.h"
#include "accounts/text_animation.h"
#include "platform/engine/engine.h"

namespace khela {

void SignInFlow::OnStart() {
  if (loadingText) loadingText->LoadingMenuScene();
  if (authManager) {
    Ref<SignInFlow> self(this);
    authManager->GotPlayerData.Add([self] {
      if (self) self->Only(self->PicturePanel);
    });
  }
}

void SignInFlow::Only(GameObject* panel) {
  for (GameObject* p : {LoginPanel, RegisterPanel, PhonePanel, PicturePanel})
    if (p) p->SetActive(p == panel);
}

void SignInFlow::ShowLogin() { Only(LoginPanel); }
void SignInFlow::ShowRegister() { Only(RegisterPanel); }
void SignInFlow::ShowPhone() { Only(PhonePanel); }

void SignInFlow::SkipPicture() {
  if (authManager) authManager->Waitng = false;
  engine().LoadScene(1);
}

}  // namespace khela
