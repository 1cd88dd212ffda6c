// The admin console scene: the login against the server's stored code, and the two
// lists following the requests live while rows are decided.
#include <algorithm>

#include "layout_checks.h"
#include "platform/lang/language.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "wallet/admin_manager.h"
#include "wallet_fixture.h"

namespace khela {
namespace {

// Runs the admin scene against the fixture's server, from the login to rows being accepted,
// refused and paged. Players file requests over short-lived devices, a console opens on an
// AppDevice, and frames run until a row or a reply shows up; the checks then compare the screen
// with what the server has stored. The order matters: a row has to be listed before it is
// dereferenced, and its summary has to be known before its balance and ledger are read. The server
// is shared by the devices of one test, so a decision on one console can be watched on another.
class AdminConsoleTest : public WalletSceneTest {
 protected:
  AdminConsoleTest() { server.OperatorSet("Admin/Code", 1234); }  // a number, typed as its digits

  // Files as the player over a device that is gone when the helper returns. The reference is built
  // from the amount, so "500" gives "TX500" and two players filing the same amount share one
  // reference. A failed ASSERT leaves only this helper, and the calling test runs on.
  void FileDeposit(const Player& p, const std::string& amount) {
    Device d(server, DeviceDir("filer-" + p.id));
    ASSERT_TRUE(d.Await(d.connection->SignInWithEmail(p.email, "secret123")));
    ASSERT_TRUE(d.Await(d.connection->Call("deposit.request", {{"ByBkash", "True"},
                                                               {"ByNagad", "False"},
                                                               {"PhoneNumber", "017"},
                                                               {"Amount", amount},
                                                               {"Transaction", "TX" + amount}})));
  }
  // Reuses FileDeposit's directory for the player, which works one call after the other because
  // the earlier device is already destroyed. The field names differ from the deposit's and are
  // matched as spelled here.
  void FileWithdrawal(const Player& p, const std::string& amount) {
    Device d(server, DeviceDir("filer-" + p.id));
    ASSERT_TRUE(d.Await(d.connection->SignInWithEmail(p.email, "secret123")));
    ASSERT_TRUE(d.Await(d.connection->Call(
        "withdraw.request", {{"haveBkash", "False"}, {"HaveNagad", "True"}, {"PhoneNumber", "018"}, {"Amount", amount}})));
  }
  std::string Text(RequestRow& row, const char* child) {
    Transform* t = row.transform().Find(child);
    return t ? t->gameObject().GetComponent<khela::Text>()->text : "<none>";
  }
};

TEST_F(AdminConsoleTest, TheCodeIsComparedExactlyAndAGrantStopsTheTimer) {
  Player a{"admin@b.com", MakeEmailPlayer("admin@b.com")};
  AppDevice d(server, DeviceDir("admin"));
  d.Open(a.email, a.id, kAdminSceneIndex);
  AdminManager& admin = *d.Get<AdminManager>("AdminManager");
  // The trailing space is the whole difference from the stored code: input is not trimmed before
  // it is compared.
  d.Ok(d.drive.Type("LogInCode", "1234 "));
  d.Ok(d.drive.Click("Login"));
  // Has to be read before the wait below, because the refusal replaces this text.
  EXPECT_EQ(d.Label("LogError"), "Waiting..");
  d.Ok(d.drive.WaitText("LogError", TextMatch::Equals, "Wrong Password", 3));
  EXPECT_FALSE(d.Active("Loading"));
  EXPECT_TRUE(d.Active("LoginPanel"));
  EXPECT_FALSE(admin.login);

  d.Ok(d.drive.Type("LogInCode", "1234"));
  d.Ok(d.drive.Click("Login"));
  ASSERT_TRUE(d.RunUntil([&] { return admin.login; }));
  EXPECT_FALSE(d.Active("LoginPanel"));
  EXPECT_EQ(d.Get<CanvasGroup>("Console")->alpha, 1);
  EXPECT_TRUE(d.Get<CanvasGroup>("Console")->interactable);
  // The manager switches itself off on a grant. The frames run next go two seconds beyond its
  // timeout, so a timer still counting would show up in the checks after them.
  EXPECT_FALSE(admin.enabled());
  // Well past the login timer: no no-connection indicator after a granted login.
  d.Frames(static_cast<int>((AdminManager::kLoginTimeout + 2) * 60));
  EXPECT_FALSE(d.Active("InternetNai"));
  EXPECT_FALSE(d.Active("Loading"));
  // The lists are there, and empty.
  EXPECT_EQ(d.console().depositRows(), 0u);
  EXPECT_EQ(d.console().withdrawRows(), 0u);
  EXPECT_TRUE(d.Active("DepositEmpty"));
  EXPECT_TRUE(d.Active("WithdrawEmpty"));
}

TEST_F(AdminConsoleTest, NoServerEndsOnTheNoConnectionIndicator) {
  AppDevice d(server, DeviceDir("admin"));
  // Refusing starts before the scene loads, so the login cannot reach the server.
  server.SetRefusing(true);
  d.engine->LoadSceneNow(kAdminSceneIndex);
  d.Frames(5);
  d.Ok(d.drive.Type("LogInCode", "1234"));
  d.Ok(d.drive.Click("Login"));
  d.Ok(d.drive.WaitText("LogError", TextMatch::Contains, "Failed to register task with ", 3));
  // The error text does not end the attempt: the loading sign stays, and the no-connection
  // indicator waits for the login timer.
  EXPECT_TRUE(d.Active("Loading"));
  EXPECT_FALSE(d.Active("InternetNai"));
  // Frames have already passed since the press, so a full timeout counted from here, plus five
  // frames, ends beyond the timer.
  d.Frames(static_cast<int>(AdminManager::kLoginTimeout * 60) + 5);
  EXPECT_TRUE(d.Active("InternetNai"));
  EXPECT_FALSE(d.Active("Loading"));
  EXPECT_TRUE(d.Active("LoginPanel"));
}

// In Bangla a row's ledger reads in Bangla words with Bengali digits, like the rest of
// the console; its money is shown beside the coins at the wallet's rate.
TEST_F(AdminConsoleTest, ARowReadsInTheReadersLanguageWithBdtBesideTheCoins) {
  Player p = MakePlayer("p@b.com", "120");
  FileDeposit(p, "500");
  AppDevice d(server, DeviceDir("admin"));
  d.engine->Get<Language>().Use(LanguageId::Bangla);
  SignInConsole(d, "admin@b.com");
  ASSERT_TRUE(d.RunUntil([&] { return d.console().deposit(p.id) != nullptr; }));
  RequestCoin& row = *d.console().deposit(p.id);
  // A row is listed before its player's balance and ledger have loaded, so this is a second wait
  // and not part of the first.
  ASSERT_TRUE(d.RunUntil([&] { return row.summary().known; }));
  d.Frames(2);
  // The escapes are the Bengali digits five and zero: the same sign-up row that reads "+50" in
  // English.
  EXPECT_EQ(Text(row, "Ledger"), "+\u09eb\u09e6  সাইন-আপ উপহার");
  EXPECT_EQ(Text(row, "AmountBdt"), "3 BDT");  // 500 coins at 200 a taka, a part taka paid whole
}

// The console with a request of each kind passes the screens' layout checks in both
// languages.
TEST_F(AdminConsoleTest, TheConsoleWithRowsReadsClearlyAndTakesAThumb) {
  Player p = MakePlayer("p@b.com", "3000");
  FileDeposit(p, "500");
  for (LanguageId language : {LanguageId::English, LanguageId::Bangla}) {
    SCOPED_TRACE(LanguageCode(language));
    // A directory for each language keeps what one pass saves out of the other.
    AppDevice d(server, DeviceDir(std::string("layout-") + LanguageCode(language)));
    d.engine->Get<Language>().Use(language);
    SignInConsole(d, "admin@b.com");
    ASSERT_TRUE(d.RunUntil([&] { return d.console().deposit(p.id) != nullptr; }));
    ASSERT_TRUE(d.RunUntil([&] { return d.console().deposit(p.id)->summary().known; }));
    // The checks measure the screen as it stands, so the rows get half a second of frames to
    // settle first.
    d.Frames(30);
    // Each finding is added as a non-fatal failure, so one run lists them all for both languages.
    for (const auto& f : layout_checks::LowContrastTexts(*d.engine)) ADD_FAILURE() << f.what;
    for (const auto& f : layout_checks::SmallTouchTargets(*d.engine)) ADD_FAILURE() << f.what;
    for (const auto& f : layout_checks::OverlappingTexts(*d.engine)) ADD_FAILURE() << f.what;
    for (const auto& f : layout_checks::WrappingCaptions(*d.engine)) ADD_FAILURE() << f.what;
  }
}

TEST_F(AdminConsoleTest, AcceptingCreditsTheStoredBalanceAsText) {
  Player p = MakePlayer("p@b.com", "120");
  FileDeposit(p, "500");
  AppDevice d(server, DeviceDir("admin"));
  SignInConsole(d, "admin@b.com");
  ASSERT_TRUE(d.RunUntil([&] { return d.console().deposit(p.id) != nullptr; }));
  RequestCoin& row = *d.console().deposit(p.id);
  ASSERT_TRUE(d.RunUntil([&] { return row.summary().known; }));
  EXPECT_EQ(Text(row, "PlayerID"), p.id);
  EXPECT_EQ(Text(row, "Amount"), "500");
  EXPECT_EQ(Text(row, "Transaction"), "TX500");
  EXPECT_TRUE(row.m_haveBkash->isOn());
  EXPECT_FALSE(row.m_HaveNagad->isOn());
  EXPECT_EQ(Text(row, "Balance"), "Balance: 120");
  // The ledger holds only the gift, so its 50 does not add up to the 120 the player was given
  // directly.
  EXPECT_EQ(Text(row, "Ledger"), "+50  Sign-up gift");
  EXPECT_FALSE(d.Active("DepositEmpty"));
  d.Ok(d.drive.Click("RequestCoin/Accept"));
  // The row leaves the list here, so the checks below go through the store and the scene, not
  // through the reference.
  ASSERT_TRUE(d.RunUntil([&] { return d.console().depositRows() == 0; }));
  // 120 + 500 = 620, expected as text like the balance before it.
  EXPECT_EQ(Stored("users/" + p.id + "/CoinData"), "620");
  EXPECT_EQ(Stored("CoinRequest/List/" + p.id), nullptr);
  EXPECT_FALSE(d.Active("RequestLoading"));
  EXPECT_TRUE(d.Active("DepositEmpty"));
}

TEST_F(AdminConsoleTest, ARequestWhoseReferenceWasSeenBeforeIsMarkedAndCreditsOnce) {
  Player a = MakePlayer("a@b.com", "100");
  Player b = MakePlayer("b@b.com", "100");
  Player c = MakePlayer("c@b.com", "100");
  FileDeposit(a, "500");  // Transaction "TX500"
  FileDeposit(b, "500");  // the same payment's ID again
  FileDeposit(c, "700");
  AppDevice d(server, DeviceDir("admin"));
  SignInConsole(d, "admin@b.com");
  ASSERT_TRUE(d.RunUntil([&] { return d.console().depositRows() == 3; }));
  // Looks the row up on each call and accepts that it may not be listed yet.
  auto loaded = [&](const Player& p) {
    RequestCoin* row = d.console().deposit(p.id);
    return row && row->summary().known;
  };
  ASSERT_TRUE(d.RunUntil([&] { return loaded(a) && loaded(b) && loaded(c); }));
  for (const Player* p : {&a, &b, &c}) {
    RequestCoin& row = *d.console().deposit(p->id);
    // The first two share "TX500" and the third has "TX700". Both sharers are marked, not just the
    // later one. Comparing addresses works because the loop walks pointers to the players
    // themselves.
    EXPECT_EQ(row.SeenMark->gameObject().activeSelf(), p != &c) << p->email;
  }
  d.console().deposit(a.id)->Confrom(true);
  ASSERT_TRUE(d.RunUntil([&] { return d.console().depositRows() == 2; }));
  RequestCoin& again = *d.console().deposit(b.id);
  again.Confrom(true);
  // An accept that is turned down keeps its row, so there is no drop in the count to wait for. The
  // end is seen on the row: no decision running and a status written.
  ASSERT_TRUE(d.RunUntil([&] { return !again.deciding() && Text(again, "Status") != ""; }));
  EXPECT_NE(Text(again, "Status").find("accepted before"), std::string::npos) << Text(again, "Status");
  // Only the first accept paid out: this balance stays at 100 while the other goes from 100 to
  // 600.
  EXPECT_EQ(Stored("users/" + b.id + "/CoinData"), "100");
  EXPECT_EQ(Stored("users/" + a.id + "/CoinData"), "600");
}

TEST_F(AdminConsoleTest, TwoConsolesFollowNewAndDecidedRequests) {
  AppDevice first(server, DeviceDir("first"));
  SignInConsole(first, "one@b.com");
  AppDevice second(server, DeviceDir("second"));
  SignInConsole(second, "two@b.com");
  // RunUntil advances only the first console, so the second is given one frame at each check.
  // Without that it would never take in an update and the wait could not succeed.
  auto both = [&](std::function<bool(AppDevice&)> done) {
    return first.RunUntil([&] {
      second.Frames(1);
      return done(first) && done(second);
    });
  };
  // Coins put in place by an operator, not by the ledger: the withdrawal is flagged.
  Player p = MakePlayer("p@b.com", 5000);
  // Filed after both consoles have opened, so the rows have to arrive as live updates.
  FileDeposit(p, "300");
  FileWithdrawal(p, "2000");
  ASSERT_TRUE(both([&](AppDevice& d) { return d.console().deposit(p.id) && d.console().withdrawal(p.id); }));
  WithDrawContainer& row = *first.console().withdrawal(p.id);
  ASSERT_TRUE(first.RunUntil([&] { return row.summary().known; }));
  // 5000 - 2000 = 3000: a withdrawal is charged when it is filed, while the deposit of 300 adds
  // nothing until it is accepted.
  EXPECT_EQ(Text(row, "Balance"), "Balance: 3000");
  EXPECT_EQ(Text(row, "Ledger"), "-2000  Withdrawal requested\n+50  Sign-up gift");
  EXPECT_TRUE(row.Flag->gameObject().activeSelf());
  EXPECT_NE(row.Refuse->gameObject().GetComponentInChildren<khela::Text>()->text.find("coins stay charged"),
            std::string::npos);

  // The deposit accepted on the first console: both consoles lose its row, and the
  // player's withdrawal row on each shows the credited balance and its ledger row.
  first.console().deposit(p.id)->Confrom(true);
  // The deposit row going and the new balance of 3000 + 300 are waited for together, on both
  // consoles. The withdrawal row is looked up afresh at each check.
  ASSERT_TRUE(both([&](AppDevice& d) {
    WithDrawContainer* w = d.console().withdrawal(p.id);
    return d.console().depositRows() == 0 && w && Text(*w, "Balance") == "Balance: 3300";
  }));
  // Searching backwards from position 0 can match only at the start, so this says the newest
  // ledger row comes first.
  EXPECT_EQ(Text(*second.console().withdrawal(p.id), "Ledger").rfind("+300  Deposit accepted\n", 0), 0u);
  // Refused on the second console: both lose the row, the coins stay charged.
  second.console().withdrawal(p.id)->Confrom(false);
  ASSERT_TRUE(both([&](AppDevice& d) { return d.console().withdrawRows() == 0; }));
  // No refund: giving the 2000 back would have made it 5300.
  EXPECT_EQ(Stored("users/" + p.id + "/CoinData"), "3300");
  EXPECT_TRUE(first.Active("WithdrawEmpty"));
}

TEST_F(AdminConsoleTest, ALongListShowsAPageOfRowsAtATime) {
  std::vector<Player> players;
  for (const char* email : {"a@b.com", "b@b.com", "c@b.com"}) {
    players.push_back(MakePlayer(email, "100"));
    FileDeposit(players.back(), "500");
  }
  AppDevice d(server, DeviceDir("admin"));
  SignInConsole(d, "admin@b.com");
  GetRequestInfo& info = d.console();
  ASSERT_TRUE(d.RunUntil([&] { return info.depositRows() == 3; }));
  // Dereferences the row of every player, so it may be called only while all three requests are
  // still listed.
  auto shown = [&] {
    std::vector<std::string> ids;
    for (const Player& p : players)
      if (GetRequestInfo::OnPage(*info.deposit(p.id))) ids.push_back(p.id);
    return ids;
  };
  std::vector<std::string> order;
  for (const Player& p : players) order.push_back(p.id);
  // Pages run in order of player ID, which need not be the order in which the players were made.
  std::sort(order.begin(), order.end());
  // One row fits a page here, so three requests make three pages.
  EXPECT_EQ(shown(), std::vector<std::string>{order[0]});
  EXPECT_TRUE(d.Active("DepositsPager"));
  EXPECT_EQ(d.Label("DepositsPagerLabel"), "Page 1 of 3");
  d.Ok(d.drive.Click("DepositsPagerNext"));
  EXPECT_EQ(shown(), std::vector<std::string>{order[1]});
  EXPECT_EQ(d.Label("DepositsPagerLabel"), "Page 2 of 3");
  // The row on the page is the one a press reaches; deciding it leaves two pages.
  d.Ok(d.drive.Click("DepositsPagerNext"));
  ASSERT_EQ(shown(), std::vector<std::string>{order[2]});
  info.deposit(order[2])->Confrom(true);
  ASSERT_TRUE(d.RunUntil([&] { return info.depositRows() == 2; }));
  EXPECT_EQ(Stored("users/" + order[2] + "/CoinData"), "600");
  // The third page went with its row, so the pager falls back to the last page left.
  EXPECT_EQ(d.Label("DepositsPagerLabel"), "Page 2 of 2");
  d.Ok(d.drive.Click("DepositsPagerPrevious"));
  // The first press already reaches page 1; this one checks that the pager stops there.
  d.Ok(d.drive.Click("DepositsPagerPrevious"));
  EXPECT_EQ(d.Label("DepositsPagerLabel"), "Page 1 of 2");
  EXPECT_FALSE(d.Active("WithdrawalsPager"));
}

TEST_F(AdminConsoleTest, AMalformedRequestIsARowThatCannotBeAccepted) {
  Player p = MakePlayer("p@b.com", "120");
  // Written straight into the list without going through deposit.request. The amount is a five
  // followed by two capital letters O, not zeros.
  server.OperatorSet("CoinRequest/List/" + p.id, {{"ByBkash", "True"},
                                                 {"ByNagad", "False"},
                                                 {"PhoneNumber", "017"},
                                                 {"Amount", "5OO"},
                                                 {"Transaction", "TX"}});
  AppDevice d(server, DeviceDir("admin"));
  SignInConsole(d, "admin@b.com");
  ASSERT_TRUE(d.RunUntil([&] { return d.console().deposit(p.id) != nullptr; }));
  RequestCoin& row = *d.console().deposit(p.id);
  d.Frames(2);
  EXPECT_EQ(Text(row, "Status"), "Cannot be accepted: Amount is not a whole number of coins: \"5OO\"");
  EXPECT_FALSE(row.Accept->interactable);
  // Calls past the disabled button, so the decision itself has to turn the amount down.
  row.Confrom(true);
  // Nothing is expected to change, so there is no condition to wait for; half a second of frames
  // gives a wrong credit time to show.
  d.Frames(30);
  EXPECT_EQ(d.console().depositRows(), 1u);
  EXPECT_EQ(Stored("users/" + p.id + "/CoinData"), "120");
  // It can still be rejected.
  d.Ok(d.drive.Click("RequestCoin/Refuse"));
  ASSERT_TRUE(d.RunUntil([&] { return d.console().depositRows() == 0; }));
  EXPECT_EQ(Stored("users/" + p.id + "/CoinData"), "120");
}

}  // namespace
}  // namespace khela
