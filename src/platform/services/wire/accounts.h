#pragma once
// Sign-in as the client and khela-server share it: the auth ops, the members of their
// args, the account record an op answers with, and the event a connection gets when
// its session was ended elsewhere.
namespace khela::wire::accounts {

// --- ops ---
inline constexpr const char* kSignUpOp = "auth.signUp";                  // {email, password}
inline constexpr const char* kSignInOp = "auth.signIn";                  // {email, password}
inline constexpr const char* kResumeOp = "auth.resume";                  // {token}
inline constexpr const char* kCurrentOp = "auth.current";                // {}: the account or null
inline constexpr const char* kSignOutOp = "auth.signOut";                // {}
inline constexpr const char* kPhoneStartOp = "auth.phoneStart";          // {phone}: {verificationId}
inline constexpr const char* kPhoneVerifyOp = "auth.phoneVerify";        // {verificationId, code}
inline constexpr const char* kSendPasswordResetOp = "auth.sendPasswordReset";  // {email}
inline constexpr const char* kResetPasswordOp = "auth.resetPassword";    // {token, password}
inline constexpr const char* kSetDisplayNameOp = "auth.setDisplayName";  // {name}

// --- events ---
inline constexpr const char* kSignedOutEvent = "auth.signedOut";

// --- members of the args ---
inline constexpr const char* kEmail = "email";
inline constexpr const char* kPassword = "password";
inline constexpr const char* kToken = "token";
inline constexpr const char* kPhone = "phone";
inline constexpr const char* kVerificationId = "verificationId";
inline constexpr const char* kCode = "code";
inline constexpr const char* kName = "name";

// --- the account an op answers with (and "token" when it made a session) ---
inline constexpr const char* kPlayerId = "playerId";
inline constexpr const char* kDisplayName = "displayName";
inline constexpr const char* kKind = "kind";  // "phone" or "email"

}  // namespace khela::wire::accounts
