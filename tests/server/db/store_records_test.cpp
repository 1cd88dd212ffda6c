// The stores beside the tree, as every store keeps them: accounts and sessions,
// reset links, phone codes, files and paid-once markers. Each is written and read
// inside one transaction with the tree, rolls back with it, and survives a reopen.
#include <gtest/gtest.h>

#include <stdexcept>

#include "server/db/database.h"
#include "support/scratch_dir.h"
#include "support/store_factories.h"

namespace khela {
namespace {

using nlohmann::json;
using testing::ScratchDir;
using testing::StoreFactory;

// Runs one set of record tests against each store factory the suite is given. A test writes
// through In, which wraps one transaction, and reads the records back in a later In, in several
// tests after Open has closed the database and opened it again on the same directory. That
// directory is the only thing carried over a reopen, so what is read afterwards must have been
// stored there. The last test throws out of a transaction instead of finishing it and looks for
// leftovers.
class StoreRecordsTest : public ::testing::TestWithParam<StoreFactory> {
 protected:
  StoreRecordsTest() { Open(); }
  void Open() {
    // The old database is destroyed before the factory runs. With a plain assignment the new one
    // would be opened on the same directory while the old one was still open. The callback returns
    // a constant 1000, so whatever a store takes from it is the same on every run.
    db_.reset();
    db_ = GetParam().open(dir_.path(), [] { return std::int64_t{1000}; });
  }
  // Runs `fn` in one transaction of the store.
  template <class Fn>
  void In(Fn&& fn) {
    // An exception from `fn` passes through here to the caller; the rollback test depends on that.
    db_->Transact([&](DbTxn& txn) { fn(txn); });
  }

