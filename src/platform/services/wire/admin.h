#pragma once
// The admin role as the client and khela-server share it: the op that grants it to a
// session whose code equals the text kept at Admin/Code, and its members.
namespace khela::wire::admin {

inline constexpr const char* kUnlockOp = "admin.unlock";  // {code}: {admin: true}
inline constexpr const char* kCode = "code";
inline constexpr const char* kAdmin = "admin";

}  // namespace khela::wire::admin
