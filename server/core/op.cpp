/*
 * Reads arguments out of a request and checks sign-in for op handlers. A missing or mistyped
 * argument surfaces as an OpError, so handlers can use what they get back without checking it
 * again.
 */
#include "server/core/op.h"

#include "server/core/access_rules.h"

namespace khela {

// The reference points into the request and is valid only while that lives. A null value counts as
// present here.
const nlohmann::json& OpContext::Arg(const char* name) const {
  const auto& r = request();
  auto it = r.find(name);
  if (it == r.end()) throw OpError(op_code::kBadRequest, std::string("missing argument: ") + name);
  return *it;
}

std::string OpContext::StringArg(const char* name) const {
  const auto& v = Arg(name);
  if (!v.is_string()) throw OpError(op_code::kBadRequest, std::string("argument must be a string: ") + name);
  return v.get<std::string>();
}

std::string OpContext::OptionalStringArg(const char* name) const {
  const auto& r = request();
  auto it = r.find(name);
  if (it == r.end() || it->is_null()) return {};
  if (!it->is_string()) throw OpError(op_code::kBadRequest, std::string("argument must be a string: ") + name);
  return it->get<std::string>();
}

const Session& OpContext::RequireSignedIn() {
  const Session& s = session_view();
  AccessRules::RequireSignedIn(s);
  return s;
}

}  // namespace khela
