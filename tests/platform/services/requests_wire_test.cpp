// The one reading of a stored deposit or withdrawal request, and the two sides that word
// it: the administrator's console must show a request as acceptable exactly when the
// server's decision would accept it, with the same amount.
#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "platform/services/wire/requests.h"
#include "server/requests/request_fields.h"
#include "wallet/request_info.h"

namespace khela {
namespace {

using nlohmann::json;
namespace wr = wire::requests;
using State = wr::RequestRecord::State;

// Each call builds a fresh record, so a test can spoil its copy freely. The flags are the words
// "True" and "False" as text, not JSON booleans, and the leading zero in "0500" is deliberate: the
// amount must still read as 500.
json GoodDeposit() {
  return {{"ByBkash", "True"}, {"ByNagad", "False"}, {"PhoneNumber", "017"}, {"Amount", "0500"}, {"Transaction", "TX1"}};
}
// A withdrawal has no Transaction. Its flag names differ from a deposit's, down to the small h of
// haveBkash; a case that erases a member must spell it exactly, since erasing an absent key
// changes nothing.
json GoodWithdrawal() { return {{"haveBkash", "False"}, {"HaveNagad", "True"}, {"PhoneNumber", "018"}, {"Amount", "2000"}}; }

TEST(RequestWireTest, ARecordIsReadMemberByMemberInItsOrder) {
  json r = GoodDeposit();
  // One member gone and one of the wrong type: these give the Missing at index 2 and the NotText
  // at index 1 below, while the other three stay Text.
  r.erase("PhoneNumber");
  r["ByNagad"] = 1;
  const wr::RequestRecord read = wr::ReadDepositRecord(r);
  ASSERT_TRUE(read.isRecord);
  // Stops here on a wrong count, because the loop below indexes five members.
  ASSERT_EQ(read.members.size(), 5u);
  const State states[] = {State::Text, State::NotText, State::Missing, State::Text, State::Text};
  for (size_t i = 0; i < 5; ++i) {
    // The order comes from kDepositMembers, not from the JSON object, which keeps its keys sorted
    // and would put Amount first.
    EXPECT_STREQ(read.members[i].name, wr::kDepositMembers[i].name);
    EXPECT_EQ(read.members[i].state, states[i]) << read.members[i].name;
  }
  EXPECT_TRUE(read.Flag(wr::kByBkash));
  // A flag that is not text reads as false and a missing text as empty, and neither keeps the
  // amount from being read.
  EXPECT_FALSE(read.Flag(wr::kByNagad));
  EXPECT_EQ(read.Text(wr::kPhoneNumber), "");
  EXPECT_EQ(read.amount, 500);
  EXPECT_FALSE(wr::ReadWithdrawalRecord(json::array()).isRecord);
  EXPECT_TRUE(wr::ReadWithdrawalRecord(json::array()).members.empty());
}

TEST(RequestWireTest, TheConsoleAndTheServerAgreeOnWhatCanBeAccepted) {
  struct Case {
    const char* what;
    // Picks the starting record and also which pair of readers gets it.
    bool deposit;
    std::function<void(json&)> change;
  };
  // No row states a verdict; both sides just have to reach the same one. Nine and ten digits both
  // fit an int32_t, so that pair probes the digit count, not overflow.
  const Case cases[] = {
      {"a deposit as filed", true, [](json&) {}},
      {"a withdrawal as filed", false, [](json&) {}},
      {"not a record", true, [](json& r) { r = json("x"); }},
      {"a flag missing", false, [](json& r) { r.erase("haveBkash"); }},
      {"a phone that is a number", true, [](json& r) { r["PhoneNumber"] = 17; }},
      {"no Transaction", true, [](json& r) { r.erase("Transaction"); }},
      {"no Transaction and a bad Amount", true, [](json& r) { r.erase("Transaction"); r["Amount"] = "5x"; }},
      {"an Amount of zero", false, [](json& r) { r["Amount"] = "000"; }},
      {"an Amount of ten digits", true, [](json& r) { r["Amount"] = "1000000000"; }},
      {"an Amount of nine digits", true, [](json& r) { r["Amount"] = "999999999"; }},
      {"an Amount with a sign", false, [](json& r) { r["Amount"] = "+5"; }},
      {"an Amount that is a number", true, [](json& r) { r["Amount"] = 5; }},
      {"an extra member", false, [](json& r) { r["Note"] = "hi"; }},
  };
  for (const Case& c : cases) {
    json r = c.deposit ? GoodDeposit() : GoodWithdrawal();
    c.change(r);
    const requests::StoredRequest server = c.deposit ? requests::ReadDeposit(r) : requests::ReadWithdrawal(r);
    const std::string console = c.deposit ? ReadDepositInfo("P", r).problem : ReadWindrawInfo("P", r).problem;
    const int32_t shown = c.deposit ? ReadDepositInfo("P", r).m_Amount : ReadWindrawInfo("P", r).m_Amount;
    // Only emptiness is compared, so the two sides may word a problem differently.
    EXPECT_EQ(server.problem.empty(), console.empty()) << c.what << ": server \"" << server.problem
                                                       << "\", console \"" << console << "\"";
    // The amount has to match only for a request the server accepts.
    if (server.problem.empty()) {
      EXPECT_EQ(server.amount, shown) << c.what;
    }
  }
}

TEST(RequestWireTest, WhatTheServerFilesFromAPlayersArgsReadsCleanOnBothSides) {
  const json deposit = requests::DepositFromArgs(GoodDeposit());
  EXPECT_EQ(requests::ReadDeposit(deposit).problem, "");
  EXPECT_EQ(ReadDepositInfo("P", deposit).problem, "");
  EXPECT_EQ(ReadDepositInfo("P", deposit).m_Amount, 500);
  const json withdrawal = requests::WithdrawalFromArgs(GoodWithdrawal());
  EXPECT_EQ(requests::ReadWithdrawal(withdrawal).problem, "");
  EXPECT_EQ(ReadWindrawInfo("P", withdrawal).m_Amount, 2000);
}

}  // namespace
}  // namespace khela
