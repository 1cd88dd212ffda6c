/*
 * Picks the message a form shows for a failed account request, first by form and then by error
 * code, so each form names only the causes it lists and falls back to a general text for other
 * codes.
 */
#include "accounts/auth_messages.h"

#include "platform/services/auth.h"

namespace khela {

// For example, Login with WrongPassword gives "Wrong Password", while a code not listed under
// Login gives "Login Failed!".
std::string AuthFailureMessage(AuthForm form, int code) {
  switch (form) {
    case AuthForm::Login:
      switch (code) {
        case AuthError::InvalidEmail: return "Invalid Email";
        case AuthError::WrongPassword: return "Wrong Password";
        case AuthError::UserNotFound: return "Account does not exist";
        case AuthError::MissingEmail: return "Missing Email";
        case AuthError::MissingPassword: return "Missing Password";
        default: return "Login Failed!";
      }
    case AuthForm::Register:
      switch (code) {
        case AuthError::EmailAlreadyInUse: return "Email Already In Use";
        case AuthError::WeakPassword: return "Weak Password";
        case AuthError::MissingEmail: return "Missing Email";
        case AuthError::MissingPassword: return "Missing Password";
        default: return "Register Failed!";
      }
    case AuthForm::Forget:
      switch (code) {
        case AuthError::InvalidEmail: return "Invalid Email";
        case AuthError::UserNotFound: return "Account does not exist";
        case AuthError::MissingEmail: return "Missing Email";
        default: return "Login Failed!";
      }
  }
  // Reached only when form holds none of the three listed values, so the function still returns a
  // text.
  return "Login Failed!";
}

}  // namespace khela
