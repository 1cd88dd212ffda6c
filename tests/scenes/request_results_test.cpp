// The decisions on a player's deposits and withdrawals, shown on the main menu once:
// decided in the admin console on the same in-process server, seen by the player's
// menu, and never again on that device (a restart, a sign-out, a listener's repeat).
#include <gtest/gtest.h>

#include "accounts/sign_out.h"
#include "platform/lang/language.h"
#include "platform/storage/settings.h"
#include "wallet/request_results.h"
#include "wallet_fixture.h"

namespace khela {
namespace {

class RequestResultsTest : public WalletSceneTest {
 protected:
  RequestResultsTest() { server.OperatorSet("Admin/Code", 1234); }

  void File(const Player& p, const char* op, nlohmann::json args) {
    Device d(server, DeviceDir("filer-" + p.id));
    ASSERT_TRUE(d.Await(d.connection->SignInWithEmail(p.email, "secret123")));
    ASSERT_TRUE(d.Await(d.connection->Call(op, std::move(args)))) << op;
  }
  void FileDeposit(const Player& p, const std::string& amount) {
    File(p, "deposit.request", {{"ByBkash", "True"}, {"ByNagad", "False"}, {"PhoneNumber", "017"},
                                {"Amount", amount}, {"Transaction", "TX" + amount + "-" + p.id}});
  }
  void FileWithdrawal(const Player& p, const std::string& amount) {
    File(p, "withdraw.request", {{"haveBkash", "False"}, {"HaveNagad", "True"}, {"PhoneNumber", "018"}, {"Amount", amount}});
  }
  // Decides the player's open request in the console (a minute later than the last one,
  // so the decisions have an order).
  void Decide(AppDevice& admin, const char* row, const char* button) {
    server.AdvanceMs(60'000);
    ASSERT_TRUE(admin.RunUntil([&] { return admin.Active((std::string(row) + "/" + button).c_str()); }));
    admin.Ok(admin.drive.Click(std::string(row) + "/" + button));
    ASSERT_TRUE(admin.RunUntil([&] { return !admin.Active(row); }));
  }
  static std::string Shown(AppDevice& d) {
    return d.Active("RequestResult") ? d.Label("RequestResultText") : std::string("<nothing shown>");
  }
  static RequestResults& Results(AppDevice& d) { return *d.engine->FindComponent<RequestResults>(); }
};

TEST_F(RequestResultsTest, EachDecisionIsShownOnceOnTheMenuThroughRestartsAndSignOuts) {
  Player p = MakePlayer("p@b.com", "5000");
  AppDevice admin(server, DeviceDir("admin"));
  SignInConsole(admin, "admin@b.com");
  FileDeposit(p, "500");
  Decide(admin, "RequestCoin", "Accept");
  FileWithdrawal(p, "2000");
  Decide(admin, "WithDrawContainer", "Refuse");

  {
    AppDevice d(server, DeviceDir("phone"));
    d.Open(p.email, p.id, kMainMenuSceneIndex);
    // Oldest first, one at a time, each until OK.
    ASSERT_TRUE(d.RunUntil([&] { return d.Active("RequestResult"); }));
    EXPECT_EQ(Shown(d), "Your deposit of 500 coins was accepted");
    d.Frames(120);
    EXPECT_EQ(Shown(d), "Your deposit of 500 coins was accepted");
    d.Ok(d.drive.Click("RequestResultOk"));
    EXPECT_EQ(Shown(d), "Your withdrawal of 2000 coins was refused");
    // Bangla says the same with the amount in Bengali digits.
    Language& language = d.engine->Get<Language>();
    language.Use(LanguageId::Bangla);
    EXPECT_EQ(language.Localize(d.Label("RequestResultText")), "আপনার ২,০০০ কয়েন তোলার অনুরোধ বাতিল করা হয়েছে");
    language.Restore();
    d.Ok(d.drive.Click("RequestResultOk"));
    EXPECT_EQ(Shown(d), "<nothing shown>");
    // A decision made while the menu is open comes as it is made.
    FileDeposit(p, "300");
    Decide(admin, "RequestCoin", "Refuse");
    ASSERT_TRUE(d.RunUntil([&] { return d.Active("RequestResult"); }));
    EXPECT_EQ(Shown(d), "Your deposit of 300 coins was refused");
  }
  // The app closed with the last message up: it was shown, and a restart shows nothing.
  {
    AppDevice d(server, DeviceDir("phone"));
    d.Open(p.email, p.id, kMainMenuSceneIndex);
    d.Frames(120);
    EXPECT_EQ(Shown(d), "<nothing shown>");
    EXPECT_EQ(Results(d).waiting(), 0u);
    // Nor after signing out and in again.
    SignOutPlayer(*d.engine);
    d.Frames(3);
  }
  {
    AppDevice d(server, DeviceDir("phone"));
    d.Open(p.email, p.id, kMainMenuSceneIndex);
    d.Frames(120);
    EXPECT_EQ(Shown(d), "<nothing shown>");
  }
  // Another player on the same device has decisions of their own.
  Player q = MakePlayer("q@b.com", "1000");
  FileDeposit(q, "500");
  Decide(admin, "RequestCoin", "Accept");
  AppDevice d(server, DeviceDir("phone"));
  d.Open(q.email, q.id, kMainMenuSceneIndex);
  ASSERT_TRUE(d.RunUntil([&] { return d.Active("RequestResult"); }));
  EXPECT_EQ(Shown(d), "Your deposit of 500 coins was accepted");
  // The settings hold marks only: no player id, no amount.
  const std::string marks = d.engine->Get<Settings>().GetString(Settings::kShownRequestResultsKey);
  EXPECT_EQ(marks.find(p.id), std::string::npos);
  EXPECT_EQ(marks.find("500"), std::string::npos);
}

TEST(RequestResultRecords, ReadOrderAndWords) {
  nlohmann::json node = {
      {"500", {{"09:05 01 May, 2026", "Accepted"}, {"23:59 30 April, 2026", "Rejected"}}},
      {"0700", {{"10:00 01 May, 2026", "Accepted"}}},
      {"invalid", {{"08:00 02 May, 2026", "Rejected"}}},
      {"9", {{"08:00 02 May, 2026", "Maybe"}, {"08:01 02 May, 2026", 1}}},  // not a decision
  };
  std::vector<RequestResult> read = ReadRequestResults(RequestResult::Kind::Deposit, DataSnapshot("Deposit Result", node));
  std::sort(read.begin(), read.end(), [](const RequestResult& a, const RequestResult& b) {
    return RequestResultTimeOrder(a.time) < RequestResultTimeOrder(b.time);
  });
  std::vector<std::string> messages;
  for (const RequestResult& r : read) messages.push_back(RequestResultMessage(r));
  EXPECT_EQ(messages, (std::vector<std::string>{"Your deposit of 500 coins was refused",
                                                "Your deposit of 500 coins was accepted",
                                                "Your deposit of 700 coins was accepted",
                                                "Your deposit request was refused"}));
  EXPECT_EQ(RequestResultMessage({RequestResult::Kind::Withdrawal, "250", "", true}),
            "Your withdrawal of 250 coins was paid");
  EXPECT_EQ(RequestResultTimeOrder("not a time"), 0);
  EXPECT_LT(RequestResultTimeOrder("23:59 31 December, 2025"), RequestResultTimeOrder("00:00 01 January, 2026"));
}

}  // namespace
}  // namespace khela
