#pragma once
// The words each email form shows for a failed sign-in-service call, by error code.
#include <string>

namespace khela {

enum class AuthForm { Login, Register, Forget };

// Codes the form does not tell apart (and failures without a service code) take the
// form's general message.
std::string AuthFailureMessage(AuthForm form, int code);

}  // namespace khela
