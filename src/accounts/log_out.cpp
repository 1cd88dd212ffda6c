/*
 * Hands the press to SignOutPlayer with this component's engine, keeping no state.
 */
#include "accounts/log_out.h"

#include "accounts/sign_out.h"

namespace khela {

void LogOut::LogOUT() { SignOutPlayer(engine()); }

}  // namespace khela
