// The wallet's typed coin move: one transaction, a ledger row per side, never a
// coin made or lost, and every refusal leaves both balances and ledgers as they were.
#include "core_fixture.h"
#include "server/wallet/balance.h"

namespace khela::testing {
namespace {

// CoreTest is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class WalletTransferTest : public CoreTest, public ::testing::WithParamInterface<StoreFactory> {};

// Each case starts from the balances the previous one left, so their order matters. After the
// opening move a has 50, b 100 and poor 0. "r1" leaves a with 30, which is why 31 is refused in
// "r2" and why "r3", allowed to move less, moves 30.
TEST_P(WalletTransferTest, MovesOrRefusesAndTheBooksAlwaysBalance) {
  Client& a = EmailPlayer();  // "50"
  Client& b = EmailPlayer();  // "50"
  Client& poor = EmailPlayer();
  core().wallet().Transfer("test.move", {poor.player, b.player, 50, "empty", false});  // poor now has 0
  struct Case {
    const char* what;
    CoinTransfer move;
    int code;            // 0: moves
    std::int64_t moved;  // coins that changed hands
  };
  const std::vector<Case> cases = {
      {"a plain move", {a.player, b.player, 20, "r1", false}, 0, 20},
      {"more than the balance", {a.player, b.player, 31, "r2", false}, 422, 0},
      {"up to the balance", {a.player, b.player, 31, "r3", true}, 0, 30},
      {"up to an empty balance", {poor.player, b.player, 5, "r4", true}, 0, 0},
      {"to a player without a balance", {b.player, "nobody", 5, "r5", false}, 422, 0},
      {"from a player without a balance", {"nobody", b.player, 5, "r6", false}, 422, 0},
      {"nothing", {b.player, a.player, 0, "r7", false}, 400, 0},
      {"to oneself", {b.player, b.player, 5, "r8", false}, 400, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each snapshot pairs the sum of the player's ledger with the stored balance, which is null
    // for a player without one.
    const auto before_from = LedgerAndBalance(c.move.from);
    const auto before_to = LedgerAndBalance(c.move.to);
    const std::size_t rows_before = core().wallet().Ledger(c.move.from).size() + core().wallet().Ledger(c.move.to).size();
    int code = 0;
    // When Transfer throws, this keeps its initial value, so the check on `moved` below covers the
    // refused cases too.
    TransferDone done;
    try {
      done = core().wallet().Transfer("test.move", c.move);
    } catch (const OpError& e) {
      code = e.code;
    }
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(done.moved, c.moved);
    const auto after_from = LedgerAndBalance(c.move.from);
    const auto after_to = LedgerAndBalance(c.move.to);
    for (const auto& [sum, balance] : {after_from, after_to}) {
      // "nobody" has no balance to compare, before or after the refusal.
      if (balance.is_null()) continue;
      EXPECT_EQ(ParseBalance(balance), sum) << "ledger and balance disagree";
    }
    if (c.move.from != c.move.to && !after_from.second.is_null() && !after_to.second.is_null()) {
      EXPECT_EQ(after_from.first, before_from.first - c.moved);
      EXPECT_EQ(after_to.first, before_to.first + c.moved);
    }
    const std::size_t rows_after = core().wallet().Ledger(c.move.from).size() + core().wallet().Ledger(c.move.to).size();
    // Moving up to an empty balance succeeds with 0 coins and must leave no rows. For a move to
    // oneself the same ledger is counted twice, both before and after, so the difference is still
    // 0.
    EXPECT_EQ(rows_after - rows_before, c.moved > 0 ? 2u : 0u) << "a row per side, none for a move of nothing";
  }
  for (const auto& row : core().wallet().Ledger(a.player)) {
    if (row.reference != "r1") continue;
    EXPECT_EQ(row.reason, "test.move");
  }
}

KHELA_ON_EACH_STORE(WalletTransferTest);

}  // namespace
}  // namespace khela::testing
