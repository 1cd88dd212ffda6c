// deposit.payTo: signed-in players read the operator's receiving accounts; nothing
// a client sends changes them.
#include "requests_fixture.h"
#include "server/requests/pay_to.h"

namespace khela::testing {
namespace {

class PayToTest : public RequestsTest {};

TEST_F(PayToTest, SignedInPlayersReadTheAccountsAndCannotChangeThem) {
  requests::InstallPayToOp(core(), {"+880 1811 000000", ""});
  const json expected = {{"bkash", "+880 1811 000000"}, {"nagad", nullptr}};
  Client& p = EmailPlayer();
  EXPECT_EQ(p.Ok("deposit.payTo"), expected);
  // Arguments are not settings: a player (or the admin role) naming other numbers changes nothing.
  EXPECT_EQ(p.Ok("deposit.payTo", {{"bkash", "999"}, {"nagad", "999"}}), expected);
  EXPECT_EQ(Console().Ok("deposit.payTo", {{"nagad", "999"}}), expected);
  EXPECT_EQ(p.Ok("deposit.payTo"), expected);
  EXPECT_EQ(NewClient().Code("deposit.payTo"), 401);
}

}  // namespace
}  // namespace khela::testing
