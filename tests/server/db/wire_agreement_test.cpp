// The client speaks the same codes and limits as the server enforces: a change on
// one side without the other fails here.
#include <gtest/gtest.h>

#include "platform/services/auth.h"
#include "platform/services/wire/frame.h"
#include "server/auth/auth_codes.h"
#include "server/auth/auth_service.h"
#include "server/core/op.h"
#include "server/core/server_core_impl.h"
#include "server/db/path.h"
#include "server/files/file_store.h"

namespace khela {
namespace {

// Compares constants from the server headers with their client counterparts, with no server
// running. Error codes are paired by hand, server first: the client keeps email and password codes
// in AuthError and the phone, reset link and general ones in wire::Code. Names may differ within a
// pair, as kNotFound and UnknownOp do; only the numbers must agree. A code added on both sides is
// covered only once its pair is added to the list.
TEST(WireAgreementTest, ErrorCodesMatch) {
  const std::vector<std::pair<int, int>> pairs = {
      {auth_code::kEmailInUse, AuthError::EmailAlreadyInUse},
      {auth_code::kInvalidEmail, AuthError::InvalidEmail},
      {auth_code::kWrongPassword, AuthError::WrongPassword},
      {auth_code::kTooManyAttempts, AuthError::TooManyRequests},
      {auth_code::kUserNotFound, AuthError::UserNotFound},
      {auth_code::kWeakPassword, AuthError::WeakPassword},
      {auth_code::kMissingEmail, AuthError::MissingEmail},
      {auth_code::kMissingPassword, AuthError::MissingPassword},
      {auth_code::kInvalidPhone, wire::Code::PhoneInvalid},
      {auth_code::kWrongCode, wire::Code::PhoneWrongCode},
      {auth_code::kVerificationGone, wire::Code::PhoneExpired},
      {auth_code::kResetLinkInvalid, wire::Code::ResetLinkInvalid},
      {auth_code::kCodeUsedUp, wire::Code::PhoneUsedUp},
      {op_code::kBadRequest, wire::Code::BadRequest},
      {op_code::kNotSignedIn, wire::Code::NotSignedIn},
      {op_code::kForbidden, wire::Code::Forbidden},
      {op_code::kNotFound, wire::Code::UnknownOp},
      {op_code::kConflict, wire::Code::Conflict},
      {op_code::kTooLarge, wire::Code::TooLarge},
      {op_code::kCheckFailed, wire::Code::CheckFailed},
      {op_code::kInternal, wire::Code::Internal},
  };
  // EXPECT lets the loop go on after a mismatch, so one run shows every pair that differs, each by
  // its two numbers.
  for (const auto& [server, client] : pairs) EXPECT_EQ(server, client);
}

// Each limit is defined separately on both sides, so raising one means changing its partner too.
// Otherwise the two sides would disagree on whether a frame, path, value, file or display name
// near the limit is acceptable.
TEST(WireAgreementTest, LimitsMatch) {
  EXPECT_EQ(kMaxFrameBytes, wire::Limits::kFrameBytes);
  EXPECT_EQ(kMaxPathBytes, wire::Limits::kPathBytes);
  EXPECT_EQ(kMaxPathKeys, wire::Limits::kPathKeys);
  EXPECT_EQ(kMaxKeyBytes, wire::Limits::kKeyBytes);
  EXPECT_EQ(kMaxValueBytes, wire::Limits::kValueBytes);
  EXPECT_EQ(FileStore::kMaxFileBytes, wire::Limits::kFileBytes);
  EXPECT_EQ(AuthService::kMaxDisplayName, wire::Limits::kDisplayNameBytes);
}

}  // namespace
}  // namespace khela
