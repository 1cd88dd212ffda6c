/*
 * Reads a handler's arguments out of the request object and throws OpError for one that is missing
 * or of the wrong type, so a handler needs no such checks of its own.
 */
#include "server/core/op.h"

#include "server/core/access_rules.h"
#include "server/wallet/request_keys.h"

namespace khela {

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

RequestKey OpContext::RequestKeyOf(const Session& caller) const {
  std::string key = OptionalStringArg("requestKey");
  // OptionalStringArg gives "" for an absent key, a null one and an explicit "" alike. The first
  // two mean no key and skip the check, while an explicit "" goes to CheckKey like other strings.
  if (request().contains("requestKey") && !request()["requestKey"].is_null()) {
    if (std::string why = request_keys::CheckKey(key); !why.empty()) throw OpError(op_code::kBadRequest, why);
  }
  return RequestKey{caller.player_id, std::move(key), {}, false};
}

const Session& OpContext::RequireSignedIn() {
  const Session& s = session_view();
  AccessRules::RequireSignedIn(s);
  return s;
}

}  // namespace khela
