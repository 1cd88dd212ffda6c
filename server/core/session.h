#pragma once
// The session lives in the server's base; kept here for code that names it through the core.
#include "server/base/session.h"
