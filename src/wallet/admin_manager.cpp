/*
 * Runs the console login as two routines side by side: one awaits the server's answer, the other
 * counts down to the no-connection indicator. Login starts both, trying_ blocks a second attempt
 * until the answer is in, and timer_ holds the countdown's id so that an answer can stop it. On
 * success the panels are switched, the request lists start and the component disables itself.
 */
#include "wallet/admin_manager.h"

#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/log/log.h"
#include "platform/services/auth.h"
#include "platform/services/game_services.h"
#include "platform/services/service_error.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "wallet/database_ready.h"
#include "wallet/get_request_info.h"

namespace khela {

void AdminManager::OnCreate() {
  WhenDatabaseReady(*this, [this](DatabaseReference root) { InitializeDatabase(root); });
}

void AdminManager::InitializeDatabase(DatabaseReference root) { DBreference = root; }

void AdminManager::Login() {
  if (login || trying_) return;
  trying_ = true;
  std::string code = LogInCode ? LogInCode->text() : std::string();
  StartRoutine(LoginRoutine(std::move(code)));
  // A countdown left running by an earlier attempt that failed on the link ends here, so two never
  // run at once.
  StopTimer();
  timer_ = StartRoutine(LoginTimer());
  if (LogError) LogError->text = "Waiting..";
}

void AdminManager::StopTimer() {
  if (timer_) StopRoutine(timer_);
  timer_ = 0;
  if (Loading) Loading->SetActive(false);
}

Routine AdminManager::LoginTimer() {
  if (Loading) Loading->SetActive(true);
  co_await Seconds(kLoginTimeout);
  // The countdown is over, so its id is cleared and a later StopTimer has nothing to stop.
  // LoginRoutine is not ended: an answer after the 15 s is still handled.
  timer_ = 0;
  if (InternetNai) InternetNai->SetActive(true);
  if (Loading) Loading->SetActive(false);
}

Routine AdminManager::LoginRoutine(std::string code) {
  Auth* auth = engine().Get<GameServices>().auth;
  if (!auth) {
    trying_ = false;
    if (LogError) LogError->text = "Failed to register task with no connection";
    co_return;
  }
  Task<Unit> unlock = auth->UnlockAdmin(code);
  // Overwritten before the wait, so this routine's copy does not hold the code while the answer is
  // pending.
  code.assign(code.size(), '\0');
  co_await Done(unlock);
  trying_ = false;
  if (unlock.IsCompletedSuccessfully()) {
    StopTimer();
    login = true;
    if (ToDisable) ToDisable->SetActive(false);
    if (ToEndble) {
      ToEndble->alpha = 1;
      ToEndble->blocksRaycasts = true;
      ToEndble->interactable = true;
    }
    if (requestInfo) requestInfo->InitializeDatabase();
    SetEnabled(false);
    co_return;
  }
  const Error& e = unlock.error();
  if (e.code == 403) {
    StopTimer();
    if (LogError) LogError->text = "Wrong Password";
    co_return;
  }
  // Any other failure in the server's or the link's words. An answer from the server
  // (too many attempts, ...) stops the timer; a failed link lets it run on to the
  // no-connection indicator.
  bool noLink = e.code == ServiceError::Unreachable || e.code == ServiceError::LinkLost ||
                e.code == ServiceError::NotReady;
  // With a link failure after 3 s the message shows at once and InternetNai follows at 15 s.
  if (!noLink) StopTimer();
  if (LogError) LogError->text = "Failed to register task with " + e.message;
}

void AdminManager::Reload() { engine().LoadScene(0); }

void AdminManager::QuitScene() { engine().Quit(); }

}  // namespace khela
