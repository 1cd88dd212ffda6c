// The deposit and withdrawal windows of the menu's shell, filled and sent the way a
// player would, against the server's request operations.
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "platform/ui/theme.h"
#include "server/requests/pay_to.h"
#include "server/wallet/wallet.h"
#include "wallet/coin_red_light.h"
#include "wallet/nagad.h"
#include "wallet/with_draw.h"
#include "wallet_fixture.h"

namespace khela {
namespace {

// Drives the menu's wallet forms end to end and reads the outcome from the widgets, from the count
// of what the device sent and from the records the server holds. A test sets the player's balance
// on the server first, then signs a device in, opens the menu and fills and sends a form. A
// refusal by the form itself must leave the sent count alone; one that comes back after sending
// must show its label and leave the stored data as it was. Requests are stored under the player's
// id, one deposit and one withdrawal at a time.
class WalletWindowsTest : public WalletSceneTest {
 protected:
  // Puts the text straight into the field, an empty one included, instead of typing it through the
  // driver. Where the effect of typing is itself under test, drive.Type is used.
  void Fill(AppDevice& d, const char* field, const std::string& text) {
    d.Get<InputField>(field)->SetText(text);
  }
  // The path ends in the player's id, so whatever is stored there stands for that player's open
  // deposit.
  std::string DepositPath(const Player& p) { return "CoinRequest/List/" + p.id; }
  // Opens the menu of `p` once its balance shows `coins`.
  void OpenMenu(AppDevice& d, const Player& p, const std::string& coins) {
    d.Open(p.email, p.id, kMainMenuSceneIndex);
    // The withdrawal form compares the amount with the balance the device holds, so a form sent
    // before the balance arrived could be refused for the wrong reason.
    d.Ok(d.drive.WaitText("CoinText", TextMatch::Equals, coins, 3));
  }
  // Opens the withdrawal window, fills it as a player types and sends it.
  void Withdraw(AppDevice& d, const std::string& coins, const char* service) {
    d.Ok(d.drive.Click("CashOut"));
    d.Ok(d.drive.Type("WithdrawAmount", coins));
    d.Ok(d.drive.Type("WithdrawPhone", "018"));
    // One service has to be on, or the form refuses the withdrawal before anything is sent.
    // Deposits have no such rule.
    d.Ok(d.drive.SetToggle(service, true));
    d.Ok(d.drive.Click("SendWithdraw"));
  }
};

// The fields are checked in the order amount, phone, TID, and the first empty one decides the
// message: with all three empty the player reads about the amount, and with 500 and TX1 but no
// phone, about the phone.
TEST_F(WalletWindowsTest, AnEmptyFieldShowsItsOneRedMessageAndSendsNothing) {
  Player p = MakePlayer("p@b.com", "50");
  AppDevice d(server, DeviceDir("p"));
  d.Open(p.email, p.id, kMainMenuSceneIndex);
  d.Ok(d.drive.Click("Deposit"));
  struct Case { const char* amount; const char* phone; const char* tid; const char* message; };
  const Case cases[] = {
      {"", "", "", "Please Enter Coin Amount"},
      {"", "017", "TX1", "Please Enter Coin Amount"},
      {"500", "", "", "Enter your Phone Number"},
      {"500", "", "TX1", "Enter your Phone Number"},
      {"500", "017", "", "Enter your  TID Number"},
  };
  for (const Case& c : cases) {
    // A pop-up that is still up keeps its old message, so the previous case's pop-up must be gone
    // before the next refusal can show its own.
    ASSERT_TRUE(d.RunUntil([&] { return !d.Active("PopUp"); }, 400));
    Fill(d, "DepositAmount", c.amount);
    Fill(d, "DepositPhone", c.phone);
    Fill(d, "DepositTID", c.tid);
    // Taken just before the click, so that an equal count afterwards shows the refusal was made on
    // the device.
    size_t sent = d.Sent();
    d.Ok(d.drive.Click("SendDeposit"));
    EXPECT_TRUE(d.Active("PopUp")) << c.message;
    EXPECT_EQ(d.Label("PopUpText"), c.message);
    EXPECT_EQ(d.Get<Text>("PopUpText")->color, theme::kDanger) << c.message;
    EXPECT_EQ(d.Sent(), sent) << c.message;
    EXPECT_FALSE(d.Active("DepositLoading"));
  }
  // With the pop-up still up, the next refusal shows no second message but turns it red.
  d.Get<Text>("PopUpText")->color = theme::kInk;
  Fill(d, "DepositAmount", "");
  d.Ok(d.drive.Click("SendDeposit"));
  // The amount is empty now, which alone would give the coin message; the TID text of the last
  // case is still there because the pop-up was up.
  EXPECT_EQ(d.Label("PopUpText"), "Enter your  TID Number");
  EXPECT_EQ(d.Get<Text>("PopUpText")->color, theme::kDanger);
  EXPECT_EQ(Stored(DepositPath(p)), nullptr);
  // Closing the window takes its pop-up along; opened again, the next message shows.
  d.Ok(d.drive.Click("DipositClose"));
  d.Ok(d.drive.Click("Deposit"));
  EXPECT_FALSE(d.Active("PopUp"));
  d.Ok(d.drive.Click("SendDeposit"));
  EXPECT_TRUE(d.Active("PopUp"));
}

// A deposit may leave both services off: they are stored as "False" and the request is filed all
// the same. The stored request then holds back a second one, whatever its details.
TEST_F(WalletWindowsTest, ARequestGoesWithBothTogglesOffAndBlocksTheNext) {
  Player p = MakePlayer("p@b.com", "50");
  AppDevice d(server, DeviceDir("p"));
  d.Open(p.email, p.id, kMainMenuSceneIndex);
  d.Ok(d.drive.Click("Deposit"));
  Nagad& form = *d.Get<Nagad>("Diposit");
  int completed = 0;
  // Complete is raised when a send has ended, whether it was filed or refused, so the count tells
  // the test when the labels are ready to be read.
  form.Complete.Add([&] { ++completed; });
  // The amount takes digits only.
  d.Ok(d.drive.Type("DepositAmount", "-5a00"));
  EXPECT_EQ(d.Get<InputField>("DepositAmount")->text(), "500");
  Fill(d, "DepositPhone", "+880 1711");
  Fill(d, "DepositTID", "TX1");
  d.Ok(d.drive.Click("SendDeposit"));
  ASSERT_TRUE(d.RunUntil([&] { return completed == 1; }));
  // The values are stored as strings, the amount and the toggles too, so a number 500 or a boolean
  // false would not compare equal. The phone number keeps its plus sign and space.
  EXPECT_EQ(Stored(DepositPath(p)), nlohmann::json({{"ByBkash", "False"},
                                                    {"ByNagad", "False"},
                                                    {"PhoneNumber", "+880 1711"},
                                                    {"Amount", "500"},
                                                    {"Transaction", "TX1"}}));
  EXPECT_FALSE(d.Active("DepositLoading"));
  EXPECT_NE(d.Label("SuccText"), Nagad::kOpen);
  // A second request, with other details, while the first is open.
  Fill(d, "DepositAmount", "900");
  d.Ok(d.drive.SetToggle("DepositBkash", true));
  d.Ok(d.drive.Click("SendDeposit"));
  ASSERT_TRUE(d.RunUntil([&] { return completed == 2; }));
  EXPECT_EQ(d.Label("SuccText"), Nagad::kOpen);
  EXPECT_FALSE(d.Active("DepositLoading"));
  // Still the first request's 500: the refused 900 has not overwritten it.
  EXPECT_EQ(Stored(DepositPath(p) + "/Amount"), "500");
}

// References are compared without regard to letter case: TX5 was accepted for another player, so
// tx5 is refused for this one. The refusal belongs to the reference and not to the player, who can
// send again at once with TX6.
TEST_F(WalletWindowsTest, APaymentReferenceThatBoughtCoinsBeforeIsRefusedInThePlayersWords) {
  Player earlier = MakePlayer("e@b.com", "50");
  Player p = MakePlayer("p@b.com", "50");
  // Another player's deposit with this reference was accepted.
  Session filer;
  // The earlier deposit is filed and accepted by running the server's operations directly, with
  // the session naming the player, so no second device is needed.
  filer.player_id = earlier.id;
  server.core().wallet().Run("deposit.request", filer,
                             {{"ByBkash", "True"}, {"ByNagad", "False"}, {"PhoneNumber", "017"}, {"Amount", "500"},
                              {"Transaction", "TX5"}});
  server.core().wallet().Run("admin.deposit.decide", Session{}, {{"id", earlier.id}, {"accept", true}, {"time", "t"}});
  AppDevice d(server, DeviceDir("p"));
  d.Open(p.email, p.id, kMainMenuSceneIndex);
  d.Ok(d.drive.Click("Deposit"));
  Nagad& form = *d.Get<Nagad>("Diposit");
  int completed = 0;
  form.Complete.Add([&] { ++completed; });
  Fill(d, "DepositAmount", "500");
  Fill(d, "DepositPhone", "017");
  Fill(d, "DepositTID", "tx5");  // typed another way
  d.Ok(d.drive.Click("SendDeposit"));
  ASSERT_TRUE(d.RunUntil([&] { return completed == 1; }));
  EXPECT_EQ(d.Label("SuccText"), Nagad::kUsedReference);
  EXPECT_FALSE(d.Active("DepositLoading"));
  EXPECT_EQ(Stored(DepositPath(p)), nullptr);
  // A new payment's reference goes through.
  Fill(d, "DepositTID", "TX6");
  d.Ok(d.drive.Click("SendDeposit"));
  ASSERT_TRUE(d.RunUntil([&] { return completed == 2; }));
  EXPECT_EQ(Stored(DepositPath(p) + "/Transaction"), "TX6");
}

TEST_F(WalletWindowsTest, EachToggleShowsTheNumberToPayToOrThatItIsNotSet) {
  requests::InstallPayToOp(server.core(), {"", "+880 1811 000000"});
  Player p = MakePlayer("p@b.com", "50");
  AppDevice d(server, DeviceDir("p"));
  d.Open(p.email, p.id, kMainMenuSceneIndex);
  d.Ok(d.drive.Click("Deposit"));
  // The number comes from the server after the window opens, so it is waited for before the other
  // service's label is read.
  d.Ok(d.drive.WaitText("DepositNagadPayTo", TextMatch::Equals, "Send to +880 1811 000000", 3));
  EXPECT_EQ(d.Label("DepositBkashPayTo"), Nagad::kPayToUnset);
  // A service with no number set still files its request.
  d.Ok(d.drive.SetToggle("DepositBkash", true));
  Fill(d, "DepositAmount", "500");
  Fill(d, "DepositPhone", "017");
  Fill(d, "DepositTID", "TX1");
  d.Ok(d.drive.Click("SendDeposit"));
  // The path reads as null until the request is filed, so waiting for an object there also proves
  // that it was stored.
  ASSERT_TRUE(d.RunUntil([&] { return Stored(DepositPath(p)).is_object(); }));
  EXPECT_EQ(Stored(DepositPath(p) + "/ByBkash"), "True");
}

// The stored 7 is no request at all, yet it counts as an open one: the check is for the presence
// of a value, not its shape. It must also survive the attempt unchanged.
TEST_F(WalletWindowsTest, AnyStoredValueBlocksADeposit) {
  Player p = MakePlayer("p@b.com", "50");
  server.OperatorSet("CoinRequest/List/" + p.id, 7);
  AppDevice d(server, DeviceDir("p"));
  d.Open(p.email, p.id, kMainMenuSceneIndex);
  d.Ok(d.drive.Click("Deposit"));
  Fill(d, "DepositAmount", "500");
  Fill(d, "DepositPhone", "017");
  Fill(d, "DepositTID", "TX1");
  d.Ok(d.drive.Click("SendDeposit"));
  d.Ok(d.drive.WaitText("SuccText", TextMatch::Equals, Nagad::kOpen, 3));
  EXPECT_FALSE(d.Active("DepositLoading"));
  EXPECT_EQ(Stored(DepositPath(p)), 7);
}

TEST_F(WalletWindowsTest, WithdrawalsNeedEveryFieldAndTheNetwork) {
  Player p = MakePlayer("p@b.com", 5000);
  AppDevice d(server, DeviceDir("p"));
  OpenMenu(d, p, "5000");
  d.Ok(d.drive.Click("CashOut"));
  d.Ok(d.drive.WaitText("WithDrawRate", TextMatch::Equals, "900 BDT.", 1));
  WithDraw& form = *d.Get<WithDraw>("WithDraw");
  struct Case { const char* amount; const char* phone; bool bkash, nagad, network; };
  const Case cases[] = {
      {"1998", "017", true, false, true},   // under the smallest withdrawal
      {"5001", "017", true, false, true},   // more than the balance
      {"2000", "", true, true, true},       // no phone number
      {"2000", "017", false, false, true},  // no service
      {"2000", "017", true, true, false},   // no network
  };
  // With a balance of 5000 the accepted amounts run from 1999 to 5000, so 1998 and 5001 each miss
  // by one coin. The other cases use 2000, which is within the range, so the amount cannot be what
  // refuses them.
  for (const Case& c : cases) {
    Fill(d, "WithdrawAmount", c.amount);
    Fill(d, "WithdrawPhone", c.phone);
    d.Get<Toggle>("WithdrawBkash")->SetIsOn(c.bkash);
    d.Get<Toggle>("WithdrawNagad")->SetIsOn(c.nagad);
    d.engine->platform().reachable = c.network;
    // The same text is expected in each case, so one left over from the case before would hide a
    // refusal that showed nothing.
    form.Error->text.clear();
    size_t sent = d.Sent();
    form.SendRequest();
    EXPECT_EQ(d.Label("WithdrawError"), WithDraw::kInvalid) << c.amount;
    EXPECT_TRUE(d.Active("Succ"));
    EXPECT_EQ(d.Sent(), sent) << c.amount;
  }
  d.engine->platform().reachable = true;
  EXPECT_EQ(Stored("users/" + p.id + "/CoinData"), 5000);
  EXPECT_EQ(Stored("WithDraw/List/" + p.id), nullptr);
}

// The amount field says as the player types whether it can be cashed out: green from
// the smallest withdrawal up to the balance, red below or beyond.
TEST_F(WalletWindowsTest, TheWithdrawalAmountIsGreenOnlyWhenTheBalanceCoversIt) {
  Player p = MakePlayer("p@b.com", 5000);
  AppDevice d(server, DeviceDir("p"));
  OpenMenu(d, p, "5000");
  d.Ok(d.drive.Click("CashOut"));
  CoinRedLight& light = *d.Get<CoinRedLight>("WithdrawAmount");
  const InputField& field = *d.Get<InputField>("WithdrawAmount");
  struct Case { const char* amount; bool green; };
  // Both limits are inclusive: 1999 and the full 5000 are green, while 1998 and 5001 are red.
  for (Case c : {Case{"1998", false}, Case{"1999", true}, Case{"5000", true}, Case{"5001", false}, Case{"300", false}}) {
    d.Ok(d.drive.Type("WithdrawAmount", c.amount));
    EXPECT_EQ(field.colors.normal, c.green ? light.Green : light.Red) << c.amount;
  }
  // If the two colours were equal, the loop above would pass whatever the field showed.
  EXPECT_NE(light.Green, light.Red);
}

// The coins leave the balance when the request is filed, with no administrator's decision in
// between: 5000 less 1999 is 3001, on the device and on the server.
TEST_F(WalletWindowsTest, AWithdrawalChargesAtOnceAndBlocksTheNext) {
  Player p = MakePlayer("p@b.com", 5000);
  AppDevice d(server, DeviceDir("p"));
  OpenMenu(d, p, "5000");
  Withdraw(d, "1999", "WithdrawNagad");
  EXPECT_EQ(d.Label("CalculateAmount"), "9 BDT.");
  d.Ok(d.drive.WaitText("CoinText", TextMatch::Equals, "3001", 3));
  EXPECT_EQ(Stored("users/" + p.id + "/CoinData"), 3001);
  EXPECT_EQ(Stored("WithDraw/List/" + p.id),
            nlohmann::json({{"haveBkash", "False"}, {"HaveNagad", "True"}, {"PhoneNumber", "018"}, {"Amount", "1999"}}));
  EXPECT_FALSE(d.Active("WithdrawLoading"));
  // The 3001 coins left would cover another 1999, so this refusal comes from the open request and
  // not from the balance. Nothing more is charged.
  d.Ok(d.drive.Click("SendWithdraw"));
  d.Ok(d.drive.WaitText("WithdrawError", TextMatch::Equals, WithDraw::kOpen, 3));
  EXPECT_EQ(Stored("users/" + p.id + "/CoinData"), 3001);
  EXPECT_EQ(d.Label("CoinText"), "3001");
}

TEST_F(WalletWindowsTest, TheWholeBalanceLeavesZeroAndARefusalChargesNothing) {
  Player whole = MakePlayer("w@b.com", 2500);
  {
    AppDevice d(server, DeviceDir("w"));
    OpenMenu(d, whole, "2500");
    Withdraw(d, "2500", "WithdrawBkash");
    // Withdrawing 2500 of 2500 is allowed; no coins have to stay behind.
    d.Ok(d.drive.WaitText("CoinText", TextMatch::Equals, "0", 3));
    EXPECT_EQ(Stored("users/" + whole.id + "/CoinData"), 0);
  }
  // The device's balance is behind the stored one: the server refuses, nothing moves.
  Player stale = MakePlayer("s@b.com", 3000);
  AppDevice d(server, DeviceDir("s"));
  OpenMenu(d, stale, "3000");
  // Changes the device's copy alone. The form lets 4000 pass against 9000, and the server then
  // refuses it against the stored 3000, so this reaches the server's own balance check.
  PrivateData::Instance(*d.engine)->SetCoin(9000);
  Withdraw(d, "4000", "WithdrawBkash");
  // The label puts the server's reason, "Not enough coins", after the form's own words.
  d.Ok(d.drive.WaitText("WithdrawError", TextMatch::Equals, "Failed to register task with Not enough coins", 3));
  EXPECT_FALSE(d.Active("WithdrawLoading"));
  EXPECT_EQ(Stored("users/" + stale.id + "/CoinData"), 3000);
  EXPECT_EQ(Stored("WithDraw/List/" + stale.id), nullptr);
}

}  // namespace
}  // namespace khela
