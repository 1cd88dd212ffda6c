#pragma once
// The start-up check the wallet's forms and the console share: asks the sign-in service
// to check the link, then hands the component the database root (local persistence
// switched off) once the link is available. Otherwise it logs the status and the
// component keeps waiting with no root.
#include <functional>

#include "platform/services/cloud_database.h"

namespace khela {

class Component;

void WhenDatabaseReady(Component& owner, std::function<void(DatabaseReference root)> ready);

}  // namespace khela
