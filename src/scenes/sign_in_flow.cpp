/*
 * Shows one form of the sign-in scene at a time and moves on to the picture step when AuthManager
 * raises GotPlayerData. The pointers have to be set before OnStart, which subscribes only if
 * authManager is there.
 */
#include "scenes/sign_in_flow.h"

#include "accounts/auth_manager.h"
#include "accounts/text_animation.h"
#include "platform/engine/engine.h"

namespace khela {

void SignInFlow::OnStart() {
  if (loadingText) loadingText->LoadingMenuScene();
  if (authManager) {
    Ref<SignInFlow> self(this);
    // A completed registration leaves the busy state to its listeners: the busy panel
    // goes and the picture step comes.
    authManager->GotPlayerData.Add([self] {
      // The event can fire after this component is gone; the Ref then tests false.
      if (!self) return;
      if (self->authManager) {
        self->authManager->Waitng = false;
        self->authManager->TarGetTime = 0;
        if (self->authManager->Loading) self->authManager->Loading->SetActive(false);
      }
      self->Only(self->PicturePanel);
    });
  }
}

// Panels that were not set are skipped; a null argument hides them all.
void SignInFlow::Only(GameObject* panel) {
  for (GameObject* p : {LoginPanel, RegisterPanel, PhonePanel, PicturePanel})
    if (p) p->SetActive(p == panel);
}

void SignInFlow::ShowLogin() { Only(LoginPanel); }
void SignInFlow::ShowRegister() { Only(RegisterPanel); }
void SignInFlow::ShowPhone() { Only(PhonePanel); }

void SignInFlow::ShowUpdate() {
  if (UpdateWindow) UpdateWindow->SetActive(true);
}

void SignInFlow::CloseUpdate() {
  if (UpdateWindow) UpdateWindow->SetActive(false);
}

void SignInFlow::SkipPicture() { engine().LoadScene(1); }

}  // namespace khela
