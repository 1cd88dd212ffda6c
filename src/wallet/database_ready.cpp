/*
 * Turns the asynchronous dependency check into a callback that receives the database root. `ready`
 * is not called when there is no server, when the check fails or when the owner is gone by then.
 */
#include "wallet/database_ready.h"

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/services/auth.h"
#include "platform/services/game_services.h"

namespace khela {

void WhenDatabaseReady(Component& owner, std::function<void(DatabaseReference root)> ready) {
  GameServices& services = owner.engine().Get<GameServices>();
  if (!services.auth || !services.database) {
    // No server for this run (--offline, or headless without --server): nothing failed.
    Log::Debug("No server for this run: the start-up check is skipped");
    return;
  }
  Task<DependencyStatus> check = services.auth->CheckDependencies();
  // Callers capture their own `this` in `ready`; testing this reference first keeps that pointer
  // from being used after the owner is destroyed.
  Ref<Component> self(&owner);
  check.OnComplete([self, ready = std::move(ready)](const Task<DependencyStatus>& t) {
    if (!self) return;
    DependencyStatus status = t.IsCompletedSuccessfully() ? t.Result() : DependencyStatus::Failed;
    if (status != DependencyStatus::Available) {
      Log::Error(std::string("Could not resolve all dependencies: ") + ToString(status));
      return;
    }
    CloudDatabase* db = self->engine().Get<GameServices>().database;
    // Switched off before the root is handed over, so whatever `ready` does with the root comes
    // after it.
    db->SetPersistenceEnabled(false);
    ready(db->RootReference());
  });
}

}  // namespace khela