  // Declared before db_, so it exists when the constructor calls Open and is destroyed only after
  // the database in it has closed.
  ScratchDir dir_;
  std::unique_ptr<Database> db_;
};

TEST_P(StoreRecordsTest, AccountsAndSessionsReadBackAsWritten) {
  Session email;
  email.player_id = "p1";
  email.kind = AccountKind::Email;
  Session phone;
  // The phone player's id is the phone number itself, and no AddAccount is made for it. The email
  // session sets no email, so the one read back later has to come from the account.
  phone.player_id = "+880 1711";
  phone.phone = "+880 1711";
  phone.kind = AccountKind::Phone;
  In([&](DbTxn& txn) {
    AccountRecords& a = txn.accounts();
    a.AddAccount({"p1", "one@example.com", "hash-1", ""}, 5);
    a.AddSession("t-email", email, 10);
    a.AddSession("t-phone", phone, 20);
    a.SetDisplayName("p1", "Rahim");
  });
  Open();
  In([&](DbTxn& txn) {
    AccountRecords& a = txn.accounts();
    EXPECT_TRUE(a.EmailTaken("one@example.com"));
    EXPECT_FALSE(a.EmailTaken("two@example.com"));
    EXPECT_TRUE(a.PlayerIdTaken("p1"));
    EXPECT_FALSE(a.PlayerIdTaken("p2"));
    auto account = a.AccountByEmail("one@example.com");
    // A failed ASSERT inside the lambda leaves only the lambda. The transaction then ends normally
    // and the test goes on with the next In.
    ASSERT_TRUE(account);
    EXPECT_EQ(account->player_id, "p1");
    EXPECT_EQ(account->pw_hash, "hash-1");
    EXPECT_EQ(account->display_name, "Rahim");
    EXPECT_EQ(a.DisplayName("p1"), "Rahim");
    EXPECT_EQ(a.Email("p1"), "one@example.com");
    EXPECT_FALSE(a.DisplayName("+880 1711")) << "a phone player has no account row";

    auto by_email = a.SessionByToken("t-email");
    ASSERT_TRUE(by_email);
    EXPECT_EQ(by_email->player_id, "p1");
    EXPECT_EQ(by_email->kind, AccountKind::Email);
    EXPECT_EQ(by_email->email, "one@example.com") << "a session carries its account's email";
    // The time given to AddSession counts as the first use, until TouchSession replaces 10 with 99
    // below.
    EXPECT_EQ(by_email->last_used_ms, 10);
    auto by_phone = a.SessionByToken("t-phone");
    ASSERT_TRUE(by_phone);
    EXPECT_EQ(by_phone->kind, AccountKind::Phone);
    EXPECT_EQ(by_phone->phone, "+880 1711");
    EXPECT_EQ(by_phone->email, "");
    EXPECT_FALSE(a.SessionByToken("t-none"));

    a.TouchSession("t-email", 99);
    a.SetPasswordHash("p1", "hash-2");
  });
  In([&](DbTxn& txn) {
    AccountRecords& a = txn.accounts();
    EXPECT_EQ(a.SessionByToken("t-email")->last_used_ms, 99);
    EXPECT_EQ(a.AccountByEmail("one@example.com")->pw_hash, "hash-2");
    // A second session for p1, so that EndSessionsOf has to end more than one: both of p1's tokens
    // go.
    a.AddSession("t-email-2", email, 30);
    a.EndSessionsOf("p1");
    EXPECT_FALSE(a.SessionByToken("t-email"));
    EXPECT_FALSE(a.SessionByToken("t-email-2"));
    EXPECT_TRUE(a.SessionByToken("t-phone")) << "another player's session stays";
    a.EndSession("t-phone");
    EXPECT_FALSE(a.SessionByToken("t-phone"));
  });
}

TEST_P(StoreRecordsTest, ResetLinksAndPhoneCodesKeepTheirState) {
  In([&](DbTxn& txn) {
    AccountRecords& a = txn.accounts();
    a.AddReset("r1", "p1", 500);
    // The fields are phone, code hash, expiry and attempts left. The two codes expire at 100 and
    // 900, so a cut at 100 tells them apart.
    a.AddPhoneCode("v-old", {"+880 1", "c-old", 100, 5});
    a.AddPhoneCode("v-new", {"+880 2", "c-new", 900, 5});
  });
  In([&](DbTxn& txn) {
    AccountRecords& a = txn.accounts();
    auto reset = a.ResetByToken("r1");
    ASSERT_TRUE(reset);
    EXPECT_EQ(reset->player_id, "p1");
    EXPECT_EQ(reset->expires_ms, 500);
    EXPECT_FALSE(reset->used);
    // A used link stays readable with its flag set; it does not vanish like a dropped phone code.
    a.MarkResetUsed("r1");
    EXPECT_TRUE(a.ResetByToken("r1")->used);
    EXPECT_FALSE(a.ResetByToken("r2"));

    a.SpendPhoneAttempt("v-new");
    a.SpendPhoneAttempt("v-new");
    auto code = a.PhoneCode("v-new");
    ASSERT_TRUE(code);
    EXPECT_EQ(code->phone, "+880 2");
    EXPECT_EQ(code->code_hash, "c-new");
    EXPECT_EQ(code->expires_ms, 900);
    // Two attempts were spent from five, 5 - 2 = 3.
    EXPECT_EQ(code->attempts_left, 3);
    a.DropExpiredPhoneCodes(100);  // expired at 100: the old one goes, the new one stays
    EXPECT_FALSE(a.PhoneCode("v-old"));
    EXPECT_TRUE(a.PhoneCode("v-new"));
    a.DropPhoneCode("v-new");
    EXPECT_FALSE(a.PhoneCode("v-new"));
  });
}

TEST_P(StoreRecordsTest, FilesAreReplacedInPlaceAndCountedPerOwner) {
  // The length is given because the first byte is zero and a plain C string would end there: 3 raw
  // bytes and the 7 of " binary" make 10. The space also ends the \xff escape.
  const std::string bytes("\0\x01\xff binary", 10);
  In([&](DbTxn& txn) {
    FileRecords& f = txn.files();
    f.Put("p1/a.png", {"image/png", "tok-1", bytes}, 1);
    f.Put("p1/b/c.txt", {"text/plain", "tok-2", "12345"}, 1);
    f.Put("p10/x", {"text/plain", "tok-3", std::string(100, 'x')}, 1);  // another owner sharing a prefix
  });
  Open();
  In([&](DbTxn& txn) {
    FileRecords& f = txn.files();
    auto file = f.Get("p1/a.png");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->bytes, bytes) << "bytes are kept as they are";
    EXPECT_EQ(file->content_type, "image/png");
    EXPECT_EQ(f.Token("p1/a.png"), "tok-1");
    EXPECT_FALSE(f.Token("p1/none"));
    // 10 + 5 = 15. Matching on "p1" without the slash would also take in p10/x and give 115.
    EXPECT_EQ(f.BytesUnder("p1", ""), static_cast<std::int64_t>(bytes.size() + 5));
    EXPECT_EQ(f.BytesUnder("p1", "p1/a.png"), 5) << "the file an upload replaces does not count";
    f.Put("p1/a.png", {"text/plain", "tok-4", "ab"}, 2);
    EXPECT_EQ(f.Get("p1/a.png")->token, "tok-4");
    // The new 2 bytes take the place of the old 10, so 2 + 5 = 7; adding without replacing would
    // give 17.
    EXPECT_EQ(f.BytesUnder("p1", ""), 7);
  });
}

TEST_P(StoreRecordsTest, APaidOnceMarkerIsTakenOnce) {
  In([&](DbTxn& txn) {
    PaidOnceRecords& p = txn.paid_once();
    EXPECT_FALSE(p.Holder("k", "key"));
    EXPECT_TRUE(p.Record("k", "key", "first", 1));
    // Record tells whether the marker was free. A refused call must also leave the holder alone,
    // which is why "first" is still expected after the reopen.
    EXPECT_FALSE(p.Record("k", "key", "second", 2)) << "a second payment of one key";
    EXPECT_TRUE(p.Record("other", "key", "second", 2)) << "kinds are apart";
  });
  Open();
  In([&](DbTxn& txn) { EXPECT_EQ(txn.paid_once().Holder("k", "key"), "first"); });
}

// One transaction holds the tree and every record: a failure rolls back all of
// them, and the ledger's rows by reason come back in order.
TEST_P(StoreRecordsTest, AFailedTransactionLeavesNoRecordBehind) {
  // The throw comes after one write of each kind, so each has something to undo.
  EXPECT_THROW(In([&](DbTxn& txn) {
                 txn.Put(DbPath::Parse("users/p1/CoinData"), 50);
                 txn.AppendLedger({0, "p1", 50, 50, "signup.email", "", 1});
                 txn.accounts().AddAccount({"p1", "one@example.com", "h", ""}, 1);
                 txn.files().Put("p1/f", {"text/plain", "t", "x"}, 1);
                 txn.paid_once().Record("k", "key", "p1", 1);
                 throw std::runtime_error("refused");
               }),
               std::runtime_error);
  In([&](DbTxn& txn) {
    // The parent node is read, not the leaf, so an empty users/p1 left behind would show too.
    EXPECT_FALSE(txn.Get(DbPath::Parse("users/p1")));
    EXPECT_TRUE(txn.LedgerWithReason("signup.email").empty());
    EXPECT_FALSE(txn.accounts().EmailTaken("one@example.com"));
    EXPECT_FALSE(txn.files().Token("p1/f"));
    EXPECT_FALSE(txn.paid_once().Holder("k", "key"));
    txn.AppendLedger({0, "p1", 50, 50, "signup.email", "a", 1});
    // A row with another reason between the two wanted ones, so the result shows both the filter
    // and the order. The rolled-back row had an empty reference and would appear as an extra
    // entry.
    txn.AppendLedger({0, "p2", 5, 5, "other", "b", 2});
    txn.AppendLedger({0, "p3", 50, 50, "signup.email", "c", 3});
  });
  std::vector<std::string> references;
  In([&](DbTxn& txn) {
    for (const LedgerRow& row : txn.LedgerWithReason("signup.email")) references.push_back(row.reference);
  });
  EXPECT_EQ(references, (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(db_->Ledger("p3").size(), 1u);
}

KHELA_ON_EACH_STORE(StoreRecordsTest);

}  // namespace
}  // namespace khela
