#pragma once
// The sign-in service as the game sees it: the start-up dependency check, the current
// account, email sign-in and sign-up, the display name, the password-reset mail, phone
// verification by one-time code, and sign-out. Failures carry the numeric codes below.
// Every Task completes on the main thread.
#include <optional>
#include <string>
#include <string_view>

#include "platform/services/task.h"

namespace khela {

// The sign-in error codes the game's forms tell apart (Error::code of a failed task).
struct AuthError {
  enum : int {
    EmailAlreadyInUse = 8,
    InvalidEmail = 11,
    WrongPassword = 12,
    TooManyRequests = 13,
    UserNotFound = 14,
    WeakPassword = 23,
    MissingEmail = 37,
    MissingPassword = 38,
  };
};

// Outcome of the start-up dependency check.
enum class DependencyStatus {
  Available,     // the link is up; a kept sign-in (if any) has been resumed or dropped
  Unreachable,   // no link to the server could be made
  Failed,        // the link dropped during the check
};
const char* ToString(DependencyStatus status);

struct UserInfo {
  std::string userId;       // the player id: a random id for email accounts, the phone number as typed for phone sign-in
  std::string displayName;
  std::string email;
  std::string phoneNumber;
};

class Auth {
 public:
  virtual ~Auth() = default;

  // Connects and resumes a kept sign-in; completes Available, or with the failing status.
  virtual Task<DependencyStatus> CheckDependencies() = 0;
  // The signed-in account, or nullopt when signed out.
  virtual std::optional<UserInfo> CurrentUser() const = 0;

  virtual Task<UserInfo> SignInWithEmail(std::string_view email, std::string_view password) = 0;
  virtual Task<UserInfo> CreateUserWithEmail(std::string_view email, std::string_view password) = 0;
  // Sets the current account's display name.
  virtual Task<Unit> SetDisplayName(std::string_view name) = 0;
  virtual Task<Unit> SendPasswordResetEmail(std::string_view email) = 0;
  // Sends a one-time code by text message; the result is the verification id to sign in with.
  virtual Task<std::string> SendPhoneCode(std::string_view phoneNumber) = 0;
  virtual Task<UserInfo> SignInWithPhoneCode(std::string_view verificationId, std::string_view code) = 0;
  // Asks the server for the admin role with the console's access code.
  virtual Task<Unit> UnlockAdmin(std::string_view code) = 0;
  // Ends the session on the server and forgets the kept sign-in.
  virtual void SignOut() = 0;
};

}  // namespace khela
