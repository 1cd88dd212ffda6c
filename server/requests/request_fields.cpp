/*
 * Turns a player's arguments into the record to store, and reads stored records back. Two tables
 * of members drive both directions: FromArgs throws at the first bad member, while Read never
 * refuses but puts the fault in `problem`. ParseAmount is the one rule for amounts on both paths.
 */
#include "server/requests/request_fields.h"


#include "server/core/op.h"

namespace khela::requests {

namespace {

// The pointer leads into `obj` and lives no longer than it. Null covers a non-object, a missing
// member and a non-string alike, so callers need one test.
const std::string* StringMember(const nlohmann::json& obj, const char* name) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(name);
  if (it == obj.end() || !it->is_string()) return nullptr;
  return &it->get_ref<const std::string&>();
}

bool IsFlag(const std::string* v) { return v && (*v == "True" || *v == "False"); }

bool IsPlainText(const std::string* v, std::size_t max_bytes) {
  if (!v || v->empty() || v->size() > max_bytes) return false;
  // The unsigned type matters: as signed chars, UTF-8 bytes from 0x80 up would be negative and
  // refused as control characters.
  for (unsigned char c : *v)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

// Being noreturn, it lets callers dereference their pointer or optional right after the check.
[[noreturn]] void Refuse(const std::string& message) { throw OpError(op_code::kBadRequest, message); }

std::string Flag(const nlohmann::json& args, const char* name) {
  const std::string* v = StringMember(args, name);
  if (!IsFlag(v)) Refuse(std::string(name) + " must be \"True\" or \"False\"");
  return *v;
}

std::string Text(const nlohmann::json& args, const char* name, std::size_t max_bytes) {
  const std::string* v = StringMember(args, name);
  if (!IsPlainText(v, max_bytes))
    Refuse(std::string(name) + " must be 1 to " + std::to_string(max_bytes) + " characters");
  return *v;
}

std::string Amount(const nlohmann::json& args) {
  auto amount = args.is_object() && args.contains("Amount") ? ParseAmount(args["Amount"]) : std::nullopt;
  if (!amount) Refuse("Amount must be a whole number of coins");
  // Printing the parsed number drops leading zeros: "007" is stored as "7".
  return std::to_string(*amount);
}

enum class Field { Flag, Phone, Amount, Transaction };
struct Member {
  const char* name;
  Field field;
};
// The members of each record, in the order they are stored and checked.
constexpr Member kDepositMembers[] = {{"ByBkash", Field::Flag},
                                      {"ByNagad", Field::Flag},
                                      {"PhoneNumber", Field::Phone},
                                      {"Amount", Field::Amount},
                                      {"Transaction", Field::Transaction}};
constexpr Member kWithdrawalMembers[] = {
    {"haveBkash", Field::Flag}, {"HaveNagad", Field::Flag}, {"PhoneNumber", Field::Phone}, {"Amount", Field::Amount}};

template <std::size_t N>
nlohmann::json FromArgs(const nlohmann::json& args, const Member (&members)[N]) {
  // Built from the table alone, so members the player adds beyond it are not stored.
  nlohmann::json r = nlohmann::json::object();
  for (const Member& m : members) {
    switch (m.field) {
      case Field::Flag: r[m.name] = Flag(args, m.name); break;
      case Field::Phone: r[m.name] = Text(args, m.name, kMaxPhoneBytes); break;
      case Field::Amount: r[m.name] = Amount(args); break;
      case Field::Transaction: r[m.name] = Text(args, m.name, kMaxTransactionBytes); break;
    }
  }
  return r;
}

// What is wrong with a stored record: its flags and texts must be strings, as filed.
template <std::size_t N>
std::string Problem(const nlohmann::json& stored, const Member (&members)[N], const std::optional<std::int64_t>& amount) {
  // Only the type of flags and texts is tested here, not their wording; the loop runs before the
  // amount test, so an absent Amount is reported as missing.
  if (!stored.is_object()) return "the request is not a record";
  for (const Member& m : members)
    if (!StringMember(stored, m.name)) return std::string("the member ") + m.name + " is missing or not text";
  if (!amount) return "Amount is not a whole number of coins";
  return {};
}

template <std::size_t N>
StoredRequest Read(const nlohmann::json& stored, const Member (&members)[N]) {
  StoredRequest r;
  // Parsed even when another member is bad, so AmountKey() still gives the real amount.
  if (stored.is_object() && stored.contains("Amount")) r.amount = ParseAmount(stored["Amount"]);
  r.problem = Problem(stored, members, r.amount);
  if (const std::string* t = StringMember(stored, "Transaction")) r.transaction = *t;
  return r;
}

}  // namespace

std::optional<std::int64_t> ParseAmount(const nlohmann::json& value) {
  if (!value.is_string()) return std::nullopt;
  const std::string& s = value.get_ref<const std::string&>();
  // The length limit also rules out overflow: nine digits reach at most 999999999.
  if (s.empty() || s.size() > kMaxAmountDigits) return std::nullopt;
  std::int64_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    // "1500" builds up as 1, 15, 150, 1500.
    n = n * 10 + (c - '0');
  }
  // Catches zero in any spelling, such as "0" or "000".
  if (n < 1) return std::nullopt;
  return n;
}

nlohmann::json DepositFromArgs(const nlohmann::json& args) { return FromArgs(args, kDepositMembers); }

nlohmann::json WithdrawalFromArgs(const nlohmann::json& args) {
  nlohmann::json r = FromArgs(args, kWithdrawalMembers);
  // FromArgs has made both flags "True" or "False", so this refuses only the case of neither; both
  // "True" passes.
  if (r["haveBkash"] == "False" && r["HaveNagad"] == "False") Refuse("Choose bKash or Nagad");
  return r;
}

StoredRequest ReadDeposit(const nlohmann::json& stored) { return Read(stored, kDepositMembers); }

StoredRequest ReadWithdrawal(const nlohmann::json& stored) { return Read(stored, kWithdrawalMembers); }

}  // namespace khela::requests
