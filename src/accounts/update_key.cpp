/*
 * Supplies the update key from KHELA_UPDATE_KEY, which the build may define.
 */
#include "accounts/update_key.h"

#ifndef KHELA_UPDATE_KEY
#define KHELA_UPDATE_KEY ""
#endif

namespace khela {

std::string UpdateKey::BuiltIn() { return KHELA_UPDATE_KEY; }

}  // namespace khela
