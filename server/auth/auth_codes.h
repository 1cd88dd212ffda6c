#pragma once
// Numeric sign-in error codes, as the app's sign-in screens map them to messages.
namespace khela::auth_code {
inline constexpr int kEmailInUse = 8;
inline constexpr int kInvalidEmail = 11;
inline constexpr int kWrongPassword = 12;
inline constexpr int kTooManyAttempts = 13;
inline constexpr int kUserNotFound = 14;
inline constexpr int kWeakPassword = 23;
inline constexpr int kMissingEmail = 37;
inline constexpr int kMissingPassword = 38;
inline constexpr int kInvalidPhone = 40;
inline constexpr int kWrongCode = 41;
inline constexpr int kVerificationGone = 42;
inline constexpr int kResetLinkInvalid = 43;
inline constexpr int kCodeUsedUp = 44;
}  // namespace khela::auth_code
