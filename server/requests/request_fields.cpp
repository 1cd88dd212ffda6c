/*
 * Turns a player's arguments into the record to file, and a stored record into what a decision
 * needs. Arriving input is strict: the first bad member throws and nothing is returned. Stored
 * input never throws here for a bad member; the fault goes into the problem text, so that a
 * malformed request can still be rejected, though not accepted.
 */
#include "server/requests/request_fields.h"

#include "server/core/op.h"

namespace khela::requests {

namespace {

using wire::requests::Field;
using wire::requests::Member;
using wire::requests::RequestRecord;

// The pointer refers into obj, so it is valid only while obj lives unchanged; null covers a
// non-object, a missing member and a non-string alike.
const std::string* StringMember(const nlohmann::json& obj, const char* name) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(name);
  if (it == obj.end() || !it->is_string()) return nullptr;
  return &it->get_ref<const std::string&>();
}

bool IsFlag(const std::string* v) { return v && (*v == wire::requests::kTrue || *v == wire::requests::kFalse); }

// The limit counts bytes, so a character outside ASCII uses up several. Reading as unsigned char
// lets those bytes pass; as negative values they would fall below 0x20.
bool IsPlainText(const std::string* v, std::size_t max_bytes) {
  if (!v || v->empty() || v->size() > max_bytes) return false;
  for (unsigned char c : *v)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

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

// Rewriting the parsed number drops leading zeros: "007" is filed as "7".
std::string Amount(const nlohmann::json& args) {
  auto amount = args.is_object() && args.contains(wire::requests::kAmount) ? ParseAmount(args[wire::requests::kAmount])
                                                                          : std::nullopt;
  if (!amount) Refuse("Amount must be a whole number of coins");
  return std::to_string(*amount);
}

// Only the listed members are copied, so anything else the client sends is left out of the record.
template <std::size_t N>
nlohmann::json FromArgs(const nlohmann::json& args, const Member (&members)[N]) {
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

// What a decision needs of a stored record, with what is wrong with it: its flags and
// texts must be strings, as filed, and its Amount a whole number of coins.
StoredRequest Decided(const RequestRecord& read) {
  StoredRequest r;
  // Filled before the checks, since rejecting a malformed record still needs its AmountKey.
  r.amount = read.amount;
  r.transaction = read.Text(wire::requests::kTransaction);
  if (!read.isRecord) {
    r.problem = "the request is not a record";
    return r;
  }
  for (const RequestRecord::Read& m : read.members)
    if (m.state != RequestRecord::State::Text) {
      r.problem = std::string("the member ") + m.name + " is missing or not text";
      return r;
    }
  if (!r.amount) r.problem = "Amount is not a whole number of coins";
  return r;
}

}  // namespace

nlohmann::json DepositFromArgs(const nlohmann::json& args) { return FromArgs(args, wire::requests::kDepositMembers); }

nlohmann::json WithdrawalFromArgs(const nlohmann::json& args) {
  using namespace wire::requests;
  nlohmann::json r = FromArgs(args, kWithdrawalMembers);
  // FromArgs has already limited both flags to the two accepted texts; both being True passes.
  if (r[kHaveBkash] == kFalse && r[kHaveNagad] == kFalse) Refuse("Choose bKash or Nagad");
  return r;
}

StoredRequest ReadDeposit(const nlohmann::json& stored) { return Decided(wire::requests::ReadDepositRecord(stored)); }

StoredRequest ReadWithdrawal(const nlohmann::json& stored) {
  return Decided(wire::requests::ReadWithdrawalRecord(stored));
}

}  // namespace khela::requests
